/*
 * Wraps QCommandLineParser for a single command and gives its errors, hints and help one common
 * form. A command declares its positionals and options first, then calls parse(), and reads values
 * only when that returned -1. Errors go through usageError(), which prints the message with a
 * pointer to the help and yields the status to exit with.
 */
#include "commandline.h"

#include "output.h"

namespace OstrelTool {

void reportError(const QString &message)
{
    writeError(QStringLiteral("ostrel: ") + message + QLatin1Char('\n'));
}

int usageError(const QString &command, const QString &message)
{
    reportError(message);
    const QString help = command.isEmpty() ? QStringLiteral("ostrel --help")
                                           : QStringLiteral("ostrel ") + command + QStringLiteral(" --help");
    writeError(QStringLiteral("Try '") + help + QStringLiteral("' for more information.\n"));
    return ExitFailure;
}

QString parserError(const QCommandLineParser &parser)
{
    // Qt writes "Unknown option 'x'."; the tool's messages are lower case, without the full stop.
    QString text = parser.errorText();
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // The first character can only be changed if there is one.
    if (!text.isEmpty()) {
        text[0] = text.at(0).toLower();
    }
    return text;
}

CommandLine::CommandLine(const QString &command, const QString &description)
    : m_command(command)
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")));
}

void CommandLine::addPositional(const QString &name, const QString &description, const QString &syntax)
{
    m_positionalNames << name;
    m_parser.addPositionalArgument(name, description, syntax);
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
}

int CommandLine::parse(const QStringList &arguments, int minPositional, int maxPositional)
{
    // QCommandLineParser::parse() only returns false on an error, where process() would end the
    // program itself.
    if (!m_parser.parse(arguments)) {
        return usageError(m_command, parserError(m_parser));
    }
    // Help is handled before the positionals are counted, so --help works without a FILE.
    if (m_parser.isSet(QStringLiteral("help"))) {
        writeOutput(helpText());
        return ExitSuccess;
    }
    const int count = m_parser.positionalArguments().size();
    if (count < minPositional) {
        // The count is also the index of the first missing name: with none given, entry 0, for
        // instance "FILE", is reported.
        return usageError(m_command,
                          QStringLiteral("missing %1").arg(m_positionalNames.value(count, QStringLiteral("argument"))));
    }
    // A negative maximum means no limit. With a maximum of 1 and two arguments, index 1 is the
    // first one too many.
    if (maxPositional >= 0 && count > maxPositional) {
        return usageError(
            m_command,
            QStringLiteral("unexpected argument '%1'").arg(m_parser.positionalArguments().at(maxPositional)));
    }
    return -1;
}

bool CommandLine::isSet(const QString &option) const
{
    return m_parser.isSet(option);
}

QString CommandLine::value(const QString &option) const
{
    return m_parser.value(option);
}

QStringList CommandLine::values(const QString &option) const
{
    return m_parser.values(option);
}

QStringList CommandLine::positional() const
{
    return m_parser.positionalArguments();
}

QString CommandLine::command() const
{
    return m_command;
}

QString CommandLine::helpText() const
{
    // Qt writes "Usage: <program> [options] ..."; name the command as well.
    QString text = m_parser.helpText();
    const int usageEnd = text.indexOf(QLatin1Char('\n'));
    const QString usage = text.left(usageEnd);
    // Only the first line is searched, so a later "[options]" in the description cannot be hit.
    const int optionsAt = usage.indexOf(QLatin1String(" [options]"));
    if (optionsAt >= 0) {
        text.replace(0, optionsAt, QStringLiteral("Usage: ostrel ") + m_command);
    }
    return text;
}

} // namespace OstrelTool
