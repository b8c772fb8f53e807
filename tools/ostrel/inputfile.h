#ifndef OSTREL_TOOL_INPUTFILE_H
#define OSTREL_TOOL_INPUTFILE_H

#include <ostrel/mailbox.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

namespace Ostrel {
class Message;
}

namespace OstrelTool {

class CommandLine;

// "'x.eml'" for a file, "standard input" for "-": how messages name an input.
QString describeInput(const QString &name);

/**
 * Opens a source named on the command line once: a file, a FIFO, a Maildir
 * folder, or standard input for "-". On failure error says why ("cannot
 * open 'x': No such file or directory").
 */
bool openSource(const QString &name, Ostrel::MailboxReader &reader, QString &error);
// Why the reader could not open the source name, as openSource() says it.
QString openError(const QString &name, const Ostrel::MailboxReader &reader);

// The --mbox option's variant; false for an unknown name.
bool parseMboxVariant(const QString &name, Ostrel::MailboxReader::MboxVariant &variant);

// Adds -m/--message N and --mbox VARIANT to a command that reads one message of its FILE.
void addMessageOptions(CommandLine &commandLine);

/**
 * The message of one input, ready for parsing: line ends CR LF converted
 * to LF; of a mailbox, the message that -m chose (the first by default),
 * its mbox quoting undone.
 */
struct InputMessage {
    QString name;
    QByteArray bytes;
    QVector<Ostrel::Defect> mailboxDefects; // what the mailbox reader found (MailboxMessage::defects())
};

/**
 * Reads the message of the command line's first argument (-m and --mbox
 * as given). Returns -1 when it is in message; otherwise the exit status to
 * return with, the error already reported: 1 when there is no message N,
 * 2 when the input cannot be read.
 */
int loadInputMessage(const CommandLine &commandLine, InputMessage &message);

// A parsed message tree of the bytes (LF line ends).
std::unique_ptr<Ostrel::Message> parseMessage(const QByteArray &bytes);
// The same, frozen before parsing: every node keeps the bytes it was read
// from, as checking a signature over them needs.
std::unique_ptr<Ostrel::Message> parseFrozenMessage(const QByteArray &bytes);

} // namespace OstrelTool

#endif
