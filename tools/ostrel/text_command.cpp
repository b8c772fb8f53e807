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

namespace {

// Text without a charset parameter, or declared US-ASCII, is read with the library's default
// charset; 8-bit bytes in it are most often UTF-8, and are read so when they are valid UTF-8.
QString readableText(Ostrel::Content *part)
{
    const QString text = part->decodedText();
    const Ostrel::Headers::ContentType *type = part->contentType(false);
    const QByteArray declared = type ? type->parameter(QStringLiteral("charset")).toLatin1().toLower() : QByteArray();
    if (declared.isEmpty() || declared == "us-ascii") {
        return repairRawUtf8(text);
    }
    return text;
}

} // namespace

int runText(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("text"),
                            QStringLiteral("Prints the readable text of the message in UTF-8: its main body part\n"
                                           "when that is text, else its first text part."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("html"), QStringLiteral("Prefer the HTML alternative.")));
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    Ostrel::Content *part
        = commandLine.isSet(QStringLiteral("html")) ? htmlTextPart(message.get()) : plainTextPart(message.get());
    if (!part) {
        reportError(QStringLiteral("no text in %1").arg(describeInput(input.name)));
        return ExitNotFound;
    }
    QString text = readableText(part);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    writeOutput(text);
    return ExitSuccess;
}

} // namespace OstrelTool
