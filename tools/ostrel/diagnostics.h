#ifndef OSTREL_TOOL_DIAGNOSTICS_H
#define OSTREL_TOOL_DIAGNOSTICS_H

#include <QStringList>

namespace OstrelTool {

/**
 * Keeps the library's diagnostics (its logging category "ostrel") off the
 * tool's standard error; other messages go to Qt's default handler.
 * Installed once, at start.
 */
void installDiagnosticsHandler();

/**
 * While it lives, the library's diagnostics, its debug messages included,
 * are collected instead of dropped.
 */
class DiagnosticCapture
{
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture &) = delete;
    DiagnosticCapture &operator=(const DiagnosticCapture &) = delete;

    // The messages collected since the last call, one line each, in order.
    QStringList take();
};

} // namespace OstrelTool

#endif
