// Checks the signatures of a message and opens its encrypted parts with
// the keys of GnuPG's home (GNUPGHOME), and prints what it found.
//   verify FILE
#include <ostrel/content.h>
#include <ostrel/crypto.h>
#include <ostrel/util.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QFile file(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (argc != 2 || !file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "usage: verify FILE\n";
        return 2;
    }

    //! [verify]
    // Frozen before parse(): every part keeps the bytes it was read from,
    // which are the bytes its signature covers.
    Ostrel::Message message;
    message.setFrozen(true);
    message.setContent(Ostrel::CRLFtoLF(file.readAll()));
    message.parse();

    Ostrel::Crypto::Context context; // GnuPG's home: GNUPGHOME or its default
    const Ostrel::Crypto::Report report = context.examine(&message);
    for (const Ostrel::Crypto::Layer &layer : report.layers()) {
        const QString path = layer.index().isValid() ? layer.index().toString() : QStringLiteral("0");
        if (layer.outcome() != Ostrel::Crypto::Layer::Done) {
            out << path << ": " << layer.errorString() << '\n';
        }
        for (const Ostrel::Crypto::Signature &signature : layer.signatures()) {
            out << path << ": " << Ostrel::Crypto::Signature::statusName(signature.status()) << ", "
                << signature.signer() << ", " << signature.creationTime().toString(Qt::ISODate) << '\n';
        }
    }
    // Decrypted text comes with a line that says it was encrypted.
    out << report.readableText() << '\n';
    //! [verify]
    return report.isFullyVerified() ? 0 : 1;
}
