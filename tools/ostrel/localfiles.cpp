/*
 * Makes directories and writes files through POSIX calls, with results given as a bool and errno.
 * The writing functions share one path: open a descriptor, writeAll(), then finish(), which closes
 * it whatever happened. They differ in what a failure leaves behind: a new or temporary file is
 * removed, while a file written in place keeps what reached it.
 */
#include "localfiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OstrelTool {

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    return OstrelTool::writeAll(fd, bytes.constData(), bytes.size());
}

// Removes what was half made, and keeps the errno of the failure.
bool removeAfterFailure(const QByteArray &path)
{
    const int error = errno;
    ::unlink(path.constData());
    errno = error;
    return false;
}

// Closes fd; false with errno set when writing had failed or closing fails.
bool finish(int fd, bool written)
{
    // Saved because close() may overwrite the errno of the failed write.
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) {
        errno = error;
    }
    return written && closed;
}

// The mode a new file gets: 0666 less the umask, as open() with O_CREAT gives it.
mode_t newFileMode()
{
    // The mask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool isDirectory(const QByteArray &path)
{
    struct stat status = {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

bool writeAll(int fd, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(length));
        if (written < 0) {
            // A signal came before any byte was written; the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

bool makeDirectories(const QByteArray &path)
{
    // The empty path is what lies above a relative name.
    if (path.isEmpty() || isDirectory(path)) {
        return true;
    }
    // A trailing slash is skipped in the search: for "a/b/" it starts at index 2 and finds the
    // slash at 1, so the parent is "a".
    const int slash = path.lastIndexOf('/', path.endsWith('/') ? path.size() - 2 : -1);
    if (slash > 0 && !makeDirectories(path.left(slash))) {
        return false;
    }
    // Another process may have made the directory since the check above; that counts as success.
    return ::mkdir(path.constData(), 0777) == 0 || (errno == EEXIST && isDirectory(path));
}

bool isLinkOrSpecial(const QByteArray &path)
{
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

bool createNewFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        return false;
    }
    // Removal is reached only after open() with O_EXCL succeeded, so the file removed is the one
    // made here.
    return finish(fd, writeAll(fd, bytes)) || removeAfterFailure(path);
}

bool replaceFile(const QByteArray &path, const QByteArray &bytes)
{
    struct stat existing = {};
    const mode_t mode = ::stat(path.constData(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode();
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // mkostemp() makes the file with mode 0600, hence fchmod(). The data is synced before the
    // rename, so that the name does not come to stand for contents not yet on disk.
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    return (finish(fd, written) && ::rename(temporary.constData(), path.constData()) == 0)
        || removeAfterFailure(temporary);
}

bool writeIntoFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    return fd >= 0 && finish(fd, writeAll(fd, bytes));
}

} // namespace OstrelTool
