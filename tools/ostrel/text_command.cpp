// ostrel text FILE: the readable text of a message, in UTF-8.

#include "commandline.h"
#include "commands.h"
#include "inputfile.h"
#include "output.h"
#include "partselection.h"

#include <ostrel/content.h>

namespace OstrelTool {

int runText(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("text"),
                            QStringLiteral("Prints the readable text of the message in UTF-8: its main body part\n"
                                           "when that is text, else its first text part."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    commandLine.addOption(QCommandLineOption(QStringLiteral("html"), QStringLiteral("Prefer the HTML alternative.")));
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    if (!loadInputMessage(commandLine.positional().at(0), input)) {
        return ExitFailure;
    }
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    Ostrel::Content *part
        = commandLine.isSet(QStringLiteral("html")) ? htmlTextPart(message.get()) : plainTextPart(message.get());
    if (!part) {
        reportError(QStringLiteral("no text in %1").arg(describeInput(input.name)));
        return ExitNotFound;
    }
    QString text = part->decodedText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    writeOutput(text);
    return ExitSuccess;
}

} // namespace OstrelTool
