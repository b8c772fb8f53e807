/*
 * Turns one ScanPart into scan items. readPart() sends a part without an open file to readFiles(),
 * which runs a separate ScanFeed over each file; otherwise a MailboxReader reads the stretch of
 * the mbox. A failure to open the part and a lack of memory become an item with sourceError set,
 * so the caller gets them in the same list as messages. Offsets in a part count from base, while
 * MailboxReader is given offsets in the file.
 */
#include "scanparts.h"

#include "inputfile.h"
#include "scanfeed.h"

#include <cstring>
#include <new>
#include <unistd.h>

namespace OstrelTool {

namespace {

bool endsTheSource(const Ostrel::MailboxMessage &message)
{
    return message.error() == Ostrel::MailboxMessage::ReadError
        || message.error() == Ostrel::MailboxMessage::SourceChanged;
}

ScanItem failedPart(const ScanPart &part, const QString &error)
{
    ScanItem item;
    item.source = part.source;
    item.sourceIndex = part.sourceIndex;
    item.sourceError = QStringLiteral("cannot read %1: %2").arg(describeInput(part.source), error);
    item.progress = scanProgress(part.sourceIndex, part.sourceCount, 1);
    return item;
}

// Each file as a scan of it alone reads it, then placed among the sources.
std::vector<ScanItem> readFiles(const ScanPart &part)
{
    std::vector<ScanItem> items;
    for (int i = 0; i < part.files.size(); ++i) {
        const size_t before = items.size();
        try {
            ScanFeed feed(QStringList{part.files.at(i)}, part.variant);
            ScanItem item;
            ScanPart none;
            while (feed.next(item, none)) {
                // The feed saw one file, so index and progress are mapped to the whole scan: with
                // sourceIndex 5, the third file becomes source 7.
                item.sourceIndex = part.sourceIndex + i;
                item.progress = scanProgress(item.sourceIndex, part.sourceCount, item.progress);
                items.push_back(std::move(item));
            }
        } catch (const std::bad_alloc &) {
            // The reader holds one message at a time; the items of the file did not fit.
            items.resize(before);
            // failedPart() takes the source's name and index from the part, so a copy is pointed
            // at this file; the other files keep their items.
            ScanPart file = part;
            file.source = part.files.at(i);
            file.sourceIndex = part.sourceIndex + i;
            items.push_back(failedPart(file, QStringLiteral("there is not enough memory to read it")));
        }
    }
    return items;
}

} // namespace

SourceFile::SourceFile(int descriptor, bool owned)
    : m_descriptor(descriptor)
    , m_owned(owned)
{
}

SourceFile::~SourceFile()
{
    if (m_owned) {
        ::close(m_descriptor);
    }
}

qint64 nextMessageStart(int descriptor, qint64 base, qint64 from, qint64 size)
{
    if (from <= 0) {
        // The beginning of the source counts as a message start without a search.
        return 0;
    }
    return Ostrel::MailboxReader::nextMessageStart(descriptor, base + from, base + size) - base;
}

std::vector<ScanItem> readPart(const ScanPart &part, bool &endsSource)
{
    endsSource = false;
    if (!part.isMboxPart()) {
        return readFiles(part);
    }
    std::vector<ScanItem> items;
    Ostrel::MailboxReader reader;
    reader.setMboxVariant(part.variant);
    if (!reader.openPart(part.file->descriptor(), part.base + part.offset, part.length)) {
        endsSource = true;
        items.push_back(failedPart(part, reader.errorString()));
        return items;
    }
    if (reader.format() != Ostrel::MailboxReader::MboxFormat) {
        // What began with an envelope line when the part was cut does not now.
        endsSource = true;
        items.push_back(failedPart(part, QStringLiteral("the mailbox changed while it was read (another program "
                                                        "changed it)")));
        return items;
    }
    try {
        ScanItem item;
        while (reader.readNext(item.message)) {
            item.source = part.source;
            item.sourceIndex = part.sourceIndex;
            item.format = Ostrel::MailboxReader::MboxFormat;
            item.partOffset = part.offset;
            // With offset 600, position 200 and sourceSize 1000 this is 0.8; qMax avoids a
            // division by zero.
            const double read = double(part.offset + reader.position()) / double(qMax<qint64>(1, part.sourceSize));
            item.progress = scanProgress(part.sourceIndex, part.sourceCount, read);
            // Overwritten for each message, so the last one read decides.
            endsSource = endsTheSource(item.message);
            items.push_back(std::move(item));
            // A moved-from item must not carry leftovers into the next message.
            item = ScanItem();
        }
    } catch (const std::bad_alloc &) {
        // The reader holds one message at a time; the items of a part did not fit.
        endsSource = true;
        // Messages already read are dropped too; clear() alone would keep the capacity, memory
        // that the failure item may need.
        items.clear();
        items.shrink_to_fit();
        items.push_back(failedPart(part, QStringLiteral("there is not enough memory to read it")));
    }
    return items;
}

} // namespace OstrelTool
