// The message files of a Maildir folder, listed once, by name.
#include "mailbox/maildirlisting_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {
namespace MailboxInternal {

namespace {

// list() opens cur and new below the given descriptor, reads each with listFolder() and sorts what
// both gave. The names lie back to back in m_names, and an entry holds only folder, offset and
// length, so sorting moves small records and no strings. Both folder descriptors stay open until
// the destructor, as openFile() opens messages relative to them. An index must be from 0 to
// count() - 1; it is not checked.
const char *const folderNames[] = {"cur", "new"};

// The folder's directory entry is a regular file, or a link to one.
bool isMessageFile(int folder, const struct dirent *entry)
{
    if (entry->d_name[0] == '.') {
        return false;
    }
    if (entry->d_type == DT_REG) {
        return true;
    }
    // Some file systems report no type, and a link has to be followed to its target: both are left
    // to fstatat().
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
        return false;
    }
    struct stat status = {};
    return ::fstatat(folder, entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

} // namespace

MaildirListing::~MaildirListing()
{
    for (int fd : m_folders) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

MaildirListing::Result MaildirListing::list(int directory)
{
    bool found = false;
    for (int folder = 0; folder < 2; ++folder) {
        m_folders[folder] = ::openat(directory, folderNames[folder], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folders[folder] < 0) {
            // A folder that is absent or no directory is passed over; the other one alone is
            // enough for Listed.
            if (errno != ENOENT && errno != ENOTDIR) {
                return Failed;
            }
            continue;
        }
        found = true;
        if (!listFolder(folder)) {
            return Failed;
        }
    }
    if (!found) {
        return NoFolders;
    }
    // Taken after the last append, as a growing buffer may move.
    const char *const names = m_names.constData();
    std::stable_sort(m_entries.begin(), m_entries.end(), [names](const Entry &a, const Entry &b) {
        const int common = std::min(a.nameLength, b.nameLength);
        const int order = std::memcmp(names + a.nameOffset, names + b.nameOffset, static_cast<size_t>(common));
        // When one name begins the other, the shorter comes first: "10" before "100". Equal names
        // keep the order they were added in, cur first.
        return order != 0 ? order < 0 : a.nameLength < b.nameLength;
    });
    return Listed;
}

bool MaildirListing::listFolder(int folder)
{
    // fdopendir() takes the descriptor over; reading through a copy keeps ours for openat().
    const int copy = ::dup(m_folders[folder]);
    DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) {
            ::close(copy);
        }
        return false;
    }
    // readdir() returns null at the end and on an error alike; only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (isMessageFile(m_folders[folder], entry)) {
            const int length = static_cast<int>(std::strlen(entry->d_name));
            m_entries.push_back(Entry{folder, m_names.size(), length});
            m_names.append(entry->d_name, length);
        }
        errno = 0;
    }
    // Kept because closedir() may change errno, which the caller of list() reads.
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

QByteArray MaildirListing::name(qint64 index) const
{
    const Entry &entry = m_entries[static_cast<size_t>(index)];
    return m_names.mid(static_cast<int>(entry.nameOffset), entry.nameLength);
}

QByteArray MaildirListing::subfolder(qint64 index) const
{
    return QByteArray(folderNames[m_entries[static_cast<size_t>(index)].folder]);
}

int MaildirListing::openFile(qint64 index) const
{
    const Entry &entry = m_entries[static_cast<size_t>(index)];
    // The copy ends in a NUL byte, which openat() needs and the names inside m_names do not have.
    const QByteArray fileName = name(index);
    return ::openat(m_folders[entry.folder], fileName.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

QByteArray maildirFlags(const QByteArray &fileName)
{
    // The info of a Maildir name: ":2," followed by the flag letters, in ASCII order.
    const int info = fileName.lastIndexOf(":2,");
    return info < 0 ? QByteArray() : fileName.mid(info + 3);
}

} // namespace MailboxInternal
} // namespace Ostrel
