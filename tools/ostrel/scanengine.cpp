#include "scanengine.h"

#include "inputfile.h"
#include "messagestore.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace OstrelTool {

namespace {

QString authorOf(const QVector<Ostrel::Types::Mailbox> &mailboxes)
{
    if (mailboxes.isEmpty()) {
        return QString();
    }
    const Ostrel::Types::Mailbox &first = mailboxes.first();
    return first.hasName() ? first.name() : QString::fromLatin1(first.address());
}

QString senderOf(Ostrel::Message *message)
{
    if (const Ostrel::Headers::From *from = message->from(false)) {
        const QString author = authorOf(from->mailboxes());
        if (!author.isEmpty()) {
            return author;
        }
    }
    if (const Ostrel::Headers::Sender *sender = message->sender(false)) {
        return authorOf(sender->mailboxes());
    }
    return QString();
}

ScanRecord recordFor(const MessageStore &store, int index)
{
    QByteArray bytes;
    QString error;
    if (!store.messageBytes(index, bytes, error)) {
        ScanRecord record;
        record.readable = false;
        record.error = error;
        return record;
    }
    return scanMessage(bytes);
}

ScanRecord recordWithLine(const MessageStore &store, int index, const ScanLineMaker &lineOf)
{
    ScanRecord record = recordFor(store, index);
    record.line = lineOf(index, record);
    return record;
}

// Records filled by the workers, handed out in order by the calling thread.
class OrderedResults
{
public:
    explicit OrderedResults(int count)
        : m_records(static_cast<size_t>(count))
        , m_done(static_cast<size_t>(count), false)
    {
    }

    void put(int index, ScanRecord record)
    {
        bool wakeTaker = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_records[static_cast<size_t>(index)] = std::move(record);
            m_done[static_cast<size_t>(index)] = true;
            wakeTaker = m_awaitedEnd > 0 && isDone(m_awaitedBegin, m_awaitedEnd);
        }
        if (wakeTaker) {
            m_changed.notify_one();
        }
    }

    // When the record is not done yet, waits until the next few are done as well, so that
    // the calling thread wakes once for a run of records instead of once for every record.
    ScanRecord take(int index)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done[static_cast<size_t>(index)]) {
            m_awaitedBegin = index;
            m_awaitedEnd = qMin(index + takeRun, static_cast<int>(m_done.size()));
            m_changed.wait(lock, [&] { return isDone(m_awaitedBegin, m_awaitedEnd); });
            m_awaitedEnd = 0;
        }
        m_taken = index + 1;
        if (m_waitingForRoom > 0) {
            m_room.notify_all();
        }
        return std::move(m_records[static_cast<size_t>(index)]);
    }

    // Holds back a worker that is far ahead of the output, so that a slow reader of the output
    // does not make the records of a whole mailbox pile up in memory.
    void waitForRoom(int index)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waitingForRoom;
        m_room.wait(lock, [&] { return index < m_taken + aheadLimit; });
        --m_waitingForRoom;
    }

private:
    static const int aheadLimit = 4096;
    static const int takeRun = 16;

    bool isDone(int begin, int end) const
    {
        for (int i = begin; i < end; ++i) {
            if (!m_done[static_cast<size_t>(i)]) {
                return false;
            }
        }
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_room;
    int m_taken = 0;
    int m_waitingForRoom = 0;
    int m_awaitedBegin = 0;
    int m_awaitedEnd = 0; // 0: the calling thread is not waiting
    std::vector<ScanRecord> m_records;
    std::vector<bool> m_done;
};

} // namespace

ScanRecord scanMessage(const QByteArray &bytes)
{
    const std::unique_ptr<Ostrel::Message> message = parseMessage(bytes);
    ScanRecord record;
    if (const Ostrel::Headers::Date *date = message->date(false)) {
        if (!date->isEmpty()) {
            record.date = date->dateTime();
        }
    }
    record.sender = senderOf(message.get());
    if (const Ostrel::Headers::Subject *subject = message->subject(false)) {
        record.subject = subject->asUnicodeString();
    }
    record.hasAttachment = Ostrel::hasAttachment(message.get());
    return record;
}

void scanMessages(const MessageStore &store, int jobs, const ScanLineMakerFactory &newLineMaker,
                  const std::function<void(int, const ScanRecord &)> &sink)
{
    const int count = store.count();
    if (jobs <= 1 || count <= 1) {
        const ScanLineMaker lineOf = newLineMaker();
        for (int i = 0; i < count; ++i) {
            sink(i, recordWithLine(store, i, lineOf));
        }
        return;
    }
    OrderedResults results(count);
    std::atomic<int> next(0);
    std::vector<std::thread> workers;
    const int threads = qMin(jobs, count);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, lineOf = newLineMaker()] {
            for (int i = next++; i < count; i = next++) {
                results.waitForRoom(i);
                results.put(i, recordWithLine(store, i, lineOf));
            }
        });
    }
    for (int i = 0; i < count; ++i) {
        sink(i, results.take(i));
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
}

} // namespace OstrelTool
