#ifndef OSTREL_TOOL_COMMANDS_H
#define OSTREL_TOOL_COMMANDS_H

#include <QString>
#include <QStringList>
#include <QVector>

namespace OstrelTool {

// Each command gets the arguments after its name, the program name first, and returns the exit status.
int runTree(const QStringList &arguments);
int runHeaders(const QStringList &arguments);
int runText(const QStringList &arguments);
int runExtract(const QStringList &arguments);
int runAttachments(const QStringList &arguments);
int runJson(const QStringList &arguments);
int runLint(const QStringList &arguments);
int runScan(const QStringList &arguments);

/**
 * How a command's standard output reaches it. A command that writes its
 * document in pieces has them held until it is done (holdOutput()), and
 * dropped when it fails with ExitFailure or memory runs out, so that no
 * half document is left; one that writes its output in one piece once it
 * has it all needs no holding; scan streams one line per message, and a
 * line for each message that failed.
 */
enum class OutputMode { HeldUntilDone, WrittenAtOnce, Streamed };

struct CommandEntry {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
    OutputMode output;
};

// Every command, in the order the help lists them.
const QVector<CommandEntry> &commandTable();

} // namespace OstrelTool

#endif
