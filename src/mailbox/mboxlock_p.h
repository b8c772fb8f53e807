#ifndef OSTREL_MBOXLOCK_P_H
#define OSTREL_MBOXLOCK_P_H

#include <ostrel/mailbox.h>

#include <QByteArray>
#include <QString>

namespace Ostrel {
namespace MailboxInternal {

/**
 * The locks of one append to an mbox: first the dot-lock file NAME.lock
 * (made with O_EXCL; one older than five minutes is taken to be left by a
 * program that died, and removed), then a write lock with fcntl() on the
 * whole file (an open file description lock where the system has them, so
 * that threads of one process exclude each other too). Both are waited for
 * up to a timeout; the destructor releases what was taken.
 */
class MboxLock
{
public:
    MboxLock(int fd, const QByteArray &path, MboxWriter::LockMethods methods);
    ~MboxLock();
    MboxLock(const MboxLock &) = delete;
    MboxLock &operator=(const MboxLock &) = delete;

    // False, with error set, when a lock cannot be had within the timeout.
    bool acquire(int timeoutMilliseconds, QString &error);
    void release();

private:
    bool takeDotLock(qint64 deadline, QString &error);
    bool takeFcntlLock(qint64 deadline, QString &error);

    int m_fd;
    QByteArray m_lockPath;
    MboxWriter::LockMethods m_methods;
    bool m_dotLocked = false;
    bool m_fcntlLocked = false;
    int m_fcntlCommand = 0; // the F_SETLK flavour that worked
};

} // namespace MailboxInternal
} // namespace Ostrel

#endif
