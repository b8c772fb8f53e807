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

// Bytes to read without an array of their own: a QByteArray made with
// fromRawData() allocates its header, which a head read field by field
// should not pay for every look-up.
class ByteRange
{
public:
    ByteRange(const char *data, int size)
        : m_data(data)
        , m_size(size)
    {
    }
    ByteRange(const QByteArray &bytes) // implicit: an array is a range of itself
        : m_data(bytes.constData())
        , m_size(bytes.size())
    {
    }
    ByteRange(const ByteSlice &slice) // implicit, as for an array
        : m_data(slice.constData())
        , m_size(slice.size())
    {
    }
    const char *constData() const { return m_data; }
    int size() const { return m_size; }
    char at(int i) const { return m_data[i]; }

private:
    const char *m_data;
    int m_size;
};

// A field of a head as it was read, before a header object is made of it
// (makeHeaderOfField()); positions are indexes into the head.
struct HeaderField {
    int start;        // the lines before the field that are no field, then the field
    int nameStart;    // the field's name, as written
    int nameLength;   // without white space before the colon
    int valueStart;   // after the colon and one space
    int end;          // the line feed that ends the value, or the end of the head
    bool folded;
};

// The fields of @p head, in order, into @p fields (cleared first, its
// capacity kept for the next head), and where the lines after the last one
// that are no field start (the end of the head when there are none).
void splitHeaderFields(ByteRange head, QVector<HeaderField> &fields, int *linesAfter);

// The header object of @p field of @p head, its value read, keeping the
// bytes of the field; the caller owns it.
Headers::Base *makeHeaderOfField(const ByteSlice &head, const HeaderField &field);

// Whether the header of @p field bears the name @p type (of @p typeLength
// bytes) as Headers::Base::is() compares it, without making the header.
bool fieldHasName(const char *head, const HeaderField &field, const char *type, int typeLength);

// Every header line of the head as a new object, in order; the caller owns
// them. Each keeps the bytes it was read from, with the lines before it that
// are no field.
QVector<Headers::Base *> splitHeaderBlock(const ByteSlice &head);

// The header whose line starts at `pos`, or null when that line is no
// field (it has no colon); `end` receives the position of the line feed
// that ends its value, or the line and its continuation lines.
Headers::Base *headerAtPosition(const QByteArray &head, int pos, int &end);

// The end of the value that starts at `valueStart`: the line feed that is
// not followed by a fold, or the end of the head. A value whose first line
// is empty moves `valueStart` onto the continuation line.
int findValueEnd(ByteRange head, int &valueStart, bool *folded = nullptr);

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
