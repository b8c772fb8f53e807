#include "scanengine.h"

#include "scanfeed.h"
#include "scanformatter.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace OstrelTool {

namespace {

// Items travel in batches, so that threads wake once for many small messages.
const int itemsPerBatch = 64;
const qint64 bytesPerBatch = 512 * 1024;
// Batches read ahead of the formatting threads: a few per thread, and no
// more bytes than this unless a single message is larger.
const int batchesAheadPerThread = 2;
const qint64 bytesAhead = 16 * 1024 * 1024;
// Batches of outputs done and kept until all before them are done, at least.
const qint64 outputsAhead = 64;

// Messages read by the feed, or a part that the thread taking it reads (ScanPart).
struct Batch {
    qint64 sequence = 0;
    qint64 bytes = 0;
    std::vector<ScanItem> items;
    ScanPart part;

    bool isPart() const { return !part.isEmpty(); }
};

// The batches read and not yet taken by a formatting thread, and the
// batches done with, which go back to the reading thread to be freed: the
// C library's allocator frees a block on the thread that did not allocate
// it only under the lock of the allocating thread's arena, which that
// thread then waits for while it reads (reading 1 GiB beside four threads
// that parse took 0.6 s with the messages freed there, 0.46 s with them
// handed back, measured here).
class BatchQueue
{
public:
    explicit BatchQueue(int capacity)
        : m_capacity(capacity)
    {
    }

    // Waits while the queue is full; frees the batches handed back.
    void push(Batch item)
    {
        const qint64 cost = item.bytes;
        std::vector<Batch> spent;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_room.wait(lock, [&] {
                return m_items.empty() || (int(m_items.size()) < m_capacity && m_bytes + cost <= bytesAhead);
            });
            m_bytes += cost;
            m_items.push_back(std::move(item));
            m_filled.notify_one();
            spent.swap(m_spent);
        }
    }

    // Hands back the batch done with, if any, and waits for the next;
    // false when the queue is closed and empty.
    bool pop(Batch &item)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!item.items.empty()) {
            m_spent.push_back(std::move(item));
            item = Batch();
        }
        m_filled.wait(lock, [&] { return !m_items.empty() || m_closed; });
        if (m_items.empty()) {
            return false;
        }
        item = std::move(m_items.front());
        m_items.pop_front();
        m_bytes -= item.bytes;
        m_room.notify_one();
        return true;
    }

    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_filled.notify_all();
    }

private:
    const int m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::condition_variable m_room;
    std::deque<Batch> m_items;
    qint64 m_bytes = 0;
    bool m_closed = false;
    std::vector<Batch> m_spent; // until the next push()
};

// Numbers the messages of the batches in the order of the batches,
// whichever thread has each: how many messages a part holds is known only
// once its thread has read it. A part of a source that an earlier part
// ended (reading it failed) is dropped, as reading the source at once
// stops at the failure.
class OrderedNumbering
{
public:
    // Each thread waits on the turn of its batch alone, so that a batch
    // done wakes the thread that waits for it, not every thread.
    explicit OrderedNumbering(int jobs)
        : m_turns(static_cast<size_t>(jobs) * (batchesAheadPerThread + 1) + 1)
    {
    }

    // Waits for the batches before this one; false when it is dropped.
    bool number(Batch &batch, bool endsSource)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        turnOf(batch.sequence).wait(lock, [&] { return m_next == batch.sequence; });
        const bool dropped = batch.part.isMboxPart() && batch.part.sourceIndex == m_endedSource;
        if (!dropped) {
            for (ScanItem &item : batch.items) {
                m_numbering.number(item);
            }
            if (endsSource) {
                m_endedSource = batch.part.sourceIndex;
            }
        }
        ++m_next;
        turnOf(m_next).notify_all();
        return !dropped;
    }

private:
    std::condition_variable &turnOf(qint64 sequence) { return m_turns[static_cast<size_t>(sequence) % m_turns.size()]; }

    std::mutex m_mutex;
    std::vector<std::condition_variable> m_turns;
    qint64 m_next = 0;
    ScanNumbering m_numbering;
    int m_endedSource = -1;
};

using Outputs = std::vector<ScanOutput>;

// Outputs in the order of their items: the thread that completes the first
// batch not yet handed out hands it to the sink, and the done ones after it.
class OrderedOutputs
{
public:
    // Room for the outputs of every batch that can be read and not yet handed out.
    OrderedOutputs(const ScanSink &sink, int jobs)
        : m_sink(sink)
        , m_capacity(qMax<qint64>(outputsAhead, qint64(jobs) * (batchesAheadPerThread + 1) + 1))
        , m_outputs(static_cast<size_t>(m_capacity))
        , m_done(static_cast<size_t>(m_capacity), false)
    {
    }

    void put(qint64 sequence, Outputs output)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [&] { return sequence < m_next + m_capacity; });
        const size_t slot = static_cast<size_t>(sequence % m_capacity);
        m_outputs[slot] = std::move(output);
        m_done[slot] = true;
        bool handedOut = false;
        while (m_done[static_cast<size_t>(m_next % m_capacity)]) {
            const size_t first = static_cast<size_t>(m_next % m_capacity);
            for (const ScanOutput &each : m_outputs[first]) {
                m_sink(each);
            }
            m_outputs[first] = Outputs();
            m_done[first] = false;
            ++m_next;
            handedOut = true;
        }
        if (handedOut) {
            m_room.notify_all();
        }
    }

private:
    const ScanSink &m_sink;
    const qint64 m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_room;
    qint64 m_next = 0;
    std::vector<Outputs> m_outputs;
    std::vector<bool> m_done;
};

// Memory that runs out while one message is formatted fails that message alone.
ScanOutput formatSafely(ScanFormatter &formatter, const ScanItem &item)
{
    try {
        return formatter.format(item);
    } catch (const std::bad_alloc &) {
    }
    try {
        return formatter.failure(item, QStringLiteral("there is not enough memory to read it"));
    } catch (const std::bad_alloc &) {
        ScanOutput output;
        output.error = QStringLiteral("out of memory");
        return output;
    }
}

void scanOnThisThread(ScanFeed &feed, ScanFormatter &formatter, const ScanSink &sink)
{
    ScanNumbering numbering;
    int endedSource = -1;
    ScanItem item;
    ScanPart part;
    while (feed.next(item, part)) {
        if (part.isEmpty()) {
            numbering.number(item);
            sink(formatSafely(formatter, item));
            continue;
        }
        if (part.isMboxPart() && part.sourceIndex == endedSource) {
            continue; // an earlier part of its file ended the file
        }
        bool endsSource = false;
        std::vector<ScanItem> items = readPart(part, endsSource);
        endedSource = endsSource ? part.sourceIndex : endedSource;
        for (ScanItem &each : items) {
            numbering.number(each);
            sink(formatSafely(formatter, each));
        }
    }
}

// A part is read by the thread that takes it, and its messages are freed
// there; messages read by the feed go back to it with the batch.
void formatBatch(Batch &batch, ScanFormatter &formatter, OrderedNumbering &numbering, OrderedOutputs &outputs)
{
    bool endsSource = false;
    if (batch.isPart()) {
        batch.items = readPart(batch.part, endsSource);
    }
    if (!numbering.number(batch, endsSource)) {
        batch.items.clear();
    }
    Outputs done;
    done.reserve(batch.items.size());
    for (const ScanItem &item : batch.items) {
        done.push_back(formatSafely(formatter, item));
    }
    outputs.put(batch.sequence, std::move(done));
    if (batch.isPart()) {
        batch = Batch();
    }
}

// The threads that take items from the queue; as many as can be started, up to jobs.
std::vector<std::thread> startFormatters(int jobs, BatchQueue &queue, OrderedNumbering &numbering,
                                         OrderedOutputs &outputs, const ScanFormatterFactory &newFormatter)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) {
        try {
            std::shared_ptr<ScanFormatter> formatter(newFormatter());
            threads.emplace_back([&queue, &numbering, &outputs, formatter] {
                Batch batch;
                while (queue.pop(batch)) {
                    formatBatch(batch, *formatter, numbering, outputs);
                }
            });
        } catch (const std::system_error &) {
            break; // the system refused one more thread: go on with those there are
        }
    }
    return threads;
}

} // namespace

void scanFeed(ScanFeed &feed, int jobs, const ScanFormatterFactory &newFormatter, const ScanSink &sink)
{
    if (jobs <= 1) {
        scanOnThisThread(feed, *newFormatter(), sink);
        return;
    }
    BatchQueue queue(jobs * batchesAheadPerThread);
    OrderedNumbering numbering(jobs);
    OrderedOutputs outputs(sink, jobs);
    std::vector<std::thread> threads = startFormatters(jobs, queue, numbering, outputs, newFormatter);
    if (threads.empty()) {
        scanOnThisThread(feed, *newFormatter(), sink);
        return;
    }
    Batch batch;
    const auto pushBatch = [&queue, &batch] {
        const qint64 next = batch.sequence + 1;
        queue.push(std::move(batch));
        batch = Batch();
        batch.sequence = next;
    };
    ScanItem item;
    ScanPart part;
    try {
        while (feed.next(item, part)) {
            if (!part.isEmpty()) {
                if (!batch.items.empty()) {
                    pushBatch();
                }
                batch.part = std::move(part);
                pushBatch();
                continue;
            }
            batch.bytes += item.message.size();
            batch.items.push_back(std::move(item));
            if (int(batch.items.size()) >= itemsPerBatch || batch.bytes >= bytesPerBatch) {
                pushBatch();
            }
        }
        if (!batch.items.empty()) {
            pushBatch();
        }
    } catch (...) {
        queue.close();
        for (std::thread &thread : threads) {
            thread.join();
        }
        throw;
    }
    queue.close();
    for (std::thread &thread : threads) {
        thread.join();
    }
}

} // namespace OstrelTool
