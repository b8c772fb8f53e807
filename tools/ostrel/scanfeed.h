#ifndef OSTREL_TOOL_SCANFEED_H
#define OSTREL_TOOL_SCANFEED_H

#include <ostrel/mailbox.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace OstrelTool {

// One message of a scan as it was read, or a source that could not be opened.
struct ScanItem {
    qint64 number = 0; // from 1, across every source; 0 for a source that failed
    qint64 numberInSource = 0; // from 1; what -m takes
    QString source; // the argument as given
    Ostrel::MailboxReader::Format format = Ostrel::MailboxReader::NoFormat;
    Ostrel::MailboxMessage message;
    QString sourceError; // why the source could not be opened
    double progress = 0; // the part of the scan read with it, from 0 to 1
};

// The file of a Maildir message for output, "cur/NAME", bytes that are not UTF-8 as "\xNN".
QString maildirFileOf(const ScanItem &item);

/**
 * The messages of the sources named on a command line, one at a time, in
 * their order: every source is opened once, when its turn comes, and read
 * a message at a time, so that the memory it takes does not grow with the
 * sources (standard input, FIFOs and process substitutions alike).
 */
class ScanFeed
{
public:
    ScanFeed(const QStringList &sources, Ostrel::MailboxReader::MboxVariant variant);
    ~ScanFeed();
    ScanFeed(const ScanFeed &) = delete;
    ScanFeed &operator=(const ScanFeed &) = delete;

    // The next message, or a source that failed; false after the last.
    bool next(ScanItem &item);

private:
    double progress() const;

    QStringList m_sources;
    Ostrel::MailboxReader::MboxVariant m_variant;
    int m_source = -1; // the source being read
    std::unique_ptr<Ostrel::MailboxReader> m_reader;
    qint64 m_number = 0;
    qint64 m_numberInSource = 0;
};

} // namespace OstrelTool

#endif
