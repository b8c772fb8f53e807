// Saves the attachments of a message into a folder, under names that
// cannot leave the folder nor overwrite a file.
//   saveattachments FILE FOLDER
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

//! [safe name]
// The name the sender suggests (RFC 2183 filename, else the Content-Type
// name), made safe by the library: no path, no device names, no control
// or bidirectional characters, a length limit; "attachment-N" when
// nothing is left.
static QString safeFileName(Ostrel::Content *attachment, int number)
{
    const QString safe = Ostrel::safeFileName(attachment->fileName());
    return safe.isEmpty() ? QStringLiteral("attachment-%1").arg(number) : safe;
}
//! [safe name]

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    out.setCodec("UTF-8"); // Qt 6 writes UTF-8 without being told
#endif
    if (argc != 3) {
        QTextStream(stderr) << "usage: saveattachments FILE FOLDER\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly) || !folder.exists()) {
        QTextStream(stderr) << "saveattachments: cannot read the message or the folder\n";
        return 1;
    }
    Ostrel::Message message;
    message.setContent(Ostrel::CRLFtoLF(file.readAll()));
    message.parse();

    //! [save]
    int number = 0;
    for (Ostrel::Content *attachment : message.attachments()) {
        QFile target(folder.filePath(safeFileName(attachment, ++number)));
        // NewOnly: an existing file (or a link planted there) is never written through.
        if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            QTextStream(stderr) << "saveattachments: not saved: " << target.fileName() << '\n';
            continue;
        }
        const QByteArray bytes = attachment->decodedContent();
        target.write(bytes);
        out << "saved " << folder.relativeFilePath(target.fileName()) << " (" << bytes.size() << " bytes)\n";
    }
    //! [save]
    return 0;
}
