// Edits the headers of a message and writes it back: a new subject, a
// header of its own added, Return-Path removed; the bodies stay as read.
//   editheader FILE OUT
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: editheader FILE OUT\n";
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly)) {
        QTextStream(stderr) << "editheader: cannot read the message or write the result\n";
        return 1;
    }
    Ostrel::Message message;
    message.setContent(Ostrel::CRLFtoLF(input.readAll()));
    message.parse();

    //! [edit]
    // subject() creates the header when the message has none.
    Ostrel::Headers::Subject *subject = message.subject();
    subject->fromUnicodeString(QStringLiteral("[geprüft] ") + subject->asUnicodeString(), "utf-8");

    // A header without a class of its own is a Generic; the message owns it from appendHeader() on.
    auto *checked = new Ostrel::Headers::Generic("X-Checked-By");
    checked->fromUnicodeString(QStringLiteral("editheader"), "us-ascii");
    message.appendHeader(checked);

    message.removeHeader("Return-Path"); // deletes the header object

    // assemble() writes the changed and the new header; every other
    // header, line and body goes out as it was read.
    message.assemble();
    output.write(message.encodedContent(true));
    //! [edit]
    return output.error() == QFileDevice::NoError ? 0 : 1;
}
