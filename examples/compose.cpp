// Composes a message with a UTF-8 text and an attachment and writes it in
// transport form (CR LF line ends).
//   compose ATTACHMENT OUT
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: compose ATTACHMENT OUT\n";
        return 2;
    }
    QFile attachmentFile(QString::fromLocal8Bit(argv[1]));
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!attachmentFile.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly)) {
        QTextStream(stderr) << "compose: cannot read the attachment or write the message\n";
        return 1;
    }
    const QString fileName = QFileInfo(attachmentFile).fileName();

    //! [compose]
    Ostrel::Message message;
    message.from()->fromUnicodeString(QStringLiteral("Jürgen Müller <juergen.mueller@example.org>"), "utf-8");
    message.to()->fromUnicodeString(QStringLiteral("Renée Dupré <renee@example.net>"), "utf-8");
    message.subject()->fromUnicodeString(QStringLiteral("Die Übersicht für Renée"), "utf-8");
    message.date()->setDateTime(QDateTime::currentDateTime());
    message.messageID()->generate("example.org");
    // The message becomes the container before the parts go in.
    message.contentType()->setMimeType("multipart/mixed");
    message.contentType()->setBoundary(Ostrel::multiPartBoundary());

    // The message owns each part from addContent() on.
    auto *text = new Ostrel::Content;
    text->contentType()->setMimeType("text/plain");
    text->contentType()->setCharset("utf-8");
    // No transfer encoding to choose: assemble() gives the 8-bit text
    // quoted-printable or base64, as its bytes suit.
    text->fromUnicodeString(QStringLiteral("Hallo Renée,\n\nanbei die Übersicht.\n\nGrüße,\nJürgen\n"));
    message.addContent(text);

    auto *attachment = new Ostrel::Content;
    attachment->contentType()->setMimeType(QMimeDatabase().mimeTypeForFile(fileName).name().toLatin1());
    attachment->contentType()->setName(fileName, "utf-8");
    attachment->contentDisposition()->setDisposition(Ostrel::Headers::DispositionAttachment);
    attachment->contentDisposition()->setFilename(fileName);
    // The bytes as they are; assemble() chooses how they travel.
    attachment->setBody(attachmentFile.readAll());
    message.addContent(attachment);

    message.assemble();
    output.write(message.encodedContent(true));
    //! [compose]
    return output.error() == QFileDevice::NoError ? 0 : 1;
}
