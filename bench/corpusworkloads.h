// The workloads of our corpus harness: what one pass does with one message.
#ifndef OSTREL_BENCH_CORPUSWORKLOADS_H
#define OSTREL_BENCH_CORPUSWORKLOADS_H

#include "corpusharness.h"

#include <QByteArray>
#include <QVector>

#include <deque>
#include <string>

namespace OstrelBench {

/** The corpus workloads through the public API of the library. */
class OstrelHarness : public CorpusHarness::Harness
{
public:
    const char *name() const override { return "ostrel"; }
    void keep(std::string &&message) override;
    std::size_t messageCount() const override { return static_cast<std::size_t>(m_messages.size()); }
    CorpusHarness::Tree run(CorpusHarness::Workload workload, std::size_t index,
                            CorpusHarness::Counters &counters) override;

private:
    // The loaded files, and arrays over their bytes (no second copy, as the
    // peers keep theirs); a deque moves none of its strings as it grows.
    std::deque<std::string> m_sources;
    QVector<QByteArray> m_messages;
};

} // namespace OstrelBench

#endif
