// ostrel text FILE: the readable text of a message, in UTF-8.

#include "commandline.h"
#include "commands.h"
#include "displaytext.h"
#include "inputfile.h"
#include "output.h"
#include "partselection.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>

namespace OstrelTool {

// Runs the command and returns its exit code: parse, load, pick one part, print it. A result below
// zero from parsing or loading means go on; zero or more ends the command with that code.
int runText(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("text"),
                            QStringLiteral("Prints the readable text of the message in UTF-8: its main body part\n"
                                           "when that is text, else its first text part. HTML is shown as plain\n"
                                           "text, format=flowed text with its paragraphs joined, and control\n"
                                           "characters as \\xNN; --raw prints the text as the part holds it."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("html"), QStringLiteral("Prefer the HTML alternative.")));
    commandLine.addOption(QCommandLineOption(QStringLiteral("raw"),
                                             QStringLiteral("Print the text as it stands: HTML as markup, flowed\n"
                                                            "lines as they were written, controls as they are.")));
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    // Owns the tree; part below is a plain pointer found through it, so message has to stay alive
    // until the text has been taken.
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    Ostrel::Content *part
        = commandLine.isSet(QStringLiteral("html")) ? htmlTextPart(message.get()) : plainTextPart(message.get());
    if (!part) {
        reportError(QStringLiteral("no text in %1").arg(describeInput(input.name)));
        return ExitNotFound;
    }
    const bool raw = commandLine.isSet(QStringLiteral("raw"));
    // The conversion to readable text runs first and the escaping last, so control characters that
    // the conversion leaves in are escaped too; --raw skips both steps.
    QString text = raw ? part->decodedText() : escapeControlsInText(part->readableText());
    // Ends the output with a line feed, for --raw too: "abc" gains one, text that already ends
    // with one is unchanged, and empty text stays empty and still counts as success.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    writeOutput(text);
    return ExitSuccess;
}

} // namespace OstrelTool
