#ifndef OSTREL_TOOL_LOCALNAMES_H
#define OSTREL_TOOL_LOCALNAMES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace OstrelTool {

/**
 * Command-line arguments and file names are bytes, most often UTF-8 but not
 * always. They are read as UTF-8, each byte that is not part of valid UTF-8
 * kept as the lone surrogate U+DC80 + byte (as Python's "surrogateescape"
 * does), so that a name in any encoding opens the file it names.
 */
QStringList argumentsOf(int argc, char *argv[]);
QString localNameToString(const QByteArray &bytes);

// The bytes of a name read by argumentsOf(), as the file system has them.
QByteArray localNameOf(const QString &name);

// The name for messages: each kept byte shown as "\xNN".
QString displayName(const QString &name);

} // namespace OstrelTool

#endif
