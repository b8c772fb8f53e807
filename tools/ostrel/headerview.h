#ifndef OSTREL_TOOL_HEADERVIEW_H
#define OSTREL_TOOL_HEADERVIEW_H

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "headerfields.h"

namespace OstrelTool {

/**
 * A header decoded for reading: "Name: value" on the first line, and for
 * address lists and identifier lists one mailbox or identifier per line,
 * the further lines indented under the first value. Dates carry their ISO
 * 8601 form as well.
 */
QStringList readableHeader(const HeaderField &field);

// The header's value decoded for one line of output.
QString readableValue(const HeaderField &field);

// A date as "2026-11-30 09:15:00 +0100", in the offset it was written with.
QString dateWithOffset(const QDateTime &dateTime);

// Content-Type and Content-Disposition values with decoded parameters: text/plain; charset=utf-8
QString readableParametrized(const HeaderField &field);

// The same, not made safe for a terminal; empty when the header is no parametrized one or is empty.
QString decodedParametrized(const HeaderField &field);

} // namespace OstrelTool

#endif
