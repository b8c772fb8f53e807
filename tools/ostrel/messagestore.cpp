#include "messagestore.h"

#include "inputfile.h"
#include "mboxformat.h"

#include <ostrel/util.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace OstrelTool {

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
    const MboxRange first = splitMbox(bytes.constData(), bytes.size()).value(0);
    return unquoteMboxMessage(bytes.constData() + first.offset, first.length);
}

bool startsWithEnvelope(QFile &file)
{
    const QByteArray start = file.peek(5);
    return startsWithMboxSeparator(start.constData(), start.size());
}

QStringList maildirFiles(const QString &directory)
{
    QStringList files;
    for (const char *sub : {"cur", "new"}) {
        const QDir dir(QDir(directory).filePath(QLatin1String(sub)));
        const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            files << dir.filePath(name);
        }
    }
    // Maildir names begin with the delivery time: by name is by arrival.
    std::stable_sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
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

void MessageStore::addLoadedSource(std::unique_ptr<Source> source)
{
    const int index = static_cast<int>(m_sources.size());
    const char *data = source->data();
    const qint64 size = source->size();
    if (startsWithMboxSeparator(data, size)) {
        for (const MboxRange &range : splitMbox(data, size)) {
            m_entries.append(Entry{index, range.offset, range.length, QString()});
        }
    } else {
        m_entries.append(Entry{index, -1, size, QString()});
    }
    m_sources.push_back(std::move(source));
}

bool MessageStore::addMaildir(const QString &directory, QString &error)
{
    if (!isMaildir(directory)) {
        error = QStringLiteral("%1 is not a Maildir folder (it has neither cur nor new)").arg(describeInput(directory));
        return false;
    }
    for (const QString &file : maildirFiles(directory)) {
        m_entries.append(Entry{-1, 0, 0, file});
    }
    return true;
}

bool MessageStore::addSource(const QString &argument, QString &error)
{
    if (argument == QLatin1String("-")) {
        std::unique_ptr<Source> source(new Source);
        if (!readWholeFile(argument, source->buffer, error)) {
            return false;
        }
        addLoadedSource(std::move(source));
        return true;
    }
    if (QFileInfo(argument).isDir()) {
        return addMaildir(argument, error);
    }
    std::unique_ptr<Source> source(new Source);
    source->file.setFileName(argument);
    if (!source->file.open(QIODevice::ReadOnly)) {
        error = openErrorMessage(argument, source->file);
        return false;
    }
    if (!startsWithEnvelope(source->file)) {
        m_entries.append(Entry{-1, 0, 0, argument});
        return true;
    }
    source->mappedSize = source->file.size();
    source->mapped = source->mappedSize > 0 ? source->file.map(0, source->mappedSize) : nullptr;
    if (!source->mapped) {
        source->buffer = source->file.readAll();
    }
    addLoadedSource(std::move(source));
    return true;
}

bool MessageStore::messageBytes(int index, QByteArray &bytes, QString &error) const
{
    const Entry &entry = m_entries.at(index);
    if (entry.source < 0) {
        QByteArray whole;
        if (!readWholeFile(entry.path, whole, error)) {
            return false;
        }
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
