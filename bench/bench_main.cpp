// The micro-benchmarks' entry point.
#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace {

// Diagnostics about broken input are produced (and measured) but not printed.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(dropMessage);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
