// Growth of the worst cases: each generated hostile input at sizes n, 2n,
// 4n, ..., with the time (median of five repetitions) and the peak heap of
// each step, and at the end the time ratio of every doubling (linear growth
// keeps it within 2.5).
#include "worstcases.h"
#include "checks.h"
#include "heappeak.h"
#ifdef OSTREL_GROWTH_TOOL_CASES
#include "toolcases.h"
#endif

#include <benchmark/benchmark.h>

#include <QMap>
#include <QVector>

#include <malloc.h>

#include <cstdio>
#include <string>

namespace {

using OstrelFuzz::WorstCase;

constexpr int Steps = 5; // fullSize / 16 ... fullSize

// The most heap that one run of the case holds at a time, in MiB.
double peakHeapMiB(const WorstCase &worst, const QByteArray &input, int n)
{
    HeapPeak::reset();
    worst.run(input, n);
    return double(HeapPeak::peakSinceReset()) / (1024.0 * 1024.0);
}

void growthStep(benchmark::State &state, WorstCase worst)
{
    const int n = int(state.range(0));
    const QByteArray input = worst.make(n);
    for (auto _ : state) {
        worst.run(input, n);
    }
    state.SetComplexityN(n);
    state.counters["input_MiB"] = double(input.size()) / (1024.0 * 1024.0);
    const double peak = peakHeapMiB(worst, input, n);
    state.counters["peak_MiB"] = peak;
    // What one unit of n costs at the peak: for a case of n parts, the heap per part.
    state.counters["peak_B_per_n"] = peak * 1024.0 * 1024.0 / double(qMax(n, 1));
}

// Prints, after the usual table, the time ratio of each doubling per case.
class GrowthReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // The median of the repetitions, so that one disturbed run does
            // not read as growth.
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") {
                continue;
            }
            const std::string name = run.benchmark_name();
            const std::string family = name.substr(0, name.find('/', name.find('/') + 1));
            m_times[QString::fromStdString(family)].append(run.GetAdjustedRealTime());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nTime ratio of each doubling (linear: at most 2.5)\n");
        for (auto it = m_times.cbegin(); it != m_times.cend(); ++it) {
            std::printf("%-40s", it.key().toUtf8().constData());
            bool linear = true;
            for (int i = 1; i < it.value().size(); ++i) {
                const double ratio = it.value().at(i) / qMax(it.value().at(i - 1), 1e-9);
                // Steps under a millisecond are noise, not growth.
                linear = linear && (ratio <= 2.5 || it.value().at(i) < 1.0);
                std::printf(" %6.2f", ratio);
            }
            std::printf("  %s\n", linear ? "linear" : "NOT LINEAR");
        }
    }

private:
    QMap<QString, QVector<double>> m_times;
};

// The yardstick: copying the input once. Its own ratios show what the
// memory system adds at the larger steps (fresh pages, caches left behind),
// so that the ratios of the cases can be read against it.
QByteArray baselineInput(int n)
{
    return QByteArray(n, 'x');
}

void baselineCopy(const QByteArray &input, int)
{
    QByteArray copy(input);
    copy.detach();
    benchmark::DoNotOptimize(copy.data());
}

void registerGrowth()
{
    QVector<WorstCase> cases = OstrelFuzz::worstCases();
    cases.prepend({ "baseline-copy", 10 * 1024 * 1024, &baselineInput, &baselineCopy });
#ifdef OSTREL_GROWTH_TOOL_CASES
    cases += OstrelBench::toolWorstCases();
#endif
    for (const WorstCase &worst : cases) {
        const int largest = worst.growthSize > 0 ? worst.growthSize : worst.fullSize;
        const int first = qMax(1, largest >> (Steps - 1));
        const std::string name = std::string("growth/") + worst.name;
        benchmark::internal::Benchmark *family = benchmark::RegisterBenchmark(name.c_str(), &growthStep, worst);
        for (int step = 0; step < Steps; ++step) {
            family->Arg(int64_t(first) << step);
        }
        family->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN)
            ->MinTime(0.1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Freed memory stays with the program, so that every iteration after
    // the first reuses pages already mapped: what is timed is the work, not
    // the kernel handing out fresh pages, which in a virtual machine costs
    // more the larger the step.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    OstrelFuzz::quietLogging();
    registerGrowth();
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
