#ifndef OSTREL_TOOL_SCANENGINE_H
#define OSTREL_TOOL_SCANENGINE_H

#include <QDateTime>
#include <QString>

#include <functional>

namespace OstrelTool {

class MessageStore;

// What a scan line shows of one message.
struct ScanRecord {
    bool readable = true;
    QString error; // why the message could not be read
    QDateTime date; // invalid when the message has no usable Date
    QString sender; // the first author's display name, else address
    QString subject;
    bool hasAttachment = false;
    QString line; // the output line, made on the thread that read the message
};

// Makes the output line of a record. Every thread that reads messages asks for a maker of its own.
using ScanLineMaker = std::function<QString(int index, const ScanRecord &record)>;
using ScanLineMakerFactory = std::function<ScanLineMaker()>;

// Parses one message (LF line ends) and sums it up.
ScanRecord scanMessage(const QByteArray &bytes);

/**
 * Scans every message of the store on the given number of threads, each
 * message tree and its output line on one thread, and hands the records to
 * the sink on the calling thread in the order of the store, as soon as each
 * one and all before it are done (when the sink has to wait, a few at a
 * time).
 */
void scanMessages(const MessageStore &store, int jobs, const ScanLineMakerFactory &newLineMaker,
                  const std::function<void(int, const ScanRecord &)> &sink);

} // namespace OstrelTool

#endif
