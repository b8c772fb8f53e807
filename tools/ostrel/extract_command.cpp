// ostrel extract FILE PATH [-o OUT]: the decoded content of one part.

#include "commandline.h"
#include "commands.h"
#include "filewriting.h"
#include "inputfile.h"
#include "output.h"
#include "partselection.h"

#include <ostrel/content.h>

namespace OstrelTool {

int runExtract(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("extract"),
                            QStringLiteral("Writes the content of one part, with its transfer encoding undone, to\n"
                                           "standard output or a file. A multipart or message/rfc822 part is\n"
                                           "written as it stands in the message, a multipart message (path 0)\n"
                                           "with its headers."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addPositional(QStringLiteral("PATH"),
                              QStringLiteral("The part, as 'ostrel tree' shows it (0 is the whole message)."));
    commandLine.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                             QStringLiteral("Write to the file OUT (- for standard output)."),
                                             QStringLiteral("OUT")));
    const int status = commandLine.parse(arguments, 2, 2);
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    Ostrel::Content *node = nullptr;
    const int lookup = selectPart(commandLine, message.get(), input, commandLine.positional().at(1), node);
    if (lookup >= 0) {
        return lookup;
    }
    const QByteArray bytes = partBytes(node);
    const QString output = commandLine.value(QStringLiteral("output"));
    if (!output.isEmpty() && output != QLatin1String("-")) {
        return writeFile(output, bytes) ? ExitSuccess : ExitFailure;
    }
    writeOutputBytes(bytes);
    return ExitSuccess;
}

} // namespace OstrelTool
