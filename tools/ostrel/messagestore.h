#ifndef OSTREL_TOOL_MESSAGESTORE_H
#define OSTREL_TOOL_MESSAGESTORE_H

#include <QByteArray>
#include <QString>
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

    // Adds the messages of one source ("-" is standard input); false with error when it cannot be read.
    bool addSource(const QString &argument, QString &error);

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

    bool addMaildir(const QString &directory, QString &error);
    void addLoadedSource(std::unique_ptr<Source> source);

    std::vector<std::unique_ptr<Source>> m_sources;
    QVector<Entry> m_entries;
};

} // namespace OstrelTool

#endif
