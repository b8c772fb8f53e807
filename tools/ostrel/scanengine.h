#ifndef OSTREL_TOOL_SCANENGINE_H
#define OSTREL_TOOL_SCANENGINE_H

#include <QString>

#include <functional>
#include <memory>

namespace OstrelTool {

class ScanFeed;
struct ScanItem;

// What one item of a scan gives.
struct ScanOutput {
    QString line; // for standard output, without its line end; none when empty
    QString error; // for standard error; none when empty
    double progress = 0; // the item's ScanItem::progress
};

class ScanFormatter;

// Every thread that formats items asks for a formatter of its own.
using ScanFormatterFactory = std::function<std::unique_ptr<ScanFormatter>()>;
using ScanSink = std::function<void(const ScanOutput &output)>;

/**
 * Reads the feed on the calling thread and formats its items on up to jobs
 * threads, each item on one thread, and hands the outputs to the sink in
 * the order of the feed, the messages numbered in that order. Items travel
 * to the threads in batches (a few dozen messages, or less than a MiB);
 * the parts of an mbox that the feed cuts (ScanPart) are read by the
 * thread that takes them, so that a large mbox is read by all threads at
 * once. The outputs of a batch go to the sink as soon as it and all
 * batches before it are done. The sink is called for one output at a time,
 * not always on the calling thread. Only a few batches per thread are read
 * ahead of the formatting, and the outputs of a few dozen kept ahead of
 * the sink, so the memory a scan takes does not grow with its sources.
 */
void scanFeed(ScanFeed &feed, int jobs, const ScanFormatterFactory &newFormatter, const ScanSink &sink);

} // namespace OstrelTool

#endif
