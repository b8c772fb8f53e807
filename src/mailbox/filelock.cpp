// Whole-file fcntl() locks, waited for up to a deadline.
#include "mailbox/filelock_p.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>

namespace Ostrel {
namespace MailboxInternal {

namespace {

int preferredCommand()
{
#ifdef F_OFD_SETLK
    return F_OFD_SETLK;
#else
    return F_SETLK;
#endif
}

bool setLock(int fd, int command, short type)
{
    // The zeroed fields matter: F_OFD_SETLK demands an l_pid of 0 and answers EINVAL otherwise,
    // which lock() would take for a kernel without such locks.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    return ::fcntl(fd, command, &lock) == 0;
}

} // namespace

qint64 monotonicMilliseconds()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool waitBeforeRetry(qint64 deadline, int &attempt)
{
    const qint64 left = deadline - monotonicMilliseconds();
    if (left <= 0) {
        return false;
    }
    // Attempts 0 to 4 wait 10, 20, 40, 80 and 160 ms, later ones 160 ms again; the capped shift
    // cannot overflow, and left cuts the last pause at the deadline.
    const qint64 pause = qMin<qint64>(left, qMin(10 << qMin(attempt, 4), 200));
    ++attempt;
    struct timespec delay = {static_cast<time_t>(pause / 1000), static_cast<long>(pause % 1000) * 1000000};
    ::nanosleep(&delay, nullptr);
    return true;
}

FileLock::FileLock(int fd)
    : m_fd(fd)
{
}

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::lock(Kind kind, qint64 deadline)
{
    const short type = kind == Kind::Shared ? F_RDLCK : F_WRLCK;
    m_command = preferredCommand();
    int attempt = 0;
    for (;;) {
        // The try comes before the look at the clock, so a deadline of now, as
        // DotLock::tryTakeOver() passes, still gives one attempt.
        if (setLock(m_fd, m_command, type)) {
            m_locked = true;
            return true;
        }
        if (errno == EINVAL && m_command != F_SETLK) {
            m_command = F_SETLK; // a kernel without open file description locks
            continue;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            return false;
        }
        if (!waitBeforeRetry(deadline, attempt)) {
            // EACCES and EINTR end as EAGAIN too, the value startStream() tests for.
            errno = EAGAIN;
            return false;
        }
    }
}

void FileLock::unlock()
{
    if (m_locked) {
        // The command that took the lock must also drop it, since the two kinds of lock have
        // different owners.
        setLock(m_fd, m_command, F_UNLCK);
        m_locked = false;
    }
}

} // namespace MailboxInternal
} // namespace Ostrel
