#ifndef OSTREL_DOTLOCK_P_H
#define OSTREL_DOTLOCK_P_H

#include <QByteArray>

namespace Ostrel {
namespace MailboxInternal {

/**
 * The dot-lock file NAME.lock beside an mbox, made with O_EXCL as mail
 * programs make it. Its lines name the writer that holds it: its process
 * ID, the host it runs on, and, once it holds the mbox, the length the
 * mbox had before its append (after it, once the message is on disk):
 *
 *     4242
 *     mail.example.org
 *     1048576
 *
 * A lock whose process is gone from this host (kill() gives ESRCH) is
 * taken over at once, and the length it recorded is handed on, so that
 * the new holder can cut away what the dead writer left half written. A
 * lock of another host or of another program is taken over only once it
 * is five minutes old, the age procmail and mutt use. The take-over
 * rewrites the file in place under an fcntl() lock on it, so that two
 * writers that find the same dead lock never both take it.
 */
class DotLock
{
public:
    enum class Result {
        Taken,
        Unwritable, // the folder lets no file be made (EACCES, EROFS)
        TimedOut, // another holds the lock all the time
        Failed // errorNumber says why
    };

    explicit DotLock(const QByteArray &lockPath);
    ~DotLock();
    DotLock(const DotLock &) = delete;
    DotLock &operator=(const DotLock &) = delete;

    Result acquire(qint64 deadline, int &errorNumber);
    void release();
    const QByteArray &path() const { return m_path; }

    // After a take-over from a writer that died: its process ID, and the
    // mbox length it recorded before its append (-1: it recorded none).
    qint64 deadWriter() const { return m_deadWriter; }
    qint64 unfinishedAppendStart() const { return m_unfinishedStart; }

    // Writes the mbox's length into the lock.
    void recordLength(qint64 length);

private:
    enum class TakeOver { Taken, Gone, Held };
    TakeOver tryTakeOver();
    bool removeWhenStale();
    void writeOwner(qint64 length);

    QByteArray m_path;
    int m_fd = -1;
    qint64 m_deadWriter = -1;
    qint64 m_unfinishedStart = -1;
};

} // namespace MailboxInternal
} // namespace Ostrel

#endif
