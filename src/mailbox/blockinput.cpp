// Reading a file descriptor in blocks of a fixed size, without a mapping.
#include "mailbox/blockinput_p.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {
namespace MailboxInternal {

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
    // Anything but a regular file keeps m_size at -1, which the other functions take as having no
    // known end.
    if (S_ISREG(status.st_mode)) {
        const off_t here = ::lseek(m_fd, 0, SEEK_CUR);
        // A descriptor standing at offset 100 of a 250-byte file gives m_start 100 and m_size 150.
        m_start = here > 0 ? here : 0;
        m_size = qMax<qint64>(0, status.st_size - m_start);
    }
    return true;
}

BlockInput::Status BlockInput::fill()
{
    if (m_begin == m_end) {
        m_begin = m_end = 0;
    }
    qint64 want = blockSize;
    if (m_size >= 0) {
        // A file of 300000 bytes is asked for 131072, 131072 and then 37856 bytes; after that want
        // is 0 and End comes without another read().
        want = qMin<qint64>(want, m_size - m_fileRead);
        if (want == 0) {
            return End;
        }
    }
    if (static_cast<qint64>(m_data.size()) - m_end < want) {
        if (m_begin > 0) {
            std::memmove(m_data.data(), m_data.data() + m_begin, static_cast<size_t>(available()));
            m_end -= m_begin;
            m_begin = 0;
        }
        if (static_cast<qint64>(m_data.size()) - m_end < want) {
            m_data.resize(static_cast<size_t>(m_end + want));
        }
    }
    for (;;) {
        const ssize_t got = ::read(m_fd, m_data.data() + m_end, static_cast<size_t>(want));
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
    data = m_data.data() + m_begin;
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
        // With m_size 100, at 98 and count 5 only 2 bytes are wanted; from 100 on it is 0 and out
        // stays empty.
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
    // An input that ended before distance gives an empty out, still with Ok.
    const qint64 from = qMin(available(), distance);
    const qint64 length = qMin<qint64>(available() - from, count);
    out = QByteArray(m_data.data() + m_begin + from, static_cast<int>(length));
    return Ok;
}

} // namespace MailboxInternal
} // namespace Ostrel
