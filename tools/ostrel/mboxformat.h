#ifndef OSTREL_TOOL_MBOXFORMAT_H
#define OSTREL_TOOL_MBOXFORMAT_H

#include <QByteArray>
#include <QVector>

namespace OstrelTool {

// One message of an mbox file: the bytes after its "From " line up to the next one.
struct MboxRange {
    qint64 offset = 0;
    qint64 length = 0;
};

// An mbox file starts with a "From " separator line.
bool startsWithMboxSeparator(const char *data, qint64 size);

/**
 * Cuts mbox data at its separators: every line that begins with "From "
 * (the mboxrd rule; a "From " line inside a body is written as ">From ").
 * The separator lines themselves are not part of the ranges.
 */
QVector<MboxRange> splitMbox(const char *data, qint64 size);

/**
 * The message bytes of one range: one ">" taken from every line of the form
 * ">From ", ">>From ", ... (mboxrd quoting) and the empty line that ends
 * the message in the mbox dropped.
 */
QByteArray unquoteMboxMessage(const char *data, qint64 size);

} // namespace OstrelTool

#endif
