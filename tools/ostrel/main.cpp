// ostrel: reads, lists and exports Internet messages with the Ostrel library.

#include "commandline.h"
#include "commands.h"
#include "cryptocommands.h"
#include "diagnostics.h"
#include "localnames.h"
#include "output.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace OstrelTool {

// The one list behind both the help and the lookup of commands; its order is the order in the
// help. The table is static, so pointers to its entries stay valid. The mode of an entry decides
// whether runTool() holds its output back.
const QVector<CommandEntry> &commandTable()
{
    static const QVector<CommandEntry> table = {
        {"tree", "the message and its parts, one line each", runTree, OutputMode::HeldUntilDone},
        {"headers", "the headers of the message or of one part", runHeaders, OutputMode::WrittenAtOnce},
        {"text", "the readable text of the message, in UTF-8", runText, OutputMode::WrittenAtOnce},
        {"extract", "the decoded content of one part", runExtract, OutputMode::WrittenAtOnce},
        {"attachments", "list the attachments, or save them into a directory", runAttachments,
         OutputMode::HeldUntilDone},
        {"json", "the whole message as JSON", runJson, OutputMode::HeldUntilDone},
        {"lint", "what is wrong with the message, one line per defect", runLint, OutputMode::HeldUntilDone},
        {"scan", "one line per message of mbox files, Maildir folders and files", runScan, OutputMode::Streamed},
        {"verify", "check the signatures of a signed message", runVerify, OutputMode::HeldUntilDone},
        {"decrypt", "the message with its encrypted parts decrypted", runDecrypt, OutputMode::HeldUntilDone},
        {"sign", "the message signed (OpenPGP, or S/MIME with --smime)", runSign, OutputMode::WrittenAtOnce},
        {"encrypt", "the message encrypted (OpenPGP, or S/MIME with --smime)", runEncrypt, OutputMode::WrittenAtOnce},
    };
    return table;
}

namespace {

QString toolHelp()
{
    QString text = QStringLiteral("Usage: ostrel COMMAND [options] [arguments]\n"
                                  "Reads Internet messages (RFC 2822, MIME, news articles) with the Ostrel library.\n"
                                  "\n"
                                  "Commands:\n");
    for (const CommandEntry &entry : commandTable()) {
        // Names are padded to 13 columns so that the summaries line up: "attachments" has 11
        // letters and gets two spaces.
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(entry.name).leftJustified(13), QLatin1String(entry.summary));
    }
    text += QStringLiteral(
        "\n"
        "FILE is a message file, or - for standard input; CR LF line ends are accepted. Of an mbox\n"
        "file or a Maildir folder the first message is read, or message N with -m N. Parts are named\n"
        "by their paths as 'ostrel tree' shows them: 0 is the whole message, 1, 2, 2.1, ... its parts.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Show this help; 'ostrel COMMAND --help' shows the help of a command.\n"
        "  -V, --version  Show the version.\n"
        "\n"
        "Exit status: 0 on success, 1 when the asked thing is not there (no such part, no attachment,\n"
        "defects found by lint), 2 on usage errors, unreadable input and input that holds no message.\n");
    return text;
}

// The match is exact, upper and lower case included. The result points into the static table and
// is not to be deleted; it is null for an unknown name.
const CommandEntry *findCommand(const QString &name)
{
    for (const CommandEntry &entry : commandTable()) {
        if (name == QLatin1String(entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

// Without TZ the C library reads /etc/localtime again for every local time it converts;
// naming that same file in TZ makes it read once (the zone stays the same).
void settleTimeZone()
{
    // A TZ that has a value is left alone. The leading colon makes the C library take the rest as
    // the name of a file.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        qputenv("TZ", ":/etc/localtime");
    }
}

// Handles the options that stand before the command, then finds the command and runs it with the
// remaining arguments. Returns the exit status of the process, unless the last flush in
// runApplication() fails.
int runTool(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Everything from the command name on is left unparsed. Otherwise "ostrel lint --json FILE"
    // would fail here, as this parser does not know --json.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show the help."));
    const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."));
    // parse() reports errors to the caller, where process() would print them and exit by itself.
    if (!parser.parse(arguments)) {
        return usageError(QString(), parserError(parser));
    }
    if (parser.isSet(help)) {
        writeOutput(toolHelp());
        return ExitSuccess;
    }
    if (parser.isSet(version)) {
        writeOutput(QStringLiteral("ostrel %1\n").arg(QLatin1String(OSTREL_TOOL_VERSION)));
        return ExitSuccess;
    }
    QStringList rest = parser.positionalArguments();
    if (rest.isEmpty()) {
        // Help that was not asked for goes out as an error, with the status of a failure.
        writeError(toolHelp());
        return ExitFailure;
    }
    if (rest.first() == QLatin1String("help")) {
        rest.removeFirst();
        if (rest.isEmpty()) {
            writeOutput(toolHelp());
            return ExitSuccess;
        }
        // "ostrel help lint" becomes "lint --help", so the command's own parser writes its help.
        rest.append(QStringLiteral("--help"));
    }
    const CommandEntry *command = findCommand(rest.first());
    if (!command) {
        return usageError(QString(), QStringLiteral("unknown command '%1'").arg(rest.first()));
    }
    // Done after the lookup, since it overwrites the command's name.
    rest[0] = QStringLiteral("ostrel"); // the command parsers read the arguments after the program name
    // The other modes write while they run, so output may already be out when such a command
    // fails.
    if (command->output != OutputMode::HeldUntilDone) {
        return command->run(rest);
    }
    // Must come before the command runs, so that a failure halfway leaves no partial result on the
    // output.
    holdOutput();
    const int status = command->run(rest);
    // Only ExitFailure drops the output. ExitNotFound keeps it: lint returns that along with its
    // list of defects.
    if (status == ExitFailure) {
        discardOutput();
        return status;
    }
    // Output that cannot be written turns even a successful run into a failure.
    return releaseOutput() ? status : ExitFailure;
}

// Memory ran out: one line, written without asking for more memory.
int outOfMemory()
{
    // A fixed text, with no QString to build.
    std::fputs("ostrel: out of memory\n", stderr);
    return ExitFailure;
}

int runApplication(int argc, char *argv[])
{
    // Comes first, so that TZ is set before any local time is converted.
    settleTimeZone();
    // Read before QCoreApplication, which decodes them as the locale says and loses bytes that are not.
    const QStringList arguments = argumentsOf(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ostrel"));
    QCoreApplication::setApplicationVersion(QLatin1String(OSTREL_TOOL_VERSION));
    // Both are installed before runTool(), so that they are in place when a command starts.
    installDiagnosticsHandler();
    installCryptoHooks();
    const int status = runTool(arguments);
    // Catches write errors that show only at the end, for the commands whose output is not held as
    // well.
    return flushOutput() ? status : ExitFailure;
}

} // namespace

} // namespace OstrelTool

// Nothing ends in an abort: memory running out, or a thread that cannot be
// started, is a message and the exit status of an unreadable input.
int main(int argc, char *argv[])
{
    // The whole run is inside the try block, so QCoreApplication and the other locals are
    // destroyed before a handler runs. bad_alloc is caught first because it derives from
    // std::exception and would otherwise land in the general handler.
    try {
        return OstrelTool::runApplication(argc, argv);
    } catch (const std::bad_alloc &) {
        return OstrelTool::outOfMemory();
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "ostrel: %s\n", failure.what());
        return OstrelTool::ExitFailure;
    }
}
