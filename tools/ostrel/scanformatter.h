#ifndef OSTREL_TOOL_SCANFORMATTER_H
#define OSTREL_TOOL_SCANFORMATTER_H

#include "scanengine.h"

#include <QString>

namespace Ostrel {
class Message;
}

namespace OstrelTool {

struct ScanItem;

/**
 * Makes the output of one item of a scan: for a message, its line, made
 * from its parsed tree; for a message that could not be read, a line that
 * says so and the error; for a source that could not be opened, the error
 * alone. The kinds of output (lines for a person, JSON) differ in the lines.
 */
class ScanFormatter
{
public:
    virtual ~ScanFormatter();

    ScanOutput format(const ScanItem &item);
    // The output of an item that failed for the given reason.
    ScanOutput failure(const ScanItem &item, const QString &reason);

protected:
    virtual QString messageLine(const ScanItem &item, Ostrel::Message &message) = 0;
    virtual QString failedLine(const ScanItem &item, const QString &reason) = 0;
};

} // namespace OstrelTool

#endif
