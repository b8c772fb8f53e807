// The workloads of the corpus harness: what one pass does with one message.
#ifndef OSTREL_BENCH_CORPUSWORKLOADS_H
#define OSTREL_BENCH_CORPUSWORKLOADS_H

#include <QByteArray>

#include <memory>

namespace Ostrel {
class Message;
}

namespace OstrelBench {

enum class Workload {
    Structure, // CRLFtoLF, parse, read Subject, From, To, Date and every part's type
    Full,      // structure, plus every leaf decoded (and text leaves as text)
    Roundtrip  // CRLFtoLF, parse, assemble, encodedContent
};

/** Reads a workload name ("structure", "full", "roundtrip"); false when unknown. */
bool workloadFromName(const QByteArray &name, Workload &workload);

/**
 * Runs @p workload over the raw message @p raw and returns the parsed tree.
 * Every value read is folded into @p sink, so that no reading can be skipped.
 */
std::unique_ptr<Ostrel::Message> runWorkload(Workload workload, const QByteArray &raw, quint64 &sink);

} // namespace OstrelBench

#endif
