// Locking an mbox for one append: a dot-lock file and an fcntl() lock.
#include "mailbox/mboxlock_p.h"

#include "mailbox/fileio_p.h"

#include <QFile>

#include <cerrno>

namespace Ostrel {
namespace MailboxInternal {

// Takes the locks asked for in a fixed order, dot-lock then fcntl(), and gives them back in
// reverse. Construction only stores what acquire() needs; a failed acquire() has set the error
// text and holds neither lock.
MboxLock::MboxLock(int fd, const QByteArray &path, MboxWriter::LockMethods methods)
    : m_methods(methods)
    , m_dotLock(path + ".lock")
    , m_fileLock(fd)
{
}

bool MboxLock::acquire(int timeoutMilliseconds, QString &error)
{
    // One deadline serves both locks: of 5000 ms, a dot-lock that took 3000 leaves 2000 for
    // fcntl(). A negative timeout counts as 0.
    const qint64 deadline = monotonicMilliseconds() + qMax(0, timeoutMilliseconds);
    if (m_methods.testFlag(MboxWriter::DotLock) && !takeDotLock(deadline, error)) {
        return false;
    }
    if (m_methods.testFlag(MboxWriter::FcntlLock) && !m_fileLock.lock(FileLock::Kind::Exclusive, deadline)) {
        // errno is read before release(), whose calls may change it.
        error = errno == EAGAIN ? QStringLiteral("the mbox stayed locked by another program")
                                : QStringLiteral("cannot lock the mbox: %1").arg(systemErrorString(errno));
        release();
        return false;
    }
    return true;
}

bool MboxLock::mayGoOnWithoutDotLock() const
{
    // With the dot-lock as the only method this is false, as nothing else would guard the append.
    return m_methods.testFlag(MboxWriter::FcntlLock) && !m_methods.testFlag(MboxWriter::RequireDotLock);
}

bool MboxLock::takeDotLock(qint64 deadline, QString &error)
{
    const QString lockName = QFile::decodeName(m_dotLock.path());
    int errorNumber = 0;
    switch (m_dotLock.acquire(deadline, errorNumber)) {
    case DotLock::Result::Taken:
        return true;
    case DotLock::Result::Unwritable:
        if (mayGoOnWithoutDotLock()) {
            // Counts as success, with the reason kept for dotLockRefusal(); otherwise the case
            // shares the message below with Failed.
            m_dotLockRefusal = errorNumber;
            return true;
        }
        break;
    case DotLock::Result::TimedOut:
        error = QStringLiteral("the mbox stayed locked by another program (%1 exists)").arg(lockName);
        return false;
    case DotLock::Result::Failed:
        break;
    }
    error = QStringLiteral("cannot make the lock file %1: %2").arg(lockName, systemErrorString(errorNumber));
    return false;
}

void MboxLock::release()
{
    m_fileLock.unlock();
    m_dotLock.release();
}

} // namespace MailboxInternal
} // namespace Ostrel
