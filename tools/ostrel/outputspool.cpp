/*
 * Collects bytes in memory and moves them to a temporary file once they pass 1 MiB. The move
 * happens once: while m_fd is below 0 the data is in m_memory, afterwards it goes to the file. A
 * failed file write is only remembered, and copyTo() reports it before it puts anything on the
 * stream.
 */
#include "outputspool.h"

#include "localfiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace OstrelTool {

namespace {

const int heldInMemory = 1024 * 1024;
const int copyBlock = 64 * 1024;

} // namespace

OutputSpool::~OutputSpool()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void OutputSpool::append(const QByteArray &bytes)
{
    // startFile() runs only when the limit would be passed and no earlier try failed. With
    // 1,000,000 bytes held, 48,576 more still fit in memory; one byte beyond that starts the file.
    if (m_fd < 0 && (m_noFile || m_memory.size() + bytes.size() <= heldInMemory || !startFile())) {
        m_memory += bytes;
        return;
    }
    appendToFile(bytes.constData(), bytes.size());
}

bool OutputSpool::startFile()
{
    QByteArray name = QFile::encodeName(QDir::tempPath()) + "/ostrel-output-XXXXXX";
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_noFile = true;
        return false;
    }
    ::unlink(name.constData());
    // The bytes from memory go in first, so the file keeps the order of the appends.
    appendToFile(m_memory.constData(), m_memory.size());
    m_memory = QByteArray();
    return true;
}

void OutputSpool::appendToFile(const char *data, qint64 length)
{
    // After the first failure nothing more is written, so its errno is the one kept.
    if (m_errorNumber == 0 && !writeAll(m_fd, data, length)) {
        m_errorNumber = errno;
    }
}

bool OutputSpool::copyTo(FILE *stream, QString &error)
{
    if (m_errorNumber != 0) {
        error = QStringLiteral("cannot hold the output in a temporary file: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(m_errorNumber)));
        return false;
    }
    if (!m_memory.isEmpty()) {
        std::fwrite(m_memory.constData(), 1, static_cast<size_t>(m_memory.size()), stream);
    }
    if (m_fd < 0) {
        return true;
    }
    char block[copyBlock];
    off_t offset = 0;
    for (;;) {
        // pread() takes its own offset, so reading starts at byte 0 wherever the writes left the
        // file position.
        const ssize_t got = ::pread(m_fd, block, sizeof(block), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = QStringLiteral("cannot read the output back from its temporary file: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (got == 0) {
            return true;
        }
        std::fwrite(block, 1, static_cast<size_t>(got), stream);
        offset += got;
    }
}

} // namespace OstrelTool
