// Generated worst-case inputs: each grows with a size n, and each has a
// defined result that its run function checks (aborting when it does not hold).
#ifndef OSTREL_FUZZ_WORSTCASES_H
#define OSTREL_FUZZ_WORSTCASES_H

#include <QByteArray>
#include <QVector>

namespace OstrelFuzz {

struct WorstCase {
    const char *name;
    /** The size of the case that the hostile-input test runs. */
    int fullSize;
    /** The input for size n. */
    QByteArray (*make)(int n);
    /** Feeds the input to its entry point and checks the result for size n. */
    void (*run)(const QByteArray &input, int n);
    /** The largest size of the growth benchmark; 0 for fullSize. */
    int growthSize = 0;
};

QVector<WorstCase> worstCases();

} // namespace OstrelFuzz

#endif
