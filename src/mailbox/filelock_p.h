#ifndef OSTREL_FILELOCK_P_H
#define OSTREL_FILELOCK_P_H

#include <QtGlobal>

namespace Ostrel {
namespace MailboxInternal {

// Milliseconds of the monotonic clock: deadlines that the wall clock cannot move.
qint64 monotonicMilliseconds();

// Waits a little before the next try (10 ms, growing to 200 ms), never past
// the deadline; false when the deadline has passed.
bool waitBeforeRetry(qint64 deadline, int &attempt);

/**
 * A lock with fcntl() on the whole of a file, however far it grows: an
 * open file description lock where the system has them, so that threads
 * of one process exclude each other as processes do; a process lock on a
 * kernel without them. Readers share a lock, a writer holds it alone; the
 * destructor releases it.
 */
class FileLock
{
public:
    enum class Kind { Shared, Exclusive };

    explicit FileLock(int fd);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Tries until the deadline (of monotonicMilliseconds()). False with
    // errno set otherwise: EAGAIN when another holds the file all the time.
    bool lock(Kind kind, qint64 deadline);
    void unlock();
    bool isLocked() const { return m_locked; }

private:
    int m_fd;
    int m_command = 0; // the F_SETLK flavour that worked
    bool m_locked = false;
};

} // namespace MailboxInternal
} // namespace Ostrel

#endif
