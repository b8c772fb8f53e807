#ifndef OSTREL_TOOL_COMMANDLINE_H
#define OSTREL_TOOL_COMMANDLINE_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace OstrelTool {

// Exit statuses shared by every command.
enum ExitStatus {
    ExitSuccess = 0, // the asked thing was done
    ExitNotFound = 1, // the asked thing is not there (no such part, no attachment, lint findings)
    ExitFailure = 2 // usage error or unreadable input
};

// Prints "ostrel: <message>" on standard error.
void reportError(const QString &message);

// The parser's error in the words of the tool's other messages.
QString parserError(const QCommandLineParser &parser);

// Prints the error and a hint to the command's help; returns ExitFailure.
int usageError(const QString &command, const QString &message);

/**
 * The command line of one command ("ostrel tree ..."): its options, its
 * positional arguments and its help text.
 */
class CommandLine
{
public:
    CommandLine(const QString &command, const QString &description);

    void addPositional(const QString &name, const QString &description, const QString &syntax = QString());
    void addOption(const QCommandLineOption &option);

    /**
     * Parses the arguments (the first one is the program name). Returns -1
     * when the command should run, otherwise the status to exit with: 0
     * after --help, ExitFailure after a usage error (already reported).
     */
    int parse(const QStringList &arguments, int minPositional, int maxPositional);

    bool isSet(const QString &option) const;
    QString value(const QString &option) const;
    // Every value of an option given more than once, in order.
    QStringList values(const QString &option) const;
    QStringList positional() const;
    QString command() const;
    QString helpText() const;

private:
    QString m_command;
    QStringList m_positionalNames;
    QCommandLineParser m_parser;
};

} // namespace OstrelTool

#endif
