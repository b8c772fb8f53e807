#ifndef OSTREL_TOOL_SCANPARTS_H
#define OSTREL_TOOL_SCANPARTS_H

#include <ostrel/mailbox.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace OstrelTool {

struct ScanItem;

// The descriptor of a file that a scan reads in parts; closed with the last part unless it is standard input's.
class SourceFile
{
public:
    SourceFile(int descriptor, bool owned);
    ~SourceFile();
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    int descriptor() const { return m_descriptor; }

private:
    const int m_descriptor;
    const bool m_owned;
};

/**
 * What the thread which takes it reads itself: a part of an mbox file
 * (MailboxReader::openPart()), a few messages cut where a message begins;
 * or a few small files, each a source of its own, read whole.
 */
struct ScanPart {
    std::shared_ptr<const SourceFile> file; // of the mbox; none: no part of one
    QStringList files; // the arguments that name the files, from sourceIndex on
    QString source; // the argument as given
    int sourceIndex = 0;
    int sourceCount = 1;
    Ostrel::MailboxReader::MboxVariant variant = Ostrel::MailboxReader::Mboxrd;
    qint64 base = 0; // the file offset where the source begins (standard input need not stand at 0)
    qint64 offset = 0; // where the part begins, from base
    qint64 length = 0;
    qint64 sourceSize = 0; // from base

    bool isMboxPart() const { return file != nullptr; }
    bool isEmpty() const { return !file && files.isEmpty(); }
};

/**
 * Returns where the first message of the mbox at or after from begins,
 * counted from base, as MailboxReader::nextMessageStart() finds it (an
 * envelope line after an empty line). Returns size when there is none
 * before it, or when the file cannot be read there (the part that reaches
 * to size then meets the failure).
 */
qint64 nextMessageStart(int descriptor, qint64 base, qint64 from, qint64 size);

/**
 * Reads the messages of the part as the items of a scan, their numbers
 * left to be given; of files, what reading each file at its turn gives.
 * endsSource is set when reading a part of an mbox failed (the file was
 * cut short or changed meanwhile): as when a source is read at once, the
 * failed message is the last one of the source.
 */
std::vector<ScanItem> readPart(const ScanPart &part, bool &endsSource);

} // namespace OstrelTool

#endif
