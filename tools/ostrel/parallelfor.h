#ifndef OSTREL_TOOL_PARALLELFOR_H
#define OSTREL_TOOL_PARALLELFOR_H

#include <functional>

namespace OstrelTool {

// Calls work(i) for every i from 0 to count - 1, in no fixed order, on up to jobs threads
// (the calling thread among them), and returns when every call has returned.
void forEachIndexInParallel(int count, int jobs, const std::function<void(int)> &work);

} // namespace OstrelTool

#endif
