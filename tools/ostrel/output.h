#ifndef OSTREL_TOOL_OUTPUT_H
#define OSTREL_TOOL_OUTPUT_H

#include <QByteArray>
#include <QString>

namespace OstrelTool {

// Standard output and standard error, always written as UTF-8 (bytes as they are).
void writeOutput(const QString &text);
void writeOutputBytes(const QByteArray &bytes);
void writeError(const QString &text);

/**
 * Holds what is written to standard output from now on until
 * releaseOutput() (see OutputSpool): a command that fails after it began
 * its document leaves nothing of it on standard output.
 */
void holdOutput();
// Writes what was held to standard output; false (with the error reported) when it could not be held.
bool releaseOutput();
// Drops what was held.
void discardOutput();

// Flushes standard output; false (with the error reported) when writing failed.
bool flushOutput();

bool isErrorTerminal();
bool isOutputTerminal();

} // namespace OstrelTool

#endif
