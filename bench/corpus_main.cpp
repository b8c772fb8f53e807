// ostrel-corpus: the corpus harness.
//
//   ostrel-corpus [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS
//
// Loads every file named in LISTFILE (one path a line; empty lines and lines
// starting with '#' are skipped) into memory, untimed; runs one untimed
// warm-up pass; times ITERATIONS passes with a monotonic clock and prints
//
//   name workload messages bytes seconds MB/s msgs/s
//
// where messages and bytes are the totals handled by the timed passes and
// MB is 10^6 bytes. --retain parses every message once and holds every tree
// until exit (for peak-memory measurements); --load-only only loads the files
// (the baseline of such a measurement). Both print the same line.
#include "corpusworkloads.h"

#include <ostrel/content.h>

#include <QFile>
#include <QVector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

enum class Mode { Timed, Retain, LoadOnly };

struct Options {
    Mode mode = Mode::Timed;
    OstrelBench::Workload workload = OstrelBench::Workload::Structure;
    QByteArray workloadName;
    QString listFile;
    long iterations = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: ostrel-corpus [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS\n"
                         "       WORKLOAD: structure, full or roundtrip\n");
    return 2;
}

bool parseOptions(int argc, char **argv, Options &options)
{
    int first = 1;
    if (argc > 1 && qstrcmp(argv[1], "--retain") == 0) {
        options.mode = Mode::Retain;
        ++first;
    } else if (argc > 1 && qstrcmp(argv[1], "--load-only") == 0) {
        options.mode = Mode::LoadOnly;
        ++first;
    }
    if (argc - first != 3) {
        return false;
    }
    options.workloadName = argv[first];
    if (!OstrelBench::workloadFromName(options.workloadName, options.workload)) {
        return false;
    }
    options.listFile = QString::fromLocal8Bit(argv[first + 1]);
    char *end = nullptr;
    options.iterations = std::strtol(argv[first + 2], &end, 10);
    return end && *end == '\0' && options.iterations >= 0;
}

bool loadCorpus(const QString &listFile, QVector<QByteArray> &messages, qint64 &bytes)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ostrel-corpus: cannot read %s\n", qPrintable(listFile));
        return false;
    }
    bytes = 0;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        QFile file(QString::fromLocal8Bit(line));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ostrel-corpus: cannot read %s\n", line.constData());
            return false;
        }
        messages.append(file.readAll());
        bytes += messages.constLast().size();
    }
    return true;
}

// Diagnostics of broken mail are produced (their cost is measured) but not
// written out: terminal output is not what the harness times.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

double runPasses(const Options &options, const QVector<QByteArray> &messages, long passes, quint64 &sink)
{
    const auto start = std::chrono::steady_clock::now();
    for (long pass = 0; pass < passes; ++pass) {
        for (const QByteArray &raw : messages) {
            OstrelBench::runWorkload(options.workload, raw, sink);
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

double retainAll(const Options &options, const QVector<QByteArray> &messages, quint64 &sink,
                 std::vector<std::unique_ptr<Ostrel::Message>> &trees)
{
    trees.reserve(messages.size());
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray &raw : messages) {
        trees.push_back(OstrelBench::runWorkload(options.workload, raw, sink));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

void printResult(const Options &options, qint64 messages, qint64 bytes, double seconds)
{
    const double mbPerSecond = seconds > 0 ? bytes / seconds / 1e6 : 0.0;
    const double messagesPerSecond = seconds > 0 ? messages / seconds : 0.0;
    std::printf("ostrel %s %lld %lld %.6f %.2f %.1f\n", options.workloadName.constData(),
                static_cast<long long>(messages), static_cast<long long>(bytes), seconds,
                mbPerSecond, messagesPerSecond);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return usage();
    }
    QVector<QByteArray> messages;
    qint64 corpusBytes = 0;
    if (!loadCorpus(options.listFile, messages, corpusBytes)) {
        return 1;
    }
    qInstallMessageHandler(dropMessage);

    volatile quint64 observed = 0;
    quint64 sink = 0;
    switch (options.mode) {
    case Mode::LoadOnly:
        printResult(options, 0, 0, 0.0);
        break;
    case Mode::Retain: {
        std::vector<std::unique_ptr<Ostrel::Message>> trees;
        const double seconds = retainAll(options, messages, sink, trees);
        printResult(options, messages.size(), corpusBytes, seconds);
        observed = sink;
        // The trees go with the process: their teardown is not measured.
        std::_Exit(0);
    }
    case Mode::Timed: {
        runPasses(options, messages, 1, sink);
        const double seconds = runPasses(options, messages, options.iterations, sink);
        printResult(options, messages.size() * options.iterations, corpusBytes * options.iterations, seconds);
        observed = sink;
        break;
    }
    }
    (void)observed;
    return 0;
}
