#ifndef OSTREL_TOOL_SCANFEED_H
#define OSTREL_TOOL_SCANFEED_H

#include "scanparts.h"

#include <ostrel/mailbox.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace OstrelTool {

// One message of a scan as it was read, or a source that could not be opened.
struct ScanItem {
    qint64 number = 0; // from 1, across every source; 0 for a source that failed (see ScanNumbering)
    qint64 numberInSource = 0; // from 1; what -m takes
    QString source; // the argument as given
    int sourceIndex = 0; // of the source among the arguments
    Ostrel::MailboxReader::Format format = Ostrel::MailboxReader::NoFormat;
    Ostrel::MailboxMessage message;
    qint64 partOffset = 0; // where the part of the mbox that the message was read from begins (ScanPart)
    QString sourceError; // why the source could not be opened
    double progress = 0; // the part of the scan read with it, from 0 to 1
};

// The file of a Maildir message for output, "cur/NAME", bytes that are not UTF-8 as "\xNN".
QString maildirFileOf(const ScanItem &item);
// Where the message begins in its mbox, in bytes.
qint64 offsetInSource(const ScanItem &item);

// The part of a scan read: the sources before this one and the part read of it, from 0 to 1.
double scanProgress(int sourceIndex, int sourceCount, double partOfSource);

/**
 * Numbers the messages of a scan across its sources, in the order it is
 * given them; a source that failed takes no number.
 */
class ScanNumbering
{
public:
    void number(ScanItem &item);

private:
    qint64 m_count = 0;
    int m_source = -1;
    qint64 m_countInSource = 0;
};

/**
 * The messages of the sources named on a command line, one at a time, in
 * their order: every source is opened once, when its turn comes, and read
 * a message at a time, so that the memory it takes does not grow with the
 * sources (standard input, FIFOs and process substitutions alike).
 *
 * With a part size, an mbox file of at least two parts (Mboxrd or Mboxo, a
 * regular file, standard input too) is not read here but cut into parts of
 * about that size, each cut where a message begins, which the threads of a
 * scan read at once (ScanPart); and regular files smaller than two parts go in
 * groups to the threads, which open and read them whole.
 */
class ScanFeed
{
public:
    ScanFeed(const QStringList &sources, Ostrel::MailboxReader::MboxVariant variant, qint64 partSize = 0);
    ~ScanFeed();
    ScanFeed(const ScanFeed &) = delete;
    ScanFeed &operator=(const ScanFeed &) = delete;

    // The next message, a source that failed, or a part to read (part not empty); false after the last.
    bool next(ScanItem &item, ScanPart &part);

private:
    bool openNext(ScanItem &item);
    bool openForParts(const QString &name, QString &error);
    bool nextPart(ScanPart &part);
    qint64 smallFileSize(int source) const;
    void collectSmallFiles(ScanPart &part, qint64 size);
    void failedSource(ScanItem &item, const QString &error);
    double progress() const;

    QStringList m_sources;
    Ostrel::MailboxReader::MboxVariant m_variant;
    qint64 m_partSize;
    int m_source = -1; // the source being read
    std::unique_ptr<Ostrel::MailboxReader> m_reader;
    qint64 m_numberInSource = 0;
    // The source cut into parts, or the file the reader reads
    std::shared_ptr<const SourceFile> m_file;
    bool m_inParts = false;
    qint64 m_base = 0;
    qint64 m_size = 0;
    qint64 m_cut = 0; // where the next part begins
};

} // namespace OstrelTool

#endif
