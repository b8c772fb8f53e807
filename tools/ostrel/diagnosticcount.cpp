/*
 * Counts log messages of the category "ostrel" instead of printing them. The constructor enables
 * debug output and installs countMessage(); the destructor removes both. A caller runs restart(),
 * parses, and reads count() on the same thread, because each thread has its own counter.
 */
#include "diagnosticcount.h"

#include <QLoggingCategory>

#include <cstring>

namespace OstrelTool {

namespace {

const char libraryCategory[] = "ostrel";

QtMessageHandler previousHandler = nullptr;
thread_local qint64 threadCount = 0;

void countMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && std::strcmp(context.category, libraryCategory) == 0) {
        // No lock is needed, as the counter is thread_local.
        ++threadCount;
        return;
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

DiagnosticCounting::DiagnosticCounting()
{
    QLoggingCategory::setFilterRules(QStringLiteral("ostrel.debug=true"));
    previousHandler = qInstallMessageHandler(countMessage);
}

DiagnosticCounting::~DiagnosticCounting()
{
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
}

void DiagnosticCounting::restart()
{
    threadCount = 0;
}

qint64 DiagnosticCounting::count()
{
    return threadCount;
}

} // namespace OstrelTool
