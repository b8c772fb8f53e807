// Walks a mailbox (an mbox file, a Maildir folder or a message file) one
// message at a time and prints a line for each: its number, where it
// begins, its envelope sender, its subject and its attachments.
//   walkmailbox MAILBOX
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    out.setCodec("UTF-8"); // Qt 6 writes UTF-8 without being told
#endif
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: walkmailbox MAILBOX\n";
        return 2;
    }
    int failed = 0;

    //! [read]
    Ostrel::MailboxReader reader;
    if (!reader.open(QString::fromLocal8Bit(argv[1]))) {
        err << "walkmailbox: " << reader.errorString() << '\n';
        return 1;
    }
    // One message is held at a time, however large the mailbox.
    Ostrel::MailboxMessage entry;
    while (reader.readNext(entry)) {
        if (entry.hasError()) {
            // Too large, unreadable, or changed while read: the others can still be read.
            err << "message " << entry.index() + 1 << ": " << entry.errorString() << '\n';
            ++failed;
            continue;
        }
        // Parsed with its line ends converted; null only when memory ran out.
        const QSharedPointer<Ostrel::Message> message = entry.toMessage();
        if (!message) {
            ++failed;
            continue;
        }
        const Ostrel::Headers::Subject *subject = message->subject(false);
        out << entry.index() + 1 << "  " << entry.offset() << "  " << entry.envelopeSender() << "  "
            << (subject ? subject->asUnicodeString() : QStringLiteral("(no subject)")) << "  "
            << "attachments: " << message->attachments().size() << '\n';
    }
    //! [read]
    return failed == 0 ? 0 : 1;
}
