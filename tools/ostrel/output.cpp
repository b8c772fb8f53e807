/*
 * Writes text and raw bytes to the standard streams through stdio. Failed writes to standard
 * output are not reported where they happen, so flushOutput() has to be called after the last one
 * to learn of them. Error text is flushed at once.
 */
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace OstrelTool {

namespace {

void writeBytes(FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    }
}

} // namespace

void writeOutput(const QString &text)
{
    writeBytes(stdout, text.toUtf8());
}

void writeOutputBytes(const QByteArray &bytes)
{
    writeBytes(stdout, bytes);
}

void writeError(const QString &text)
{
    writeBytes(stderr, text.toUtf8());
    std::fflush(stderr);
}

bool flushOutput()
{
    // The error flag remembers an earlier failed write even when this flush has nothing left to do
    // and succeeds.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    writeError(QStringLiteral("ostrel: cannot write to standard output: ") + reason + QLatin1Char('\n'));
    return false;
}

bool isErrorTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

bool isOutputTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace OstrelTool
