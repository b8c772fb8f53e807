// The driver every C and C++ corpus harness shares (ours and the peers'):
// the command line, loading the message list, the warm-up and timed
// passes, and the two lines printed. Standard C++ only, so that a peer's
// harness needs nothing but its own library.
//
//   HARNESS [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS
//
// prints
//
//   name workload messages bytes seconds MB/s msgs/s
//   counters name workload parts N mailboxes N dates N subject N params N decoded N text N written N
//
// The first line is the measurement (the totals of the timed passes; MB is
// 10^6 bytes). The second counts what one pass over the list read (the
// warm-up pass, or the one pass of --retain), so that a reader can see that
// two harnesses did the same work.
#ifndef OSTREL_BENCH_CORPUSHARNESS_H
#define OSTREL_BENCH_CORPUSHARNESS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorpusHarness {

enum class Workload {
    Structure, // parse, read Subject, From, To, Date and every part's type
    Full,      // structure, plus every leaf decoded (and text leaves as text)
    Roundtrip  // parse, write the message back
};

/** What one pass read; every harness fills the same fields the same way. */
struct Counters {
    std::uint64_t parts = 0;     // nodes visited: multipart children and encapsulated messages alike
    std::uint64_t mailboxes = 0; // mailboxes of From and To (groups flattened)
    std::uint64_t dates = 0;     // Date values read as a timestamp
    std::uint64_t subject = 0;   // code points of the decoded Subjects
    std::uint64_t params = 0;    // boundary and name parameters found
    std::uint64_t decoded = 0;   // bytes of the transfer-decoded leaves
    std::uint64_t text = 0;      // code points of the text leaves as Unicode
    std::uint64_t written = 0;   // bytes of the written messages
    std::uint64_t sink = 0;      // every other value read, folded in so that no reading is skipped

    // True in the pass whose counters are printed: code points are counted
    // there. The timed passes add sizes instead, so that the counting is
    // not measured (a loop over every character of the text).
    bool exact = false;

    /** The length of the UTF-8 text @p text: its code points when exact, else its size. */
    std::uint64_t utf8Length(const char *text, std::size_t size) const;
};

/** A parsed tree held by --retain until the process exits. */
using Tree = std::shared_ptr<void>;

/** One library's side of a harness: what one pass does with one message. */
class Harness
{
public:
    virtual ~Harness() = default;

    /** The name printed first on both lines ("ostrel", "gmime", ...). */
    virtual const char *name() const = 0;

    /**
     * Takes the next message of the list as loaded, untimed. A harness that
     * keeps the messages in its library's own form overrides this and
     * messageCount(), so that only one copy of the input is held (the
     * memory measurement compares the peak with and without the trees).
     */
    virtual void keep(std::string &&message) { m_messages.push_back(std::move(message)); }

    /** The number of messages kept. */
    virtual std::size_t messageCount() const { return m_messages.size(); }

    /** Runs @p workload over message number @p index and returns its tree. */
    virtual Tree run(Workload workload, std::size_t index, Counters &counters) = 0;

protected:
    /** Message number @p index as kept by the default keep(). */
    const std::string &message(std::size_t index) const { return m_messages[index]; }

private:
    std::vector<std::string> m_messages;
};

/** Reads the command line, runs @p harness as it asks and returns the exit code. */
int runMain(int argc, char **argv, Harness &harness);

/**
 * The message @p raw with CR LF pairs made LF (lone CRs stay). Returns false
 * and leaves @p converted alone when there is none, so that the caller can
 * read @p raw as it is.
 */
bool crlfToLf(const std::string &raw, std::string &converted);

/** Seconds since 1970 of a civil date and time in UTC (proleptic Gregorian calendar). */
std::int64_t secondsSinceEpoch(int year, int month, int day, int hour, int minute, int second);

} // namespace CorpusHarness

#endif
