#include "scanfeed.h"

#include "defectreport.h"
#include "inputfile.h"
#include "localnames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OstrelTool {

QString maildirFileOf(const ScanItem &item)
{
    return QString::fromLatin1(item.message.subfolder()) + QLatin1Char('/')
        + displayName(localNameToString(item.message.fileName()));
}

qint64 offsetInSource(const ScanItem &item)
{
    return item.partOffset + item.message.offset();
}

double scanProgress(int sourceIndex, int sourceCount, double partOfSource)
{
    return (qMax(0, sourceIndex) + qBound(0.0, partOfSource, 1.0)) / qMax(1, sourceCount);
}

void ScanNumbering::number(ScanItem &item)
{
    if (!item.sourceError.isEmpty()) {
        return;
    }
    if (item.sourceIndex != m_source) {
        m_source = item.sourceIndex;
        m_countInSource = 0;
    }
    item.number = ++m_count;
    item.numberInSource = ++m_countInSource;
}

ScanFeed::ScanFeed(const QStringList &sources, Ostrel::MailboxReader::MboxVariant variant, qint64 partSize)
    : m_sources(sources)
    , m_variant(variant)
    , m_partSize(partSize)
{
}

ScanFeed::~ScanFeed() = default;

bool ScanFeed::next(ScanItem &item, ScanPart &part)
{
    item = ScanItem();
    part = ScanPart();
    for (;;) {
        if (m_inParts) {
            if (nextPart(part)) {
                return true;
            }
            // Standard input is left where reading it at once leaves it: after the mbox.
            ::lseek(m_file->descriptor(), m_base + m_size, SEEK_SET);
            m_inParts = false;
        }
        if (m_reader && m_reader->readNext(item.message)) {
            ++m_numberInSource;
            item.source = m_sources.at(m_source);
            item.sourceIndex = m_source;
            item.format = m_reader->format();
            item.progress = progress();
            return true;
        }
        // An empty file holds no message (an empty mailbox is only empty).
        if (m_reader && m_numberInSource == 0 && m_reader->format() == Ostrel::MailboxReader::SingleMessageFormat) {
            m_reader.reset();
            failedSource(item, noMessageError(m_sources.at(m_source)));
            return true;
        }
        m_reader.reset();
        m_file.reset();
        if (++m_source >= m_sources.size()) {
            return false;
        }
        const qint64 small = smallFileSize(m_source);
        if (small >= 0) {
            collectSmallFiles(part, small);
            return true;
        }
        if (openNext(item)) {
            return true;
        }
    }
}

// Opens the next source; true when it cannot be, with item saying why.
bool ScanFeed::openNext(ScanItem &item)
{
    const QString &name = m_sources.at(m_source);
    m_reader.reset(new Ostrel::MailboxReader);
    m_reader->setMboxVariant(m_variant);
    m_numberInSource = 0;
    QString error;
    // A Content-Length may reach across a "From " line: mboxcl2 is read in one go.
    const bool parts = m_partSize > 0 && m_variant != Ostrel::MailboxReader::Mboxcl2;
    if (parts ? openForParts(name, error) : openSource(name, *m_reader, error)) {
        return false;
    }
    m_reader.reset();
    failedSource(item, error);
    return true;
}

// Opens the source on a descriptor of its own, which its parts share; a
// source that is no mbox file of two parts or more is read by the reader.
bool ScanFeed::openForParts(const QString &name, QString &error)
{
    const bool standardInput = name == QLatin1String("-");
    const int descriptor
        = standardInput ? STDIN_FILENO : ::open(localNameOf(name).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return openSource(name, *m_reader, error); // which says why as it always does
    }
    m_file = std::make_shared<const SourceFile>(descriptor, !standardInput);
    if (!m_reader->open(descriptor)) {
        error = openError(name, *m_reader);
        return false;
    }
    // The size was taken under the mbox's lock: it ends with a whole message.
    const qint64 size = m_reader->sourceSize();
    if (m_reader->format() != Ostrel::MailboxReader::MboxFormat || size < 2 * m_partSize) {
        return true;
    }
    const off_t here = ::lseek(descriptor, 0, SEEK_CUR);
    m_base = here > 0 ? here : 0;
    m_size = size;
    m_cut = 0;
    m_inParts = true;
    m_reader.reset();
    return true;
}

bool ScanFeed::nextPart(ScanPart &part)
{
    if (m_cut >= m_size) {
        return false;
    }
    part.file = m_file;
    part.source = m_sources.at(m_source);
    part.sourceIndex = m_source;
    part.sourceCount = m_sources.size();
    part.variant = m_variant;
    part.base = m_base;
    part.offset = m_cut;
    part.sourceSize = m_size;
    m_cut = nextMessageStart(m_file->descriptor(), m_base, m_cut + m_partSize, m_size);
    part.length = m_cut - part.offset;
    return true;
}

// The size of a regular file smaller than two parts, which a thread that
// takes it reads whole; -1 for other sources (standard input, read here).
qint64 ScanFeed::smallFileSize(int source) const
{
    const QString &name = m_sources.at(source);
    struct stat status = {};
    const bool small = m_partSize > 0 && name != QLatin1String("-")
        && ::stat(localNameOf(name).constData(), &status) == 0 && S_ISREG(status.st_mode)
        && status.st_size < 2 * m_partSize;
    return small ? qint64(status.st_size) : -1;
}

// The small files from this source on, as many as make a part.
void ScanFeed::collectSmallFiles(ScanPart &part, qint64 size)
{
    const int filesPerPart = 64;
    part.sourceIndex = m_source;
    part.sourceCount = m_sources.size();
    part.variant = m_variant;
    part.files << m_sources.at(m_source);
    qint64 bytes = size;
    while (part.files.size() < filesPerPart && bytes < m_partSize && m_source + 1 < m_sources.size()) {
        const qint64 next = smallFileSize(m_source + 1);
        if (next < 0) {
            break;
        }
        part.files << m_sources.at(++m_source);
        bytes += next;
    }
}

void ScanFeed::failedSource(ScanItem &item, const QString &error)
{
    item.source = m_sources.at(m_source);
    item.sourceIndex = m_source;
    item.sourceError = error;
    item.progress = progress();
}

// The sources read, and the part of the one being read, over all sources.
double ScanFeed::progress() const
{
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
    return scanProgress(m_source, m_sources.size(), part);
}

} // namespace OstrelTool
