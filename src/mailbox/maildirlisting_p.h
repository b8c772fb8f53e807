#ifndef OSTREL_MAILDIRLISTING_P_H
#define OSTREL_MAILDIRLISTING_P_H

#include <QByteArray>

#include <vector>

namespace Ostrel {
namespace MailboxInternal {

/**
 * The message files of a Maildir folder: the regular files of its cur and
 * new folders whose names do not begin with ".", in the order of their
 * names (Maildir names begin with the time of delivery, so this is the
 * order of arrival), a file of cur before a file of new of the same name.
 * Names are kept as the bytes the file system gives, whatever their
 * encoding, all in one buffer.
 */
class MaildirListing
{
public:
    MaildirListing() = default;
    ~MaildirListing();
    MaildirListing(const MaildirListing &) = delete;
    MaildirListing &operator=(const MaildirListing &) = delete;

    enum Result { Listed, NoFolders, Failed };
    // Lists the folder open as directory (not taken over); errno is set after Failed.
    Result list(int directory);

    qint64 count() const { return static_cast<qint64>(m_entries.size()); }
    QByteArray name(qint64 index) const;
    // "cur" or "new"
    QByteArray subfolder(qint64 index) const;
    // Opens the file for reading; -1 with errno set when that fails.
    int openFile(qint64 index) const;

private:
    struct Entry {
        int folder; // 0: cur, 1: new
        qint64 nameOffset;
        int nameLength;
    };
    bool listFolder(int folder);

    int m_folders[2] = {-1, -1};
    QByteArray m_names;
    std::vector<Entry> m_entries;
};

// The flags of a Maildir file name: the letters after ":2,", empty when there are none.
QByteArray maildirFlags(const QByteArray &fileName);

} // namespace MailboxInternal
} // namespace Ostrel

#endif
