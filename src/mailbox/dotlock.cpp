// The dot-lock file of an mbox: made, recorded in, taken over from a dead
// writer, and removed.
#include "mailbox/dotlock_p.h"

#include "mailbox/filelock_p.h"
#include "mailbox/fileio_p.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {
namespace MailboxInternal {

namespace {

// A dot-lock this old was left by a program that died (the age procmail and mutt use).
const qint64 staleDotLockSeconds = 300;
// More than any lock of ours holds; what lies beyond is not read.
const int largestLockContent = 512;

// Who holds a lock, as its lines say.
struct LockOwner {
    qint64 pid = -1; // -1: not named
    QByteArray host;
    qint64 length = -1; // -1: not recorded
};

QByteArray hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return QByteArray();
    }
    return QByteArray(name);
}

qint64 decimalValue(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18) {
        return -1;
    }
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Only whole lines count: a lock being written may not have all of them yet.
LockOwner parseOwner(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // what follows the last line feed
    LockOwner owner;
    if (!lines.isEmpty()) {
        owner.pid = decimalValue(lines.at(0).trimmed());
    }
    if (lines.size() > 1) {
        owner.host = lines.at(1).trimmed();
    }
    if (lines.size() > 2) {
        owner.length = decimalValue(lines.at(2).trimmed());
    }
    return owner;
}

QByteArray ownerContent(qint64 length)
{
    QByteArray content = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + hostName() + '\n';
    if (length >= 0) {
        content += QByteArray::number(length) + '\n';
    }
    return content;
}

// Whether the process that holds the lock has ended: named, of this host,
// and unknown to kill() (EPERM means it lives under another user).
bool hasEnded(const LockOwner &owner)
{
    if (owner.pid <= 0 || owner.pid > INT_MAX || owner.host.isEmpty() || owner.host != hostName()) {
        return false;
    }
    return ::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH;
}

bool isOld(const struct stat &status)
{
    return std::time(nullptr) - status.st_mtime > staleDotLockSeconds;
}

bool isSameFile(int fd, const QByteArray &path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

QByteArray readSmallFile(int fd)
{
    QByteArray content(largestLockContent, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, content.data(), static_cast<size_t>(content.size()), 0);
    content.resize(got > 0 ? static_cast<int>(got) : 0);
    return content;
}

} // namespace

DotLock::DotLock(const QByteArray &lockPath)
    : m_path(lockPath)
{
}

DotLock::~DotLock()
{
    release();
}

DotLock::Result DotLock::acquire(qint64 deadline, int &errorNumber)
{
    m_deadWriter = -1;
    m_unfinishedStart = -1;
    int attempt = 0;
    for (;;) {
        m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (m_fd >= 0) {
            writeOwner(-1);
            return Result::Taken;
        }
        errorNumber = errno;
        if (errorNumber == EACCES || errorNumber == EROFS) {
            return Result::Unwritable;
        }
        if (errorNumber != EEXIST) {
            return Result::Failed;
        }
        switch (tryTakeOver()) {
        case TakeOver::Taken:
            return Result::Taken;
        case TakeOver::Gone:
            continue;
        case TakeOver::Held:
            break;
        }
        if (!waitBeforeRetry(deadline, attempt)) {
            return Result::TimedOut;
        }
    }
}

// Under an fcntl() lock on the lock file, so that of the writers that find
// one dead lock only one takes it over; the file is still the one of that
// name once the fcntl() lock is had, or it is looked for again.
DotLock::TakeOver DotLock::tryTakeOver()
{
    int fd = ::open(m_path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ENOENT ? TakeOver::Gone : (removeWhenStale() ? TakeOver::Gone : TakeOver::Held);
    }
    TakeOver result = TakeOver::Held;
    {
        FileLock guard(fd);
        struct stat status = {};
        if (!guard.lock(FileLock::Kind::Exclusive, monotonicMilliseconds()) || ::fstat(fd, &status) != 0) {
            result = TakeOver::Held;
        } else if (!isSameFile(fd, m_path)) {
            result = TakeOver::Gone; // removed or replaced meanwhile
        } else {
            const LockOwner owner = parseOwner(readSmallFile(fd));
            if (hasEnded(owner)) {
                m_deadWriter = owner.pid;
                m_unfinishedStart = owner.length;
                result = TakeOver::Taken;
            } else if (isOld(status)) {
                result = TakeOver::Taken;
            }
        }
        if (result == TakeOver::Taken) {
            m_fd = fd;
            // The dead writer's length stays recorded until it has been cut back to.
            writeOwner(m_unfinishedStart);
        }
    }
    if (result != TakeOver::Taken) {
        closeDescriptor(fd);
    }
    return result;
}

// A lock file that cannot be opened for writing (another user's): only its
// age tells, and it is removed by name as other mail programs remove it.
bool DotLock::removeWhenStale()
{
    struct stat status = {};
    if (::lstat(m_path.constData(), &status) != 0) {
        return errno == ENOENT;
    }
    return isOld(status) && ::unlink(m_path.constData()) == 0;
}

void DotLock::writeOwner(qint64 length)
{
    const QByteArray content = ownerContent(length);
    const ssize_t written = ::pwrite(m_fd, content.constData(), static_cast<size_t>(content.size()), 0);
    if (written == content.size() && ::ftruncate(m_fd, content.size()) == 0) {
        return;
    }
    // A lock that does not name its holder still locks; it is only taken over once it is old.
}

void DotLock::recordLength(qint64 length)
{
    if (m_fd >= 0) {
        writeOwner(length);
    }
}

void DotLock::release()
{
    if (m_fd < 0) {
        return;
    }
    // Only the lock this writer holds: not one that another made after taking this one for stale.
    if (isSameFile(m_fd, m_path)) {
        ::unlink(m_path.constData());
    }
    closeDescriptor(m_fd);
}

} // namespace MailboxInternal
} // namespace Ostrel
