// Delivering messages into a Maildir: written in tmp, moved into new.
#include <ostrel/mailbox.h>

#include "mailbox/fileio_p.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace Ostrel {

using namespace MailboxInternal;

namespace {

// Tries with new names when one is taken (by another delivery at the same moment).
const int namingAttempts = 16;

// Shared by all writers of the process and atomic, so that two threads delivering in the same
// microsecond still get different Q parts.
std::atomic<unsigned> deliveryCount{0};

// The host part of a Maildir name: "/" and ":" written as "\057" and "\072"
// (they cannot stand in a name, or mean the info part), other bytes outside
// printable ASCII in octal as well.
QByteArray hostPart()
{
    // One byte more than gethostname() may fill, so the text ends in a NUL even when the host name
    // is cut.
    char host[256] = {};
    if (::gethostname(host, sizeof(host) - 1) != 0 || host[0] == '\0') {
        return QByteArrayLiteral("localhost");
    }
    QByteArray part;
    for (const char *c = host; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        // The backslash is escaped too, or a host with a literal "\057" in its name would look
        // like one with "/". "a/b" becomes "a\057b".
        if (u == '/' || u == ':' || u == '\\' || u < 0x21 || u > 0x7e) {
            char octal[8];
            std::snprintf(octal, sizeof(octal), "\\%03o", u);
            part += octal;
        } else {
            part += *c;
        }
    }
    return part;
}

// Gives 16 hex digits. GRND_NONBLOCK makes getrandom() fail rather than wait while the system has
// no randomness ready yet; time, process and delivery count are mixed instead, which still differ
// between deliveries.
QByteArray randomHex()
{
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof(bytes), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bytes))) {
        struct timeval now = {};
        ::gettimeofday(&now, nullptr);
        const quint64 mixed = (quint64(now.tv_usec) << 32) ^ quint64(::getpid()) ^ quint64(deliveryCount.load());
        std::memcpy(bytes, &mixed, sizeof(bytes));
    }
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof(bytes)).toHex();
}

// time.MusecPpidQcountRrandom.host, as the Maildir convention makes unique names.
QByteArray uniqueName()
{
    struct timeval now = {};
    ::gettimeofday(&now, nullptr);
    return QByteArray::number(static_cast<qint64>(now.tv_sec)) + ".M" + QByteArray::number(static_cast<qint64>(now.tv_usec))
        + 'P' + QByteArray::number(static_cast<qint64>(::getpid())) + 'Q' + QByteArray::number(++deliveryCount) + 'R'
        + randomHex() + '.' + hostPart();
}

bool makeFolder(int parent, const char *name)
{
    // A name that exists already counts as made; for tmp and new, open() then finds out with
    // O_DIRECTORY whether it is a folder.
    return ::mkdirat(parent, name, 0700) == 0 || errno == EEXIST;
}

} // namespace

class MaildirWriterPrivate
{
public:
    // Negative while no folder is open. deliver() and isOpen() test this one alone, because open()
    // never succeeds with only one of the two.
    int tmp = -1;
    int fresh = -1; // the folder new
    QString errorString;

    // Returns false in every case, so that callers can set the text and leave in one statement.
    bool fail(const QString &text)
    {
        errorString = text;
        return false;
    }
    void close()
    {
        closeDescriptor(tmp);
        closeDescriptor(fresh);
    }
    bool open(const QByteArray &path);
    bool deliver(const QByteArray &message, QByteArray *fileName);
    bool writeInTmp(const QByteArray &name, const QByteArray &message);
    bool moveIntoNew(const QByteArray &name);
};

// The former folder is closed first, so a failed open() leaves the writer closed and not on the
// old folder. Only the last part of the path is created; its parents must exist.
bool MaildirWriterPrivate::open(const QByteArray &path)
{
    close();
    errorString.clear();
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return fail(systemErrorString(errno));
    }
    int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return fail(systemErrorString(errno));
    }
    // Stops at the first folder that cannot be made, so errno belongs to that one; it is saved
    // before closing can change it.
    const bool made = makeFolder(folder, "tmp") && makeFolder(folder, "new") && makeFolder(folder, "cur");
    const int error = errno;
    if (made) {
        tmp = ::openat(folder, "tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fresh = ::openat(folder, "new", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    closeDescriptor(folder);
    if (!made || tmp < 0 || fresh < 0) {
        const QString reason = systemErrorString(made ? errno : error);
        // One of the two may have been opened; neither is kept.
        close();
        return fail(reason);
    }
    return true;
}

// Leaves either the whole message on disk under this name, or no file of its own and errno set.
// With O_EXCL a file that has the name already is not touched, and deliver() sees EEXIST.
bool MaildirWriterPrivate::writeInTmp(const QByteArray &name, const QByteArray &message)
{
    int file = ::openat(tmp, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (file < 0) {
        return false;
    }
    // The data must be on disk before the name appears in new; otherwise a crash could leave a
    // delivered message that is empty or cut.
    const bool written = writeAll(file, message.constData(), message.size()) && ::fsync(file) == 0;
    int error = written ? 0 : errno;
    // Some file systems report a failed write only on close. An earlier error takes precedence.
    if (::close(file) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(tmp, name.constData(), 0);
        // unlinkat() may have changed errno, and deliver() decides by it whether to try again.
        errno = error;
        return false;
    }
    return true;
}

// A link never replaces a file of the same name; where links are not
// allowed, a rename into the name, which nothing holds, does the same.
bool MaildirWriterPrivate::moveIntoNew(const QByteArray &name)
{
    // The message stands in new before its name in tmp goes, so at no moment is it in neither
    // folder.
    if (::linkat(tmp, name.constData(), fresh, name.constData(), 0) == 0) {
        ::unlinkat(tmp, name.constData(), 0);
        return true;
    }
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
        struct stat status = {};
        // renameat() would replace a file of that name, hence the look beforehand. A link counts
        // as holding the name even when its target is gone.
        if (::fstatat(fresh, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT
            && ::renameat(tmp, name.constData(), fresh, name.constData()) == 0) {
            return true;
        }
    }
    const int error = errno;
    ::unlinkat(tmp, name.constData(), 0);
    errno = error;
    return false;
}

// A name that is taken, in tmp or in new, leads to another round with a new name; any other error
// ends the delivery. A failed move has removed the file from tmp, so each round writes the message
// afresh.
bool MaildirWriterPrivate::deliver(const QByteArray &message, QByteArray *fileName)
{
    errorString.clear();
    if (tmp < 0) {
        return fail(QStringLiteral("no Maildir folder is open"));
    }
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        const QByteArray name = uniqueName();
        if (!writeInTmp(name, message)) {
            if (errno == EEXIST) {
                continue;
            }
            return fail(QStringLiteral("cannot write the message into tmp: %1").arg(systemErrorString(errno)));
        }
        if (!moveIntoNew(name)) {
            if (errno == EEXIST) {
                continue;
            }
            return fail(QStringLiteral("cannot move the message into new: %1").arg(systemErrorString(errno)));
        }
        // The new name is on disk once its folder is.
        ::fsync(fresh);
        // Set only on success, and optional: the caller may pass null. It is the bare name inside
        // new, without a path.
        if (fileName) {
            *fileName = name;
        }
        return true;
    }
    return fail(QStringLiteral("cannot find a name for the message that no other file has"));
}

MaildirWriter::MaildirWriter()
    : d_ptr(new MaildirWriterPrivate)
{
}

MaildirWriter::~MaildirWriter()
{
    // MaildirWriterPrivate has no destructor that closes its descriptors, so it is done here.
    d_ptr->close();
}

bool MaildirWriter::open(const QString &path)
{
    // Turns the path into the bytes the file system uses; openLocalPath() takes such bytes as they
    // are.
    return d_ptr->open(QFile::encodeName(path));
}

bool MaildirWriter::openLocalPath(const QByteArray &path)
{
    return d_ptr->open(path);
}

void MaildirWriter::close()
{
    d_ptr->close();
}

bool MaildirWriter::isOpen() const
{
    return d_ptr->tmp >= 0;
}

bool MaildirWriter::deliver(const QByteArray &message, QByteArray *fileName)
{
    return d_ptr->deliver(message, fileName);
}

QString MaildirWriter::errorString() const
{
    // Empty after a successful open() or deliver(), as both clear it when they start.
    return d_ptr->errorString;
}

} // namespace Ostrel
