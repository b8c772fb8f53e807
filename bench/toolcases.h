// Worst cases of the ostrel command's own work (see toolcases.cpp).
#ifndef OSTREL_BENCH_TOOLCASES_H
#define OSTREL_BENCH_TOOLCASES_H

#include "worstcases.h"

namespace OstrelBench {

QVector<OstrelFuzz::WorstCase> toolWorstCases();

} // namespace OstrelBench

#endif
