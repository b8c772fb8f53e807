// ostrel json FILE: the whole message as JSON (the format is described in docs/json.md).

#include "commandline.h"
#include "commands.h"
#include "diagnostics.h"
#include "inputfile.h"
#include "jsonexport.h"
#include "jsonwriter.h"
#include "output.h"
#include "verificationhook.h"

#include <ostrel/content.h>

namespace OstrelTool {

namespace {

void readEveryHeader(Ostrel::Content *message)
{
    // Without recursion: trees may be deep.
    QVector<Ostrel::Content *> pending{message};
    while (!pending.isEmpty()) {
        Ostrel::Content *node = pending.takeLast();
        node->headers();
        pending += node->contents();
    }
}

} // namespace

int runJson(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("json"),
                            QStringLiteral("Writes the whole message as JSON: every part with its path, headers (raw,\n"
                                           "decoded and typed), sizes, classification marks and the SHA-256 of its\n"
                                           "decoded content, and the library's diagnostics."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("compact"), QStringLiteral("Write the JSON on one line.")));
    commandLine.addOption(QCommandLineOption(
        QStringLiteral("verify"),
        QStringLiteral("Check the signatures and open the encrypted parts, and add what was found as\n"
                       "\"verification\" (as 'ostrel verify --json' writes it).")));
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    const bool verify = commandLine.isSet(QStringLiteral("verify"));
    if (verify && !verificationWriter()) {
        reportError(QStringLiteral("--verify is not available: this ostrel was built without the crypto library"));
        return ExitFailure;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    QStringList diagnostics;
    std::unique_ptr<Ostrel::Message> message;
    {
        DiagnosticCapture capture;
        // Checking a signature needs the bytes as read: the tree is frozen first.
        message = verify ? parseFrozenMessage(input.bytes) : parseMessage(input.bytes);
        // A header's value is read when it is first asked for: ask for
        // every one now, so that what reading it says is captured.
        readEveryHeader(message.get());
        diagnostics = capture.take();
    }
    const bool compact = commandLine.isSet(QStringLiteral("compact"));
    JsonWriter writer(&writeOutputBytes, compact ? JsonWriter::Layout::Compact : JsonWriter::Layout::Indented);
    if (!verify) {
        writeMessageJson(message.get(), diagnostics, writer, input.mailboxDefects);
        return ExitSuccess;
    }
    Ostrel::Message *read = message.get();
    writeMessageJson(read, diagnostics, writer, input.mailboxDefects, [read](JsonWriter &members) {
        members.writeName(QStringLiteral("verification"));
        verificationWriter()(read, members);
    });
    return ExitSuccess;
}

} // namespace OstrelTool
