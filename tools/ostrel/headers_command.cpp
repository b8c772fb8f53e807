// ostrel headers FILE [PATH]: the headers of the message or of one part.

#include "commandline.h"
#include "commands.h"
#include "headerfields.h"
#include "headerview.h"
#include "inputfile.h"
#include "output.h"
#include "partselection.h"
#include "partwalk.h"

#include <ostrel/content.h>

namespace OstrelTool {

// A status of zero or more from parse(), loadInputMessage() or selectPart() ends the command with
// that status; a negative one lets it go on to the next step.
int runHeaders(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("headers"),
                            QStringLiteral("Shows the headers of the message, or of one part, decoded for reading:\n"
                                           "encoded words decoded, address lists one mailbox per line, dates\n"
                                           "also in ISO 8601 form."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addPositional(QStringLiteral("PATH"),
                              QStringLiteral("The part (as 'ostrel tree' shows it); 0, the whole message, by default."),
                              QStringLiteral("[PATH]"));
    commandLine.addOption(
        QCommandLineOption(QStringLiteral("raw"), QStringLiteral("Print the headers as they stand in the message.")));
    const int status = commandLine.parse(arguments, 1, 2);
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    // The message owns the tree. The node set by selectPart() and the header pointers in the
    // fields lead into it, so it has to live until the last line is built.
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    Ostrel::Content *node = nullptr;
    // PATH is the second positional argument and may be missing, as parse() accepts one or two;
    // value() then supplies the root path.
    const QString path = commandLine.positional().value(1, rootPath());
    const int lookup = selectPart(commandLine, message.get(), input, path, node);
    if (lookup >= 0) {
        return lookup;
    }
    // The raw form skips headerFields() and the escaping done for reading, so the head's bytes go
    // out undecoded, folds included.
    if (commandLine.isSet(QStringLiteral("raw"))) {
        writeOutputBytes(node->head());
        return ExitSuccess;
    }
    QString text;
    // One field can give several lines, such as one per mailbox, so the inner loop ends each with
    // its own line feed.
    for (const HeaderField &field : headerFields(node)) {
        for (const QString &line : readableHeader(field)) {
            text += line + QLatin1Char('\n');
        }
    }
    writeOutput(text);
    return ExitSuccess;
}

} // namespace OstrelTool
