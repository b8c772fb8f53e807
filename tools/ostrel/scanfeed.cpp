/*
 * Turns a list of sources into one stream of items, with a single reader open at a time. Each call
 * of next takes a message from the current reader or moves on to the next source; a source that
 * fails becomes an item with sourceError set, and the stream continues after it. The position in
 * the list, the reader and the two counters carry over between calls.
 */
#include "scanfeed.h"

#include "defectreport.h"
#include "inputfile.h"
#include "localnames.h"

namespace OstrelTool {

QString maildirFileOf(const ScanItem &item)
{
    return QString::fromLatin1(item.message.subfolder()) + QLatin1Char('/')
        + displayName(localNameToString(item.message.fileName()));
}

ScanFeed::ScanFeed(const QStringList &sources, Ostrel::MailboxReader::MboxVariant variant)
    : m_sources(sources)
    , m_variant(variant)
{
}

ScanFeed::~ScanFeed() = default;

bool ScanFeed::next(ScanItem &item)
{
    item = ScanItem();
    for (;;) {
        if (m_reader && m_reader->readNext(item.message)) {
            item.number = ++m_number;
            item.numberInSource = ++m_numberInSource;
            item.source = m_sources.at(m_source);
            item.format = m_reader->format();
            // Computed after the counters have moved, because the fraction may rest on
            // m_numberInSource.
            item.progress = progress();
            return true;
        }
        // An empty file holds no message (an empty mailbox is only empty).
        if (m_reader && m_numberInSource == 0 && m_reader->format() == Ostrel::MailboxReader::SingleMessageFormat) {
            // Without the reset the next call would report the same source again.
            m_reader.reset();
            item.source = m_sources.at(m_source);
            item.sourceError = noMessageError(item.source);
            item.progress = progress();
            return true;
        }
        m_reader.reset();
        if (++m_source >= m_sources.size()) {
            return false;
        }
        m_reader.reset(new Ostrel::MailboxReader);
        m_reader->setMboxVariant(m_variant);
        m_numberInSource = 0;
        QString error;
        if (!openSource(m_sources.at(m_source), *m_reader, error)) {
            // With no reader left, the next call goes on to the following source. Failed sources
            // use up no message number.
            m_reader.reset();
            item.source = m_sources.at(m_source);
            item.sourceError = error;
            item.progress = progress();
            return true;
        }
    }
}

// The sources read, and the part of the one being read, over all sources.
double ScanFeed::progress() const
{
    // Without a reader the current source is finished or failed and counts as whole.
    double part = 1;
    if (m_reader) {
        const qint64 size = m_reader->sourceSize();
        const qint64 count = m_reader->knownCount();
        if (size > 0) {
            part = double(m_reader->position()) / double(size);
        } else if (count > 0) {
            part = double(m_numberInSource) / double(count);
        } else {
            part = 0;
        }
    }
    // Halfway through the second of four sources this is (1 + 0.5) / 4 = 0.375. The lower limit of
    // 1 avoids a division by zero for an empty list.
    return (qMax(0, m_source) + qBound(0.0, part, 1.0)) / qMax(1, m_sources.size());
}

} // namespace OstrelTool
