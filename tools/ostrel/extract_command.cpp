// ostrel extract FILE PATH [-o OUT]: the decoded content of one part.

#include "commandline.h"
#include "commands.h"
#include "filewriting.h"
#include "inputfile.h"
#include "output.h"
#include "partinfo.h"
#include "partselection.h"

#include <ostrel/content.h>

namespace OstrelTool {

namespace {

// Bytes that a terminal would take for commands or show as garbage: NUL
// and the other control characters but tab, line feed, form feed and
// carriage return (ESC among them).
bool holdsControlBytes(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || u == 0x7F) {
            return true;
        }
    }
    return false;
}

// A leaf that is no text, or bytes that are none: not for a terminal.
bool isBinaryPart(Ostrel::Content *node, const QByteArray &bytes)
{
    const bool textual = isContainer(node) || mimeTypeOf(node).toLower().startsWith("text/");
    return !textual || holdsControlBytes(bytes);
}

} // namespace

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
    // As less and mblaze's mshow do: binary goes to a terminal only when asked for by name.
    if (output.isEmpty() && isOutputTerminal() && isBinaryPart(node, bytes)) {
        reportError(QStringLiteral("part %1 is binary (%2); not writing it to the terminal: give -o FILE, "
                                   "-o - or redirect the output")
                        .arg(commandLine.positional().at(1), QString::fromLatin1(mimeTypeOf(node))));
        return ExitFailure;
    }
    writeOutputBytes(bytes);
    return ExitSuccess;
}

} // namespace OstrelTool
