// Prints the text of a message as a person reads it: the plain version of
// its main text, or with --html the HTML version shown as plain text.
//   readabletext [--html] FILE
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    out.setCodec("UTF-8"); // Qt 6 writes UTF-8 without being told
#endif
    const bool preferHtml = argc == 3 && qstrcmp(argv[1], "--html") == 0;
    QFile file(argc == 2 || preferHtml ? QString::fromLocal8Bit(argv[argc - 1]) : QString());
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "usage: readabletext [--html] FILE (a message file it can read)\n";
        return 2;
    }
    Ostrel::Message message;
    message.setContent(Ostrel::CRLFtoLF(file.readAll()));
    message.parse();

    //! [readable]
    // The version of a multipart/alternative asked for; when the main body
    // is of another type, the first text part there is.
    Ostrel::Content *part = message.mainBodyPart(preferHtml ? "text/html" : "text/plain");
    if (!part) {
        part = message.textContent();
    }
    if (!part) {
        QTextStream(stderr) << "readabletext: the message holds no text\n";
        return 1;
    }
    // HTML as a plain-text view shows it (plainTextFromHtml()), format=flowed
    // paragraphs joined (plainTextFromFlowed()), other text as decodedText().
    out << part->readableText() << '\n';
    //! [readable]
    return 0;
}
