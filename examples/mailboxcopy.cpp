// Lists the messages of a mailbox (an mbox file, a Maildir folder or a
// message file) and copies every one it can read into another mailbox: an
// mbox file, or a Maildir folder when TARGET ends with "/".
//   mailboxcopy SOURCE TARGET
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QTextStream>

// The subject of a message, or "(no subject)".
static QString subjectOf(const Ostrel::MailboxMessage &entry)
{
    const QSharedPointer<Ostrel::Message> message = entry.toMessage();
    const Ostrel::Headers::Subject *subject = message ? message->subject(false) : nullptr;
    return subject ? subject->asUnicodeString() : QStringLiteral("(no subject)");
}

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
    QTextStream out(stdout);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    out.setCodec("UTF-8"); // Qt 6 writes UTF-8 without being told
#endif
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

    //! [read]
    Ostrel::MailboxReader reader;
    if (!reader.open(QString::fromLocal8Bit(argv[1]))) {
        err << "mailboxcopy: " << reader.errorString() << '\n';
        return 1;
    }
    Ostrel::MailboxMessage entry;
    while (reader.readNext(entry)) {
        if (entry.hasError()) {
            // Too large, unreadable, or changed while read: the others can still be read.
            err << "message " << entry.index() + 1 << ": " << entry.errorString() << '\n';
            ++failed;
            continue;
        }
        out << entry.index() + 1 << "  " << subjectOf(entry) << '\n';
        if (!target.copy(entry)) {
            err << "message " << entry.index() + 1 << " not copied: " << target.errorString() << '\n';
            ++failed;
        }
    }
    //! [read]
    return failed == 0 ? 0 : 1;
}
