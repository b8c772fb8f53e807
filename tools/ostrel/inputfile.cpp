/*
 * Fetches one message from a file, a folder or standard input and parses message bytes into a
 * tree. loadInputMessage() checks the options before it opens anything, then has openSource() open
 * the reader and readMessageNumber() skip to the wanted message and fill the InputMessage. A
 * status of -1 means go on; other values are exit statuses. The reader is only moved forward, so
 * the order of skips and reads counts.
 */
#include "inputfile.h"

#include "commandline.h"
#include "localnames.h"
#include "output.h"

#include <ostrel/content.h>
#include <ostrel/util.h>

#include <unistd.h>

namespace OstrelTool {

namespace {

const char messageOption[] = "message";
const char mboxOption[] = "mbox";

// The number is overwritten even when the text is no number, with 0, so it may be used only after
// a true result.
bool parseMessageNumber(const QString &text, qint64 &number)
{
    bool ok = false;
    number = text.toLongLong(&ok);
    return ok && number >= 1;
}

// "message 3 of 'x.mbox'", or "'x.eml'" for a source of one message.
QString describeMessage(const QString &name, const Ostrel::MailboxReader &reader, qint64 number)
{
    if (reader.format() == Ostrel::MailboxReader::SingleMessageFormat) {
        return describeInput(name);
    }
    return QStringLiteral("message %1 of %2").arg(number).arg(describeInput(name));
}

// Reads message number (from 1) of the open reader; the status as loadInputMessage() returns it.
int readMessageNumber(Ostrel::MailboxReader &reader, const QString &name, qint64 number, InputMessage &input)
{
    // Message 3 takes two skips and then the read below. When skip i fails, i - 1 messages went
    // by, and that is the count reported.
    for (qint64 i = 1; i < number; ++i) {
        if (!reader.skipNext()) {
            reportError(QStringLiteral("no message %1 in %2 (it holds %3)").arg(number).arg(describeInput(name)).arg(i - 1));
            return ExitNotFound;
        }
    }
    Ostrel::MailboxMessage message;
    if (!reader.readNext(message)) {
        // The skips before it all succeeded, so number - 1 messages went by.
        reportError(QStringLiteral("no message %1 in %2 (it holds %3)").arg(number).arg(describeInput(name)).arg(number - 1));
        return ExitNotFound;
    }
    // The message is there but could not be read, which is a failure and not a missing message.
    if (message.hasError()) {
        reportError(QStringLiteral("cannot read %1: %2").arg(describeMessage(name, reader, number), message.errorString()));
        return ExitFailure;
    }
    // Converted where it lies, once the message lets go of its bytes: a
    // large message is not held twice.
    input.bytes = message.content();
    // Has to come before the reset below, which drops the message's defects along with its bytes.
    input.mailboxDefects = message.defects();
    message = Ostrel::MailboxMessage();
    Ostrel::convertCRLFtoLF(input.bytes);
    return -1;
}

} // namespace

QString describeInput(const QString &name)
{
    if (name == QLatin1String("-")) {
        return QStringLiteral("standard input");
    }
    return QLatin1Char('\'') + displayName(name) + QLatin1Char('\'');
}

bool openSource(const QString &name, Ostrel::MailboxReader &reader, QString &error)
{
    // Only the exact name "-" means standard input; a file of that name can be reached as "./-".
    const bool opened = name == QLatin1String("-") ? reader.open(STDIN_FILENO) : reader.openLocalPath(localNameOf(name));
    if (!opened) {
        error = openError(name, reader);
    }
    return opened;
}

// The reader has to be the one whose opening just failed, since the reason is read from its error
// state.
QString openError(const QString &name, const Ostrel::MailboxReader &reader)
{
    if (reader.error() == Ostrel::MailboxReader::NotAMaildir) {
        return QStringLiteral("%1 is not a Maildir folder (it has neither cur nor new)").arg(describeInput(name));
    }
    return QStringLiteral("cannot open %1: %2").arg(describeInput(name), reader.errorString());
}

bool parseMboxVariant(const QString &name, Ostrel::MailboxReader::MboxVariant &variant)
{
    static const struct {
        const char *name;
        Ostrel::MailboxReader::MboxVariant variant;
    } variants[] = {
        {"mboxrd", Ostrel::MailboxReader::Mboxrd},
        {"mboxo", Ostrel::MailboxReader::Mboxo},
        {"mboxcl2", Ostrel::MailboxReader::Mboxcl2},
    };
    // The names are compared with their case, and an unknown one leaves variant as it was.
    for (const auto &entry : variants) {
        if (name == QLatin1String(entry.name)) {
            variant = entry.variant;
            return true;
        }
    }
    return false;
}

void addMessageOptions(CommandLine &commandLine)
{
    commandLine.addOption(QCommandLineOption(
        {QStringLiteral("m"), QLatin1String(messageOption)},
        QStringLiteral("Read message N of an mbox file or Maildir folder, as 'ostrel scan' numbers them "
                       "(1, the first, by default)."),
        QStringLiteral("N")));
    commandLine.addOption(QCommandLineOption(QLatin1String(mboxOption),
                                             QStringLiteral("How mbox files quote From lines: mboxrd (the default), "
                                                            "mboxo or mboxcl2 (Content-Length)."),
                                             QStringLiteral("VARIANT"), QStringLiteral("mboxrd")));
}

int loadInputMessage(const CommandLine &commandLine, InputMessage &input)
{
    const QString name = commandLine.positional().at(0);
    input.name = name;
    // Emptied first, so that an input used before keeps no old bytes when this returns early.
    input.bytes.clear();
    input.mailboxDefects.clear();
    Ostrel::MailboxReader::MboxVariant variant = Ostrel::MailboxReader::Mboxrd;
    if (!parseMboxVariant(commandLine.value(QLatin1String(mboxOption)), variant)) {
        return usageError(commandLine.command(), QStringLiteral("unknown mbox variant '%1'")
                                                     .arg(commandLine.value(QLatin1String(mboxOption))));
    }
    // Giving -m 1 is not the same as leaving it out: with it, an empty source is an error and
    // further messages go unmentioned; without it, an empty source is an empty message and the
    // notice below may follow.
    const bool numbered = commandLine.isSet(QLatin1String(messageOption));
    qint64 number = 1;
    if (numbered && !parseMessageNumber(commandLine.value(QLatin1String(messageOption)), number)) {
        return usageError(commandLine.command(), QStringLiteral("invalid message number '%1'")
                                                     .arg(commandLine.value(QLatin1String(messageOption))));
    }
    Ostrel::MailboxReader reader;
    reader.setMboxVariant(variant);
    QString error;
    if (!openSource(name, reader, error)) {
        reportError(error);
        return ExitFailure;
    }
    if (!numbered && reader.atEnd()) {
        return -1; // nothing at all: an empty message
    }
    const int status = readMessageNumber(reader, name, number, input);
    // Tries for a second message only after the first was read. The notice leaves the status at
    // -1, so the command still goes on.
    if (status < 0 && !numbered && reader.skipNext()) {
        reportError(QStringLiteral("%1 holds more than one message; reading the first (see 'ostrel scan' and -m N)")
                        .arg(describeInput(name)));
    }
    return status;
}

std::unique_ptr<Ostrel::Message> parseFrozenMessage(const QByteArray &bytes)
{
    std::unique_ptr<Ostrel::Message> message(new Ostrel::Message);
    message->setFrozen(true);
    message->setContent(bytes);
    message->parse();
    return message;
}

std::unique_ptr<Ostrel::Message> parseMessage(const QByteArray &bytes)
{
    std::unique_ptr<Ostrel::Message> message(new Ostrel::Message);
    message->setContent(bytes);
    message->parse();
    return message;
}

} // namespace OstrelTool
