// The shared driver of the corpus harnesses (see corpusharness.h).
#include "corpusharness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace CorpusHarness {

namespace {

// Timed runs one warm-up pass and then the measured ones; Retain runs a single pass and keeps its
// trees; LoadOnly parses nothing and leaves just the loaded messages in memory.
enum class Mode { Timed, Retain, LoadOnly };

struct Options {
    Mode mode = Mode::Timed;
    Workload workload = Workload::Structure;
    // Borrowed from argv like listFile, so that the output repeats the workload exactly as typed.
    const char *workloadName = nullptr;
    const char *listFile = nullptr;
    long iterations = 0;
};

bool workloadFromName(const char *name, Workload &workload)
{
    if (std::strcmp(name, "structure") == 0) {
        workload = Workload::Structure;
    } else if (std::strcmp(name, "full") == 0) {
        workload = Workload::Full;
    } else if (std::strcmp(name, "roundtrip") == 0) {
        workload = Workload::Roundtrip;
    } else {
        return false;
    }
    return true;
}

// A mode flag counts only as the first argument and moves the three positional ones up by one:
// with "--retain full list 5", argc is 5, first becomes 2 and three arguments remain. ITERATIONS
// is required in every mode, though only Timed uses it.
bool parseOptions(int argc, char **argv, Options &options)
{
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--retain") == 0) {
        options.mode = Mode::Retain;
        ++first;
    } else if (argc > 1 && std::strcmp(argv[1], "--load-only") == 0) {
        options.mode = Mode::LoadOnly;
        ++first;
    }
    if (argc - first != 3) {
        return false;
    }
    options.workloadName = argv[first];
    if (!workloadFromName(options.workloadName, options.workload)) {
        return false;
    }
    options.listFile = argv[first + 1];
    char *end = nullptr;
    options.iterations = std::strtol(argv[first + 2], &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
    // refused, as is a negative count. Zero is accepted: the warm-up pass still runs.
    return end && *end == '\0' && options.iterations >= 0;
}

int usage(const char *name)
{
    std::fprintf(stderr, "usage: %s-corpus [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS\n"
                         "       WORKLOAD: structure, full or roundtrip\n", name);
    // Exit code 2 marks a bad command line; runMain returns 1 when the corpus cannot be loaded.
    return 2;
}

std::string trimmed(const std::string &line)
{
    const char *space = " \t\r\n";
    const std::size_t first = line.find_first_not_of(space);
    if (first == std::string::npos) {
        return std::string();
    }
    // Blanks inside the path stay. For " a.eml\r" first is 1 and the last kept position is 5,
    // which gives the five characters "a.eml". The second search cannot fail, since a non-blank
    // was found above.
    return line.substr(first, line.find_last_not_of(space) - first + 1);
}

bool readFile(const std::string &path, std::string &contents)
{
    // Opened at the end so that tellg gives the size; binary mode keeps the CR LF pairs and the
    // byte count as they are on disk.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    contents.resize(static_cast<std::size_t>(file.tellg()));
    file.seekg(0);
    return static_cast<bool>(file.read(&contents[0], static_cast<std::streamsize>(contents.size())));
}

// Hands the messages to the harness in list order, which sets their indexes. One unreadable file
// stops the whole run, so that a result never covers just part of the list.
bool loadCorpus(const char *name, const char *listFile, Harness &harness, std::uint64_t &bytes)
{
    std::ifstream list(listFile);
    if (!list) {
        std::fprintf(stderr, "%s-corpus: cannot read %s\n", name, listFile);
        return false;
    }
    bytes = 0;
    std::string line;
    while (std::getline(list, line)) {
        const std::string path = trimmed(line);
        if (path.empty() || path[0] == '#') {
            continue;
        }
        std::string message;
        if (!readFile(path, message)) {
            std::fprintf(stderr, "%s-corpus: cannot read %s\n", name, path.c_str());
            return false;
        }
        // Counted before the move, which leaves message with an unspecified value. These are the
        // raw sizes, before a harness turns CR LF into LF.
        bytes += message.size();
        harness.keep(std::move(message));
    }
    return true;
}

// Kept out of line, so that a profiler can collect the passes alone:
// valgrind --tool=callgrind --toggle-collect='*runPasses*' HARNESS ...
__attribute__((noinline)) double runPasses(Harness &harness, Workload workload, std::size_t count, long passes, Counters &counters)
{
    const auto start = std::chrono::steady_clock::now();
    for (long pass = 0; pass < passes; ++pass) {
        for (std::size_t index = 0; index < count; ++index) {
            // The returned tree is dropped at once, so a pass includes freeing each tree as well
            // as building it.
            harness.run(workload, index, counters);
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// One pass whose trees land in the caller's vector and so outlive the call; unlike in runPasses,
// no tree is freed while the clock runs.
double retainAll(Harness &harness, Workload workload, std::size_t count, Counters &counters,
                 std::vector<Tree> &trees)
{
    // Reserved before the clock starts, so that growing the vector is not measured.
    trees.reserve(count);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < count; ++index) {
        trees.push_back(harness.run(workload, index, counters));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

void printResult(const char *name, const Options &options, std::uint64_t messages, std::uint64_t bytes,
                 double seconds)
{
    // Guards the division for LoadOnly, which passes zero seconds.
    const double mbPerSecond = seconds > 0 ? bytes / seconds / 1e6 : 0.0;
    const double messagesPerSecond = seconds > 0 ? messages / seconds : 0.0;
    std::printf("%s %s %llu %llu %.6f %.2f %.1f\n", name, options.workloadName,
                static_cast<unsigned long long>(messages), static_cast<unsigned long long>(bytes), seconds,
                mbPerSecond, messagesPerSecond);
}

// The sink is left out of the line: it only keeps the readings alive.
void printCounters(const char *name, const Options &options, const Counters &c)
{
    std::printf("counters %s %s parts %llu mailboxes %llu dates %llu subject %llu params %llu"
                " decoded %llu text %llu written %llu\n",
                name, options.workloadName, static_cast<unsigned long long>(c.parts),
                static_cast<unsigned long long>(c.mailboxes), static_cast<unsigned long long>(c.dates),
                static_cast<unsigned long long>(c.subject), static_cast<unsigned long long>(c.params),
                static_cast<unsigned long long>(c.decoded), static_cast<unsigned long long>(c.text),
                static_cast<unsigned long long>(c.written));
}

} // namespace

int runMain(int argc, char **argv, Harness &harness)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return usage(harness.name());
    }
    std::uint64_t corpusBytes = 0;
    if (!loadCorpus(harness.name(), options.listFile, harness, corpusBytes)) {
        return 1;
    }
    const std::size_t count = harness.messageCount();

    // Storing the sink in a volatile is a visible effect, so the compiler cannot discard the work
    // that feeds it.
    volatile std::uint64_t observed = 0;
    Counters counters;
    switch (options.mode) {
    case Mode::LoadOnly:
        printResult(harness.name(), options, 0, 0, 0.0);
        break;
    case Mode::Retain: {
        std::vector<Tree> trees;
        counters.exact = true;
        const double seconds = retainAll(harness, options.workload, count, counters, trees);
        printResult(harness.name(), options, count, corpusBytes, seconds);
        printCounters(harness.name(), options, counters);
        observed = counters.sink;
        // _Exit does not flush stdio buffers, so the two lines would be lost without this when
        // stdout is a pipe or a file.
        std::fflush(stdout);
        // The trees go with the process: their teardown is not measured.
        std::_Exit(0);
    }
    case Mode::Timed: {
        counters.exact = true;
        runPasses(harness, options.workload, count, 1, counters);
        // Copied here because the timed passes go on adding to the same counters, with sizes in
        // place of code points.
        const Counters firstPass = counters;
        counters.exact = false;
        const double seconds = runPasses(harness, options.workload, count, options.iterations, counters);
        printResult(harness.name(), options, count * options.iterations,
                    corpusBytes * options.iterations, seconds);
        printCounters(harness.name(), options, firstPass);
        observed = counters.sink;
        break;
    }
    }
    (void)observed;
    std::fflush(stdout);
    return 0;
}

// Copies the runs between the pairs, dropping each CR. For "a\r\nb" the first run is "a", from
// moves to 2, and the tail "\nb" is appended after the loop.
bool crlfToLf(const std::string &raw, std::string &converted)
{
    std::size_t crlf = raw.find("\r\n");
    if (crlf == std::string::npos) {
        return false;
    }
    converted.clear();
    converted.reserve(raw.size());
    std::size_t from = 0;
    while (crlf != std::string::npos) {
        converted.append(raw, from, crlf - from);
        from = crlf + 1; // the LF starts the next run
        crlf = raw.find("\r\n", from + 1);
    }
    converted.append(raw, from, std::string::npos);
    return true;
}

std::uint64_t Counters::utf8Length(const char *text, std::size_t size) const
{
    if (!exact) {
        return size;
    }
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // every byte but a continuation byte (10xxxxxx) starts a code point
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    }
    return count;
}

std::int64_t secondsSinceEpoch(int year, int month, int day, int hour, int minute, int second)
{
    // days from civil (the proleptic Gregorian calendar, eras of 400 years)
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // gives era -1 and yearOfEra 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // The year is counted from March, which puts the leap day last: March 1 is day 0 and January 1
    // is day 306.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the year becomes 1969, era 4 and yearOfEra 369, so dayOfEra is 135080; 584388
    // + 135080 - 719468 gives day 0.
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace CorpusHarness
