/*
 * Keeps the library's log messages off standard error and collects them on request.
 * installDiagnosticsHandler() has to run first, since a DiagnosticCapture only switches collecting
 * on and does not install the handler. The flag and the list are shared by the whole process and
 * guarded by captureMutex.
 */
#include "diagnostics.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace OstrelTool {

namespace {

const char libraryCategory[] = "ostrel";

QtMessageHandler previousHandler = nullptr;
QMutex captureMutex;
bool capturing = false;
QStringList captured;

// One line: the library's messages may end with a line end, or hold several.
QString singleLine(const QString &message)
{
    return message.simplified();
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && std::strcmp(context.category, libraryCategory) == 0) {
        // Qt calls the handler on the thread that logs, so the flag and the list are read and
        // changed under the lock.
        QMutexLocker locker(&captureMutex);
        if (capturing) {
            captured << singleLine(message);
        }
        return;
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

void installDiagnosticsHandler()
{
    previousHandler = qInstallMessageHandler(handleMessage);
}

DiagnosticCapture::DiagnosticCapture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("ostrel.debug=true"));
    QMutexLocker locker(&captureMutex);
    capturing = true;
    // Each capture starts empty.
    captured.clear();
}

DiagnosticCapture::~DiagnosticCapture()
{
    QLoggingCategory::setFilterRules(QString());
    QMutexLocker locker(&captureMutex);
    capturing = false;
    captured.clear();
}

QStringList DiagnosticCapture::take()
{
    QMutexLocker locker(&captureMutex);
    QStringList messages;
    // The swap empties the shared list under the lock, so the next call returns newer messages
    // only.
    messages.swap(captured);
    return messages;
}

} // namespace OstrelTool
