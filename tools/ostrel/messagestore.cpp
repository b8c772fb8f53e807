/*
 * Turns command line arguments into one flat list of messages and hands out the bytes of a message
 * by its index. addSources() reads every argument into its own SourceReading, partly in parallel,
 * then merges the readings on the calling thread in argument order, so indexes do not depend on
 * which thread finished first. An entry either points into a Source that the store keeps, or holds
 * a path that messageBytes() opens anew at each call. messageBytes() changes nothing in the store,
 * but addSources() must have returned before it is called from other threads.
 */
#include "messagestore.h"

#include "inputfile.h"
#include "mboxformat.h"
#include "parallelfor.h"

#include <ostrel/util.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace OstrelTool {

// The bytes lie in the mapping or, when mapped is null, in buffer. The QFile is kept along with
// them because destroying it would remove the mapping that the entries' offsets refer to.
struct MessageStore::Source {
    QFile file;
    const uchar *mapped = nullptr;
    qint64 mappedSize = 0;
    QByteArray buffer; // used when the file cannot be mapped (standard input, pipes)

    const char *data() const { return mapped ? reinterpret_cast<const char *>(mapped) : buffer.constData(); }
    qint64 size() const { return mapped ? mappedSize : buffer.size(); }
};

namespace {

// The first message of a file that begins with an mbox "From " line, else the bytes themselves.
QByteArray withoutEnvelope(const QByteArray &bytes)
{
    if (!startsWithMboxSeparator(bytes.constData(), bytes.size())) {
        return bytes;
    }
    // value(0) gives an empty range when the split finds no message, where at(0) would be out of
    // bounds.
    const MboxRange first = splitMbox(bytes.constData(), bytes.size()).value(0);
    return unquoteMboxMessage(bytes.constData() + first.offset, first.length);
}

bool startsWithEnvelope(QFile &file)
{
    // Peeking leaves the read position at the start, so a later readAll() still returns the "From
    // " line that the split needs.
    const QByteArray start = file.peek(5);
    return startsWithMboxSeparator(start.constData(), start.size());
}

QStringList maildirFiles(const QString &directory)
{
    QStringList files;
    // cur is listed first, and the stable sort below keeps that order for equal file names. A
    // missing folder just adds no names.
    for (const char *sub : {"cur", "new"}) {
        const QDir dir(QDir(directory).filePath(QLatin1String(sub)));
        const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            files << dir.filePath(name);
        }
    }
    // Maildir names begin with the delivery time: by name is by arrival.
    std::stable_sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        // Compares file names alone: with whole paths, everything in cur would come before
        // everything in new.
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });
    return files;
}

bool isMaildir(const QString &directory)
{
    const QDir dir(directory);
    return QFileInfo(dir.filePath(QStringLiteral("cur"))).isDir()
        || QFileInfo(dir.filePath(QStringLiteral("new"))).isDir();
}

} // namespace

MessageStore::MessageStore() = default;

MessageStore::~MessageStore() = default;

int MessageStore::count() const
{
    return m_entries.size();
}

// The entries get source 0 as a placeholder, since the place of this source in m_sources is known
// only when addReading() runs.
MessageStore::SourceReading MessageStore::readLoadedSource(std::unique_ptr<Source> source)
{
    SourceReading reading;
    const char *data = source->data();
    const qint64 size = source->size();
    if (startsWithMboxSeparator(data, size)) {
        for (const MboxRange &range : splitMbox(data, size)) {
            reading.entries.append(Entry{0, range.offset, range.length, QString()});
        }
    } else {
        // An offset of -1 marks data that is not an mbox: messageBytes() then takes it whole and
        // leaves lines such as ">From " as they are.
        reading.entries.append(Entry{0, -1, size, QString()});
    }
    reading.source = std::move(source);
    reading.ok = true;
    return reading;
}

MessageStore::SourceReading MessageStore::readMaildir(const QString &directory)
{
    SourceReading reading;
    if (!isMaildir(directory)) {
        reading.error
            = QStringLiteral("%1 is not a Maildir folder (it has neither cur nor new)").arg(describeInput(directory));
        return reading;
    }
    for (const QString &file : maildirFiles(directory)) {
        // The files are listed but not opened, so one that cannot be read shows up as an error of
        // messageBytes(), not of addSources().
        reading.entries.append(Entry{-1, 0, 0, file});
    }
    reading.ok = true;
    return reading;
}

MessageStore::SourceReading MessageStore::readSource(const QString &argument)
{
    if (argument == QLatin1String("-")) {
        std::unique_ptr<Source> source(new Source);
        SourceReading failure;
        if (!readWholeFile(argument, source->buffer, failure.error)) {
            return failure;
        }
        return readLoadedSource(std::move(source));
    }
    std::unique_ptr<Source> source(new Source);
    source->file.setFileName(argument);
    if (!source->file.open(QIODevice::ReadOnly)) {
        // Opening refuses a directory: looking for one only then saves a stat for every file.
        if (QFileInfo(argument).isDir()) {
            return readMaildir(argument);
        }
        SourceReading failure;
        failure.error = openErrorMessage(argument, source->file);
        return failure;
    }
    // Only the path is kept and the file is closed on return, so a long list of single files does
    // not hold a descriptor for each.
    if (!startsWithEnvelope(source->file)) {
        SourceReading single;
        single.entries.append(Entry{-1, 0, 0, argument});
        single.ok = true;
        return single;
    }
    source->mappedSize = source->file.size();
    // A size of 0, as a pipe reports, skips the mapping, and a mapping that fails gives null too;
    // both fall back to reading the data into buffer.
    source->mapped = source->mappedSize > 0 ? source->file.map(0, source->mappedSize) : nullptr;
    if (!source->mapped) {
        source->buffer = source->file.readAll();
    }
    return readLoadedSource(std::move(source));
}

void MessageStore::addReading(SourceReading &reading)
{
    // The index that this source will have, taken before it is pushed. With two sources already
    // stored, entries with source 0 become 2, while entries with -1 keep it because they are found
    // by path.
    const int index = static_cast<int>(m_sources.size());
    for (Entry entry : qAsConst(reading.entries)) {
        if (entry.source >= 0) {
            entry.source = index;
        }
        m_entries.append(entry);
    }
    if (reading.source) {
        m_sources.push_back(std::move(reading.source));
    }
}

bool MessageStore::addSources(const QStringList &arguments, int jobs, QStringList &errors)
{
    const QLatin1String standardInput("-");
    // Sized before any thread starts: each call writes only the slot of its own argument, so no
    // lock is needed.
    std::vector<SourceReading> readings(static_cast<size_t>(arguments.size()));
    // Standard input is read on this thread, in order: a second "-" finds it at its end.
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == standardInput) {
            readings[static_cast<size_t>(i)] = readSource(arguments.at(i));
        }
    }
    forEachIndexInParallel(arguments.size(), jobs, [&](int i) {
        if (arguments.at(i) != standardInput) {
            readings[static_cast<size_t>(i)] = readSource(arguments.at(i));
        }
    });
    bool allRead = true;
    // A source that failed does not stop the others: their messages are added and only the return
    // value and errors tell of it.
    for (SourceReading &reading : readings) {
        if (reading.ok) {
            addReading(reading);
        } else {
            errors << reading.error;
            allRead = false;
        }
    }
    return allRead;
}

// index must lie between 0 and count() - 1; it is not checked here.
bool MessageStore::messageBytes(int index, QByteArray &bytes, QString &error) const
{
    const Entry &entry = m_entries.at(index);
    if (entry.source < 0) {
        QByteArray whole;
        if (!readWholeFile(entry.path, whole, error)) {
            return false;
        }
        // Maildir files were listed without a look at their content, so a leading "From " line is
        // dealt with only here.
        bytes = Ostrel::CRLFtoLF(withoutEnvelope(whole));
        return true;
    }
    const Source &source = *m_sources.at(static_cast<size_t>(entry.source));
    if (entry.offset < 0) {
        bytes = Ostrel::CRLFtoLF(QByteArray(source.data(), static_cast<int>(entry.length)));
    } else {
        bytes = Ostrel::CRLFtoLF(unquoteMboxMessage(source.data() + entry.offset, entry.length));
    }
    return true;
}

} // namespace OstrelTool
