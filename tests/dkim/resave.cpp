// Reads every message file of a folder, saves it as a program that only
// moves it (no edit) or that adds one header, and writes the result with
// CR LF line ends under the same name in another folder.
//   resave none|add-header IN_DIR OUT_DIR
#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "none") != 0 && std::strcmp(argv[1], "add-header") != 0)) {
        std::fprintf(stderr, "usage: resave none|add-header IN_DIR OUT_DIR\n");
        return 2;
    }
    const bool addHeader = std::strcmp(argv[1], "add-header") == 0;
    const QDir in(QFile::decodeName(argv[2]));
    const QDir out(QFile::decodeName(argv[3]));
    for (const QString &name : in.entryList(QDir::Files, QDir::Name)) {
        QFile source(in.filePath(name));
        QFile target(out.filePath(name));
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "resave: cannot open %s\n", qPrintable(name));
            return 2;
        }
        Ostrel::Message message;
        message.setContent(Ostrel::CRLFtoLF(source.readAll()));
        message.parse();
        if (addHeader) {
            // What a filter adds: a header of its own at the end of the head.
            auto *status = new Ostrel::Headers::Generic("X-Spam-Status");
            status->fromUnicodeString(QStringLiteral("No, score=-1.0"), "us-ascii");
            message.appendHeader(status);
        }
        message.assemble();
        target.write(message.encodedContent(true));
    }
    return 0;
}
