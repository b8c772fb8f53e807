// The GnuPG home and the signed and encrypted messages of one test binary,
// made by make-fixtures.sh in a temporary directory of its own, its agents
// stopped when it goes.
#ifndef OSTREL_TESTS_CRYPTO_FIXTUREHOME_H
#define OSTREL_TESTS_CRYPTO_FIXTUREHOME_H

#include <ostrel/content.h>
#include <ostrel/util.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

class FixtureHome
{
public:
    FixtureHome() = default;
    FixtureHome(const FixtureHome &) = delete;
    FixtureHome &operator=(const FixtureHome &) = delete;
    ~FixtureHome()
    {
        for (const QString &home : {homeDirectory(), strangerDirectory()}) {
            QProcess::execute(QStringLiteral("gpgconf"), {QStringLiteral("--homedir"), home,
                                                          QStringLiteral("--kill"), QStringLiteral("all")});
        }
    }

    // The tools the fixtures are made with; empty when all are there.
    static QString missingTool()
    {
        for (const char *tool : {"gpg", "gpgsm", "gpgconf", "openssl", "bash"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                return QLatin1String(tool);
            }
        }
        return QString();
    }

    // Makes the homes and the messages; false with the script's output in error.
    bool make(QString &error)
    {
        // A short path: GnuPG's sockets live in the home when /run/user is absent.
        m_dir.reset(new QTemporaryDir(QStringLiteral("/tmp/ostrel-crypto-XXXXXX")));
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"), {QStringLiteral(OSTREL_CRYPTO_FIXTURES), m_dir->path()});
        script.waitForFinished(240000);
        if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
            error = QString::fromLocal8Bit(script.readAll());
            return false;
        }
        return true;
    }

    QString path(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    QString homeDirectory() const { return m_dir ? path(QStringLiteral("home")) : QString(); }
    QString strangerDirectory() const { return m_dir ? path(QStringLiteral("stranger")) : QString(); }

    QByteArray file(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray fingerprint(const QString &who) const { return file(who + QStringLiteral(".fpr")).trimmed(); }

    // The message NAME.eml, with CR LF line ends when crlf is true.
    QByteArray message(const QString &name, bool crlf = false) const
    {
        const QByteArray lf = file(name + QStringLiteral(".eml"));
        return crlf ? Ostrel::LFtoCRLF(Ostrel::CRLFtoLF(lf)) : lf;
    }

    // Reads raw bytes (either line ends) into a message frozen as read.
    static std::unique_ptr<Ostrel::Message> parseFrozen(const QByteArray &raw)
    {
        std::unique_ptr<Ostrel::Message> message(new Ostrel::Message);
        message->setFrozen(true);
        message->setContent(Ostrel::CRLFtoLF(raw));
        message->parse();
        return message;
    }

    // Runs a tool with the bytes on standard input; its exit code, its standard output in output.
    static int run(const QString &program, const QStringList &arguments, const QByteArray &input,
                   QByteArray *output = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(120000);
        if (output) {
            *output = process.readAllStandardOutput();
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// In initTestCase(): the fixtures, or a skip when a tool is missing.
#define MAKE_FIXTURES(home)                                                                                     \
    do {                                                                                                        \
        const QString missing = FixtureHome::missingTool();                                                     \
        if (!missing.isEmpty()) {                                                                               \
            QSKIP(qPrintable(QStringLiteral("%1 is missing (bash scripts/setup crypto)").arg(missing)));       \
        }                                                                                                       \
        QString error;                                                                                          \
        QVERIFY2((home).make(error), qPrintable(error));                                                        \
    } while (false)

#endif
