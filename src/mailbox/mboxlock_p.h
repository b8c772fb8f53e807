#ifndef OSTREL_MBOXLOCK_P_H
#define OSTREL_MBOXLOCK_P_H

#include <ostrel/mailbox.h>

#include "mailbox/dotlock_p.h"
#include "mailbox/filelock_p.h"

#include <QByteArray>
#include <QString>

namespace Ostrel {
namespace MailboxInternal {

/**
 * The locks of one append to an mbox: first the dot-lock file NAME.lock
 * (see DotLock), then a write lock with fcntl() on the whole file (see
 * FileLock). Both are waited for up to a timeout; the destructor releases
 * what was taken.
 *
 * A folder that lets no lock file be made (a mail spool such as /var/mail,
 * where the mbox is the user's but the folder is not) leaves the fcntl()
 * lock alone, as mail delivery agents do there (dotLockRefusal() says
 * why); unless the dot-lock is required (MboxWriter::RequireDotLock) or is
 * the only method asked for.
 */
class MboxLock
{
public:
    MboxLock(int fd, const QByteArray &path, MboxWriter::LockMethods methods);
    MboxLock(const MboxLock &) = delete;
    MboxLock &operator=(const MboxLock &) = delete;

    // False, with error set, when a lock cannot be had within the timeout.
    bool acquire(int timeoutMilliseconds, QString &error);
    void release();

    // After a dot-lock was taken over from a writer that died in its
    // append: its process ID and the mbox length before that append.
    qint64 deadWriter() const { return m_dotLock.deadWriter(); }
    qint64 unfinishedAppendStart() const { return m_dotLock.unfinishedAppendStart(); }
    // Records the mbox's length in the dot-lock: where the append begins,
    // then where it ended, so that a writer that finds the lock of this
    // one dead cuts away no more than this one left unfinished.
    void recordLength(qint64 length) { m_dotLock.recordLength(length); }

    // The errno for which the folder made no dot-lock, the fcntl() lock going on alone; 0 otherwise.
    int dotLockRefusal() const { return m_dotLockRefusal; }
    QByteArray dotLockPath() const { return m_dotLock.path(); }

private:
    bool takeDotLock(qint64 deadline, QString &error);
    bool mayGoOnWithoutDotLock() const;

    MboxWriter::LockMethods m_methods;
    DotLock m_dotLock;
    FileLock m_fileLock;
    int m_dotLockRefusal = 0;
};

} // namespace MailboxInternal
} // namespace Ostrel

#endif
