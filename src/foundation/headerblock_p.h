// Cutting a raw head (lines ended by "\n") into header objects. All
// positions are indexes into the one head buffer.
#ifndef OSTREL_HEADERBLOCK_P_H
#define OSTREL_HEADERBLOCK_P_H

#include <QByteArray>
#include <QVector>

namespace Ostrel {
namespace Headers {
class Base;
}

// Every header line of the head as a new object, in order; the caller owns them.
QVector<Headers::Base *> splitHeaderBlock(const QByteArray &head);

// The header whose line starts at `pos`, or null when that line is no
// field (it has no colon); `end` receives the position of the line feed
// that ends its value, or the line and its continuation lines.
Headers::Base *headerAtPosition(const QByteArray &head, int pos, int &end);

// The end of the value that starts at `valueStart`: the line feed that is
// not followed by a fold, or the end of the head. A value whose first line
// is empty moves `valueStart` onto the continuation line.
int findValueEnd(const QByteArray &head, int &valueStart, bool *folded = nullptr);

// Where the line of the first header called `name` starts, or -1.
int locateHeaderValue(const QByteArray &head, const QByteArray &name, int &end,
                      int &valueStart, bool *folded = nullptr);

} // namespace Ostrel

#endif
