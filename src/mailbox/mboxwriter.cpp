// Appending messages to an mbox: envelope line, mboxrd quoting, locking,
// and the file cut back to its old length when anything fails.
#include <ostrel/mailbox.h>

#include "foundation/logging_p.h"
#include "mailbox/envelopeline_p.h"
#include "mailbox/fileio_p.h"
#include "mailbox/mboxlock_p.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

using namespace MailboxInternal;

namespace {

// Bytes gathered before each write.
const int writeChunk = 64 * 1024;

// ">*From ": a line the reader would take for a separator or unquote.
bool needsQuoting(const char *line, qint64 length)
{
    qint64 i = 0;
    while (i < length && line[i] == '>') {
        ++i;
    }
    return length - i >= 5 && std::memcmp(line + i, "From ", 5) == 0;
}

// The line end the message uses: CR LF when its first line ends so.
QByteArray lineEndOf(const QByteArray &message)
{
    const int lineFeed = message.indexOf('\n');
    return lineFeed > 0 && message.at(lineFeed - 1) == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

} // namespace

class MboxWriterPrivate
{
public:
    int fd = -1;
    QByteArray path;
    MboxWriter::LockMethods lockMethods = MboxWriter::FcntlLock | MboxWriter::DotLock;
    int lockTimeout = 10000;
    QString errorString;
    bool saidFcntlAlone = false; // the warning that the folder refused the dot-lock, once per mbox

    bool fail(const QString &text)
    {
        errorString = text;
        return false;
    }
    bool open(const QByteArray &localPath);
    bool append(const QByteArray &message, const QByteArray &sender, const QDateTime &date);
    QByteArray separationBefore(qint64 size, const QByteArray &lineEnd) const;
    bool writeMessage(const QByteArray &message, const QByteArray &head, const QByteArray &lineEnd);
    bool fileSize(qint64 &size) const;
    bool cutAwayUnfinishedAppend(const MboxLock &lock, qint64 &size);
    void noteFcntlAlone(const MboxLock &lock);
};

void MboxWriterPrivate::noteFcntlAlone(const MboxLock &lock)
{
    if (lock.dotLockRefusal() == 0 || saidFcntlAlone) {
        return;
    }
    saidFcntlAlone = true;
    qCWarning(OSTREL_LOG).noquote() << QStringLiteral("cannot make the lock file %1 (%2): the mbox is locked with "
                                                      "fcntl() alone, as in a mail spool folder")
                                           .arg(QFile::decodeName(lock.dotLockPath()),
                                                systemErrorString(lock.dotLockRefusal()));
}

bool MboxWriterPrivate::fileSize(qint64 &size) const
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    size = status.st_size;
    return true;
}

// A writer that was killed in its append left its dot-lock, and in it the
// length the mbox had before: what lies after it is half a message, which
// no reader should take for a whole one. A shorter mbox was rewritten
// since (an expunge), and is left as it is.
bool MboxWriterPrivate::cutAwayUnfinishedAppend(const MboxLock &lock, qint64 &size)
{
    if (lock.deadWriter() < 0) {
        return true;
    }
    const qint64 start = lock.unfinishedAppendStart();
    const QString name = QFile::decodeName(path);
    if (start < 0 || start >= size) {
        qCWarning(OSTREL_LOG).noquote() << QStringLiteral("the mbox %1 was left locked by process %2, which is gone; "
                                                          "the lock was taken over, nothing was left unfinished")
                                               .arg(name).arg(lock.deadWriter());
        return true;
    }
    if (::ftruncate(fd, static_cast<off_t>(start)) != 0 || ::fsync(fd) != 0) {
        return false;
    }
    qCWarning(OSTREL_LOG).noquote() << QStringLiteral("the mbox %1 was left locked by process %2, which is gone; the "
                                                      "lock was taken over and the %3 bytes of its unfinished append "
                                                      "cut away")
                                           .arg(name).arg(lock.deadWriter()).arg(size - start);
    size = start;
    return true;
}

bool MboxWriterPrivate::open(const QByteArray &localPath)
{
    closeDescriptor(fd);
    errorString.clear();
    // O_APPEND: every write lands at the end, even past a writer that does not lock.
    fd = ::open(localPath.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        return fail(systemErrorString(errno));
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        closeDescriptor(fd);
        return fail(systemErrorString(error));
    }
    // Cutting back after a failure needs a regular file.
    if (!S_ISREG(status.st_mode)) {
        closeDescriptor(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    path = localPath;
    saidFcntlAlone = false;
    return true;
}

// The line ends that make the last message end in an empty line before the next envelope.
QByteArray MboxWriterPrivate::separationBefore(qint64 size, const QByteArray &lineEnd) const
{
    if (size == 0) {
        return QByteArray();
    }
    char last[4] = {0, 0, 0, 0};
    const qint64 count = qMin<qint64>(size, 4);
    if (::pread(fd, last + 4 - count, static_cast<size_t>(count), size - count) != count) {
        return lineEnd + lineEnd;
    }
    if ((last[2] == '\n' && last[3] == '\n') || std::memcmp(last, "\r\n\r\n", 4) == 0) {
        return QByteArray();
    }
    if (last[3] == '\n') {
        return last[2] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    }
    return lineEnd + lineEnd;
}

// Writes head, then the message quoted line by line, then the empty line after it.
bool MboxWriterPrivate::writeMessage(const QByteArray &message, const QByteArray &head, const QByteArray &lineEnd)
{
    QByteArray chunk = head;
    chunk.reserve(writeChunk + head.size());
    const char *const data = message.constData();
    const qint64 size = message.size();
    qint64 pos = 0;
    while (pos < size) {
        const void *lineFeed = std::memchr(data + pos, '\n', static_cast<size_t>(size - pos));
        const qint64 end = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : size;
        if (needsQuoting(data + pos, end - pos)) {
            chunk += '>';
        }
        chunk.append(data + pos, static_cast<int>(end - pos));
        pos = end;
        if (chunk.size() >= writeChunk) {
            if (!writeAll(fd, chunk.constData(), chunk.size())) {
                return false;
            }
            chunk.clear();
        }
    }
    // The empty line after the message ends as its last line does, so that
    // a reader takes it away and the message reads back as it was.
    if (message.endsWith("\r\n")) {
        chunk += "\r\n";
    } else if (message.endsWith('\n')) {
        chunk += '\n';
    } else {
        chunk += lineEnd + lineEnd;
    }
    return writeAll(fd, chunk.constData(), chunk.size());
}

bool MboxWriterPrivate::append(const QByteArray &message, const QByteArray &sender, const QDateTime &date)
{
    errorString.clear();
    if (fd < 0) {
        return fail(QStringLiteral("no mbox is open"));
    }
    MboxLock lock(fd, path, lockMethods);
    QString lockError;
    if (!lock.acquire(lockTimeout, lockError)) {
        return fail(lockError);
    }
    noteFcntlAlone(lock);
    qint64 oldSize = 0;
    if (!fileSize(oldSize)) {
        return fail(systemErrorString(errno));
    }
    if (!cutAwayUnfinishedAppend(lock, oldSize)) {
        return fail(QStringLiteral("cannot cut away the unfinished append of a writer that died: %1")
                        .arg(systemErrorString(errno)));
    }
    lock.recordLength(oldSize);
    const QByteArray lineEnd = lineEndOf(message);
    const QByteArray head = separationBefore(oldSize, lineEnd) + makeEnvelopeLine(sender, date) + lineEnd;
    bool written = false;
    try {
        written = writeMessage(message, head, lineEnd) && ::fsync(fd) == 0;
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
    }
    qint64 newSize = 0;
    if (written && fileSize(newSize)) {
        lock.recordLength(newSize);
        return true;
    }
    // Nothing half written stays: the file gets its old length back.
    const int error = errno;
    if (::ftruncate(fd, static_cast<off_t>(oldSize)) != 0 || ::fsync(fd) != 0) {
        return fail(QStringLiteral("cannot write the message (%1), nor cut the mbox back to its old length (%2)")
                        .arg(systemErrorString(error), systemErrorString(errno)));
    }
    return fail(QStringLiteral("cannot write the message: %1").arg(systemErrorString(error)));
}

MboxWriter::MboxWriter()
    : d_ptr(new MboxWriterPrivate)
{
}

MboxWriter::~MboxWriter()
{
    closeDescriptor(d_ptr->fd);
}

bool MboxWriter::open(const QString &path)
{
    return d_ptr->open(QFile::encodeName(path));
}

bool MboxWriter::openLocalPath(const QByteArray &path)
{
    return d_ptr->open(path);
}

void MboxWriter::close()
{
    closeDescriptor(d_ptr->fd);
}

bool MboxWriter::isOpen() const
{
    return d_ptr->fd >= 0;
}

void MboxWriter::setLockMethods(LockMethods methods)
{
    d_ptr->lockMethods = methods;
}

MboxWriter::LockMethods MboxWriter::lockMethods() const
{
    return d_ptr->lockMethods;
}

void MboxWriter::setLockTimeout(int milliseconds)
{
    d_ptr->lockTimeout = milliseconds;
}

int MboxWriter::lockTimeout() const
{
    return d_ptr->lockTimeout;
}

bool MboxWriter::append(const QByteArray &message, const QByteArray &envelopeSender, const QDateTime &date)
{
    return d_ptr->append(message, envelopeSender, date);
}

QString MboxWriter::errorString() const
{
    return d_ptr->errorString;
}

} // namespace Ostrel
