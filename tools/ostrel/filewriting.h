#ifndef OSTREL_TOOL_FILEWRITING_H
#define OSTREL_TOOL_FILEWRITING_H

#include <QByteArray>
#include <QString>

namespace OstrelTool {

/**
 * Writes the bytes to the file named on the command line: a new or regular
 * file is replaced at once, never left half written; a device, a pipe or a
 * link is written into, since replacing it would put a regular file in its
 * place. False, with the error reported, when it cannot be written.
 */
bool writeFile(const QString &name, const QByteArray &bytes);

} // namespace OstrelTool

#endif
