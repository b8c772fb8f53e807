/*
 * Shares out the indexes through one atomic counter: each thread takes the next free one until
 * count is reached, so slow calls do not hold up the rest.
 */
#include "parallelfor.h"

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

namespace OstrelTool {

void forEachIndexInParallel(int count, int jobs, const std::function<void(int)> &work)
{
    std::atomic<int> next(0);
    const auto takeIndices = [&] {
        for (int i = next++; i < count; i = next++) {
            work(i);
        }
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread works too: 4 jobs for 3 indexes start 2 helpers.
    for (int t = 1; t < qMin(jobs, count); ++t) {
        helpers.emplace_back(takeIndices);
    }
    takeIndices();
    for (std::thread &helper : helpers) {
        helper.join();
    }
}

} // namespace OstrelTool
