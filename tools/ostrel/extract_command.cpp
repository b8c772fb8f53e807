// ostrel extract FILE PATH [-o OUT]: the decoded content of one part.

#include "commandline.h"
#include "commands.h"
#include "inputfile.h"
#include "localfiles.h"
#include "localnames.h"
#include "output.h"
#include "partselection.h"

#include <ostrel/content.h>

#include <cerrno>
#include <cstring>

namespace OstrelTool {

namespace {

// A new or regular file is replaced at once, never left half written; a
// device, a pipe or a link is written into, since replacing it would put a
// regular file in its place.
bool writeFile(const QString &name, const QByteArray &bytes)
{
    const QByteArray path = localNameOf(name);
    if (isLinkOrSpecial(path) ? writeIntoFile(path, bytes) : replaceFile(path, bytes)) {
        return true;
    }
    reportError(QStringLiteral("cannot write '%1': %2")
                    .arg(displayName(name), QString::fromLocal8Bit(std::strerror(errno))));
    return false;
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
    writeOutputBytes(bytes);
    return ExitSuccess;
}

} // namespace OstrelTool
