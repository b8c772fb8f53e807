#ifndef OSTREL_TOOL_DIAGNOSTICCOUNT_H
#define OSTREL_TOOL_DIAGNOSTICCOUNT_H

#include <QtGlobal>

namespace OstrelTool {

/**
 * While it lives, the library's diagnostics (its logging category
 * "ostrel", debug level included, as 'ostrel json' lists them) are counted
 * for each thread on its own, so that messages parsed at once on several
 * threads each get their own count. Made on the main thread before other
 * threads parse; other messages go on to the handler there was.
 */
class DiagnosticCounting
{
public:
    DiagnosticCounting();
    ~DiagnosticCounting();
    DiagnosticCounting(const DiagnosticCounting &) = delete;
    DiagnosticCounting &operator=(const DiagnosticCounting &) = delete;

    // Starts the count of the calling thread again at 0.
    static void restart();
    // The diagnostics of the calling thread since it was restarted.
    static qint64 count();
};

} // namespace OstrelTool

#endif
