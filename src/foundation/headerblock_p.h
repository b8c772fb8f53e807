// Cutting a raw head (lines ended by "\n") into header objects. All
// positions are indexes into the one head buffer.
#ifndef OSTREL_HEADERBLOCK_P_H
#define OSTREL_HEADERBLOCK_P_H

#include <QByteArray>
#include <QVector>

#include "foundation/byteslice_p.h"

namespace Ostrel {
namespace Headers {
class Base;
}

// Every header line of the head as a new object, in order; the caller owns
// them. Each keeps the bytes it was read from, with the lines before it that
// are no field; @p linesAfter, when given, receives such lines after the last
// field.
QVector<Headers::Base *> splitHeaderBlock(const ByteSlice &head, ByteSlice *linesAfter = nullptr);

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

// Where the head of an entity ends and its body begins (RFC 2822 section
// 2.1: the first empty line separates them), as indexes into the entity.
struct EntitySplit {
    int headEnd;
    int bodyStart;
};

// The index of the first empty line of content (a line feed at its start
// or right after a line feed), or -1.
int firstEmptyLine(const char *content, int size);

// The split of an entity whose first empty line is at index emptyLine.
EntitySplit splitAtEmptyLine(int emptyLine);

// The split of the size bytes of content; without an empty line, all of
// them are the head.
EntitySplit splitEntity(const char *content, int size);

} // namespace Ostrel

#endif
