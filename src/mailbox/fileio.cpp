// Small POSIX helpers shared by the mailbox readers and writers.
#include "mailbox/fileio_p.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Ostrel {
namespace MailboxInternal {

// Wraps strerror(), write() and close() so that callers need not deal with the encoding of error
// texts, partial writes or closing twice.
QString systemErrorString(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool writeAll(int fd, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(length));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After 3 of 10 bytes were written, the next round offers the remaining 7.
        data += written;
        length -= written;
    }
    return true;
}

void closeDescriptor(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        // Turns a second call into a no-op.
        fd = -1;
    }
}

} // namespace MailboxInternal
} // namespace Ostrel
