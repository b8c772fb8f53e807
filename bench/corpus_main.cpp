// ostrel-corpus: our corpus harness.
//
//   ostrel-corpus [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS
//
// The command line, the passes and the printed lines are those of every
// corpus harness (corpusharness.h); the workloads are in corpusworkloads.cpp.
#include "corpusworkloads.h"

#include <QtGlobal>

namespace {

// Diagnostics of broken mail are produced (their cost is measured) but not
// written out: terminal output is not what the harness times.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(dropMessage);
    OstrelBench::OstrelHarness harness;
    return CorpusHarness::runMain(argc, argv, harness);
}
