/*
 * Sends text and bytes to standard output and standard error, with an optional hold on the former.
 * While a hold is on, one shared spool takes everything meant for standard output; otherwise it
 * goes straight to stdout. Single writes are not checked: the stream's error flag keeps a failure
 * until flushOutput() asks for it, so that call belongs after the last write.
 */
#include "output.h"

#include "outputspool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace OstrelTool {

namespace {

std::unique_ptr<OutputSpool> &heldOutput()
{
    static std::unique_ptr<OutputSpool> spool;
    return spool;
}

void writeBytes(FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    }
}

void writeOutputOrHold(const QByteArray &bytes)
{
    if (heldOutput()) {
        heldOutput()->append(bytes);
    } else {
        writeBytes(stdout, bytes);
    }
}

} // namespace

void writeOutput(const QString &text)
{
    writeOutputOrHold(text.toUtf8());
}

void writeOutputBytes(const QByteArray &bytes)
{
    writeOutputOrHold(bytes);
}

void holdOutput()
{
    if (!heldOutput()) {
        heldOutput().reset(new OutputSpool);
    }
}

bool releaseOutput()
{
    // Moving the pointer out ends the hold whether or not the copy works. With no hold on, spool
    // is null and the result is true.
    const std::unique_ptr<OutputSpool> spool = std::move(heldOutput());
    QString error;
    if (spool && !spool->copyTo(stdout, error)) {
        writeError(QStringLiteral("ostrel: ") + error + QLatin1Char('\n'));
        return false;
    }
    return true;
}

void discardOutput()
{
    heldOutput().reset();
}

void writeError(const QString &text)
{
    writeBytes(stderr, text.toUtf8());
    std::fflush(stderr);
}

bool flushOutput()
{
    // ferror() catches a write that failed earlier, when fflush() alone could find nothing left to
    // do and succeed.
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
