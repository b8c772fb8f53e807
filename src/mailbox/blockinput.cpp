// Reading a file descriptor in blocks of a fixed size, without a mapping.
#include "mailbox/blockinput_p.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {
namespace MailboxInternal {

namespace {

const qint64 pageSize = 4096;
const int pipeSize = 1024 * 1024;

qint64 roundUpToPage(qint64 bytes)
{
    return (bytes + pageSize - 1) / pageSize * pageSize;
}

} // namespace

// Hands out a descriptor's bytes as views into one buffer. start() fixes where reading begins and
// how far a regular file goes, so it has to run before the first read. next() gives out what the
// buffer holds and calls fill() only when that is nothing; unread() moves the start of the held
// bytes back. peek() looks ahead without moving the position, with pread() on a regular file and
// by filling the buffer further on a pipe.
BlockInput::BlockInput(int fileDescriptor)
    : m_fd(fileDescriptor)
{
}

bool BlockInput::start()
{
    struct stat status = {};
    if (::fstat(m_fd, &status) != 0) {
        m_errorNumber = errno;
        return false;
    }
    if (S_ISREG(status.st_mode)) {
        const off_t here = ::lseek(m_fd, 0, SEEK_CUR);
        m_start = here > 0 ? here : 0;
        m_size = qMax<qint64>(0, status.st_size - m_start);
    }
#if defined(F_SETPIPE_SZ)
    if (S_ISFIFO(status.st_mode)) {
        // A pipe of a block or more lets the writer run ahead while a block
        // is cut, and each read() take a block: 1 GiB came a fifth sooner
        // here than through the 64 KiB a pipe has at first. Where the
        // system refuses (a limit on the pipes of the user), it stays.
        ::fcntl(m_fd, F_SETPIPE_SZ, pipeSize);
    }
#endif
    return true;
}

void BlockInput::startPart(qint64 offset, qint64 length)
{
    m_start = offset;
    m_size = length;
    m_positional = true;
}

// A few bytes held (the rest of the last block) are moved to end at a page
// boundary, where the next read() lands. Many bytes held (read ahead on a
// pipe) stay where they are unless the buffer grows, which doubles it, so
// that reading far ahead copies each byte a bounded number of times.
void BlockInput::makeRoom(qint64 want)
{
    const qint64 held = available();
    const bool aligned = m_end % pageSize == 0;
    if (m_capacity - m_end >= want && (aligned || held > blockSize)) {
        return;
    }
    const qint64 readAt = roundUpToPage(held);
    const qint64 needed = readAt + roundUpToPage(want);
    if (needed > m_capacity) {
        const qint64 capacity = qMax(needed, held > blockSize ? 2 * m_capacity : 0);
        void *grown = nullptr;
        if (::posix_memalign(&grown, static_cast<size_t>(pageSize), static_cast<size_t>(capacity)) != 0) {
            // As a std::vector does: the reader reports a message it has no memory for.
            throw std::bad_alloc();
        }
        std::unique_ptr<char, FreeBuffer> replacement(static_cast<char *>(grown));
        if (held > 0) {
            std::memcpy(replacement.get() + readAt - held, m_data.get() + m_begin, static_cast<size_t>(held));
        }
        m_data = std::move(replacement);
        m_capacity = capacity;
    } else if (held > 0) {
        std::memmove(m_data.get() + readAt - held, m_data.get() + m_begin, static_cast<size_t>(held));
    }
    m_begin = readAt - held;
    m_end = readAt;
}

BlockInput::Status BlockInput::fill()
{
    if (m_begin == m_end) {
        m_begin = m_end = 0;
    }
    qint64 want = blockSize;
    if (m_size >= 0) {
        want = qMin<qint64>(want, m_size - m_fileRead);
        if (want == 0) {
            return End;
        }
    }
    makeRoom(want);
    for (;;) {
        char *const into = m_data.get() + m_end;
        const ssize_t got = m_positional ? ::pread(m_fd, into, static_cast<size_t>(want), m_start + m_fileRead)
                                         : ::read(m_fd, into, static_cast<size_t>(want));
        if (got > 0) {
            m_end += got;
            m_fileRead += got;
            return Ok;
        }
        if (got == 0) {
            // A regular file that ends before its size at the start was cut short meanwhile.
            return m_size >= 0 ? Shrank : End;
        }
        if (errno != EINTR) {
            m_errorNumber = errno;
            return Failed;
        }
    }
}

BlockInput::Status BlockInput::next(const char *&data, qint64 &length)
{
    if (available() == 0) {
        const Status status = fill();
        if (status != Ok) {
            return status;
        }
    }
    data = m_data.get() + m_begin;
    length = available();
    m_begin = m_end;
    m_position += length;
    return Ok;
}

// Has to come before the next next() or peek(), since fill() may reuse the space of the last view.
void BlockInput::unread(qint64 length)
{
    m_begin -= length;
    m_position -= length;
}

BlockInput::Status BlockInput::peek(qint64 distance, int count, QByteArray &out)
{
    out.clear();
    if (m_size >= 0 && distance + count > available()) {
        // A regular file: read the bytes where they lie, leaving the position alone.
        const qint64 at = m_position + distance;
        const qint64 wanted = qBound(qint64(0), m_size - at, qint64(count));
        out.resize(static_cast<int>(wanted));
        qint64 got = 0;
        while (got < wanted) {
            const ssize_t n = ::pread(m_fd, out.data() + got, static_cast<size_t>(wanted - got), m_start + at + got);
            if (n == 0) {
                out.truncate(static_cast<int>(got));
                return Shrank;
            }
            if (n < 0 && errno != EINTR) {
                m_errorNumber = errno;
                out.clear();
                return Failed;
            }
            got += qMax<ssize_t>(n, 0);
        }
        return Ok;
    }
    while (available() < distance + count) {
        const Status status = fill();
        if (status == End) {
            break;
        }
        if (status != Ok) {
            return status;
        }
    }
    const qint64 from = qMin(available(), distance);
    const qint64 length = qMin<qint64>(available() - from, count);
    out = QByteArray(m_data.get() + m_begin + from, static_cast<int>(length));
    return Ok;
}

} // namespace MailboxInternal
} // namespace Ostrel
