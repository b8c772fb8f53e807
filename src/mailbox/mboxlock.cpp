// Locking an mbox for one append: a dot-lock file and an fcntl() lock.
#include "mailbox/mboxlock_p.h"

#include "mailbox/fileio_p.h"

#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {
namespace MailboxInternal {

namespace {

// A dot-lock this old was left by a program that died (the age procmail and mutt use).
const qint64 staleDotLockSeconds = 300;

// The monotonic clock is not moved when the system time is set, so a timeout keeps its length.
qint64 nowMilliseconds()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits a little before the next try, never past the deadline; false when the deadline has passed.
bool waitBeforeRetry(qint64 deadline, int &attempt)
{
    const qint64 left = deadline - nowMilliseconds();
    if (left <= 0) {
        return false;
    }
    // The pauses are 10, 20, 40, 80 and then 160 milliseconds, each cut to the time left. With 30
    // left at the third try the pause is 30, and one last try follows at the deadline.
    const qint64 pause = qMin<qint64>(left, qMin(10 << qMin(attempt, 4), 200));
    ++attempt;
    struct timespec delay = {static_cast<time_t>(pause / 1000), static_cast<long>(pause % 1000) * 1000000};
    ::nanosleep(&delay, nullptr);
    return true;
}

// Compares with the wall clock, as file times do, and not with nowMilliseconds(). A lock file that
// cannot be examined, perhaps because it has just gone, is not stale.
bool isStale(const QByteArray &lockPath)
{
    struct stat status = {};
    if (::stat(lockPath.constData(), &status) != 0) {
        return false;
    }
    return std::time(nullptr) - status.st_mtime > staleDotLockSeconds;
}

} // namespace

// Takes no lock yet. The descriptor stays the caller's and must be open until release(), which
// unlocks through it.
MboxLock::MboxLock(int fd, const QByteArray &path, MboxWriter::LockMethods methods)
    : m_fd(fd)
    , m_lockPath(path + ".lock")
    , m_methods(methods)
{
}

MboxLock::~MboxLock()
{
    release();
}

bool MboxLock::acquire(int timeoutMilliseconds, QString &error)
{
    // One deadline serves both locks, so waiting for the first leaves less time for the second. A
    // timeout of 0 or less still gives each lock one try, since the wait comes after the try.
    const qint64 deadline = nowMilliseconds() + qMax(0, timeoutMilliseconds);
    if (m_methods.testFlag(MboxWriter::DotLock) && !takeDotLock(deadline, error)) {
        return false;
    }
    if (m_methods.testFlag(MboxWriter::FcntlLock) && !takeFcntlLock(deadline, error)) {
        // Gives back the dot-lock, or others would wait for an append that does not happen.
        release();
        return false;
    }
    return true;
}

bool MboxLock::takeDotLock(qint64 deadline, QString &error)
{
    int attempt = 0;
    for (;;) {
        // O_EXCL makes the test for the file and its creation one step, so only one program can
        // succeed.
        int fd = ::open(m_lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
            // Only a hint for whoever looks at the file: the lock is its existence, and isStale()
            // goes by its age, so the result of the write does not matter.
            writeAll(fd, pid.constData(), pid.size());
            closeDescriptor(fd);
            m_dotLocked = true;
            return true;
        }
        // Any other error, such as a folder that may not be written to, would not pass by waiting.
        if (errno != EEXIST) {
            error = QStringLiteral("cannot make the lock file %1: %2")
                        .arg(QFile::decodeName(m_lockPath), systemErrorString(errno));
            return false;
        }
        if (isStale(m_lockPath)) {
            ::unlink(m_lockPath.constData());
            continue;
        }
        if (!waitBeforeRetry(deadline, attempt)) {
            error = QStringLiteral("the mbox stayed locked by another program (%1 exists)")
                        .arg(QFile::decodeName(m_lockPath));
            return false;
        }
    }
}

bool MboxLock::takeFcntlLock(qint64 deadline, QString &error)
{
    int attempt = 0;
#ifdef F_OFD_SETLK
    m_fcntlCommand = F_OFD_SETLK;
#else
    m_fcntlCommand = F_SETLK;
#endif
    for (;;) {
        // The zeros matter: an open file description lock requires l_pid to be 0.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0; // to the end, however far the file grows
        // The form that does not wait, since a blocking call could not keep to the deadline.
        if (::fcntl(m_fd, m_fcntlCommand, &lock) == 0) {
            m_fcntlLocked = true;
            return true;
        }
        if (errno == EINVAL && m_fcntlCommand != F_SETLK) {
            m_fcntlCommand = F_SETLK; // a kernel without open file description locks
            continue;
        }
        // A lock held elsewhere is reported as EAGAIN or EACCES, depending on the system; both are
        // worth another try, as is an interrupted call.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            error = QStringLiteral("cannot lock the mbox: %1").arg(systemErrorString(errno));
            return false;
        }
        if (!waitBeforeRetry(deadline, attempt)) {
            error = QStringLiteral("the mbox stayed locked by another program");
            return false;
        }
    }
}

// Undoes acquire() in reverse order. The flags let it run after a partial acquire() or a second
// time, and keep it from removing a lock file that another program made.
void MboxLock::release()
{
    if (m_fcntlLocked) {
        struct flock lock = {};
        lock.l_type = F_UNLCK;
        lock.l_whence = SEEK_SET;
        ::fcntl(m_fd, m_fcntlCommand, &lock);
        m_fcntlLocked = false;
    }
    if (m_dotLocked) {
        ::unlink(m_lockPath.constData());
        m_dotLocked = false;
    }
}

} // namespace MailboxInternal
} // namespace Ostrel
