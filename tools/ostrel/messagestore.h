#ifndef OSTREL_TOOL_MESSAGESTORE_H
#define OSTREL_TOOL_MESSAGESTORE_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

namespace OstrelTool {

/**
 * The messages of the sources named on a command line, in their order: the
 * messages of mbox files (mboxrd), the files of Maildir folders (cur and
 * new together, by file name) and single message files. mbox files are
 * mapped into memory, not read; each message is read when it is asked for.
 */
class MessageStore
{
public:
    MessageStore();
    ~MessageStore();
    MessageStore(const MessageStore &) = delete;
    MessageStore &operator=(const MessageStore &) = delete;

    /**
     * Adds the messages of every source ("-" is standard input) in their order, the sources opened
     * and looked into on up to jobs threads. False when a source cannot be
     * read; errors then says why, one message a source, in their order.
     */
    bool addSources(const QStringList &arguments, int jobs, QStringList &errors);

    int count() const;

    // The bytes of one message with LF line ends. Safe to call from several threads at once.
    bool messageBytes(int index, QByteArray &bytes, QString &error) const;

private:
    struct Source;
    struct Entry {
        int source = -1; // index into m_sources, or -1 for a file read on demand
        qint64 offset = 0;
        qint64 length = 0;
        QString path; // the file of a single message
    };
    // What one source holds, found out without touching the store.
    struct SourceReading {
        bool ok = false;
        QString error;
        std::unique_ptr<Source> source; // the data that entries with a source of 0 lie in, if any
        QVector<Entry> entries;
    };

    static SourceReading readSource(const QString &argument);
    static SourceReading readLoadedSource(std::unique_ptr<Source> source);
    static SourceReading readMaildir(const QString &directory);
    void addReading(SourceReading &reading);

    std::vector<std::unique_ptr<Source>> m_sources;
    QVector<Entry> m_entries;
};

} // namespace OstrelTool

#endif
