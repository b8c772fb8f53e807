#ifndef OSTREL_TOOL_OUTPUT_H
#define OSTREL_TOOL_OUTPUT_H

#include <QByteArray>
#include <QString>

namespace OstrelTool {

// Standard output and standard error, always written as UTF-8 (bytes as they are).
void writeOutput(const QString &text);
void writeOutputBytes(const QByteArray &bytes);
void writeError(const QString &text);

// Flushes standard output; false (with the error reported) when writing failed.
bool flushOutput();

bool isErrorTerminal();
bool isOutputTerminal();

} // namespace OstrelTool

#endif
