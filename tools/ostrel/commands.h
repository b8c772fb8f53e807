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

struct CommandEntry {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

// Every command, in the order the help lists them.
const QVector<CommandEntry> &commandTable();

} // namespace OstrelTool

#endif
