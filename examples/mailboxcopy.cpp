// Copies every message it can read from a mailbox (an mbox file, a Maildir
// folder or a message file) into another one: an mbox file, or a Maildir
// folder when TARGET ends with "/". walkmailbox.cpp shows the reading.
//   mailboxcopy SOURCE TARGET
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QTextStream>

// Where the messages go: an mbox, or a Maildir folder.
class Target
{
public:
    bool open(const QString &path)
    {
        m_maildir = path.endsWith(QLatin1Char('/'));
        return m_maildir ? m_maildirWriter.open(path) : m_mboxWriter.open(path);
    }

    bool copy(const Ostrel::MailboxMessage &entry)
    {
        if (m_maildir) {
            //! [deliver]
            QByteArray name;
            const bool delivered = m_maildirWriter.deliver(entry.content(), &name);
            //! [deliver]
            return delivered;
        }
        //! [append]
        // The envelope goes along: the sender and the date of the From line.
        return m_mboxWriter.append(entry.content(), entry.envelopeSender(), entry.envelopeDate());
        //! [append]
    }

    QString errorString() const
    {
        return m_maildir ? m_maildirWriter.errorString() : m_mboxWriter.errorString();
    }

private:
    bool m_maildir = false;
    Ostrel::MboxWriter m_mboxWriter;
    Ostrel::MaildirWriter m_maildirWriter;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: mailboxcopy SOURCE TARGET\n";
        return 2;
    }
    Target target;
    if (!target.open(QString::fromLocal8Bit(argv[2]))) {
        err << "mailboxcopy: cannot open " << argv[2] << ": " << target.errorString() << '\n';
        return 1;
    }
    int failed = 0;
    Ostrel::MailboxReader reader;
    if (!reader.open(QString::fromLocal8Bit(argv[1]))) {
        err << "mailboxcopy: " << reader.errorString() << '\n';
        return 1;
    }
    Ostrel::MailboxMessage entry;
    while (reader.readNext(entry)) {
        // A message that could not be read has no bytes to copy.
        if (entry.hasError() || !target.copy(entry)) {
            err << "message " << entry.index() + 1 << " not copied: "
                << (entry.hasError() ? entry.errorString() : target.errorString()) << '\n';
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
