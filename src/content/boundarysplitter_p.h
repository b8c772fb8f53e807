// Finding the delimiter lines of multipart bodies (RFC 2046 section 5.1.1),
// of every level of a nested message in one pass over its bytes.
#ifndef OSTREL_BOUNDARYSPLITTER_P_H
#define OSTREL_BOUNDARYSPLITTER_P_H

#include <QByteArray>

#include "content/openboundaries_p.h"

namespace Ostrel {

/** A delimiter line, as BoundarySplitter finds it. */
struct Delimiter {
    int at = -1;    // where its line starts; -1 when the end of the bytes came first
    int level = -1; // the open boundary it belongs to
    int after = -1; // right after "--" and the boundary
    bool closing = false;

    bool isFound() const { return at >= 0; }
};

/** Where the pieces of one multipart body lie, as BoundarySplitter::split() found them. */
struct MultipartLayout {
    bool isSplit = false; // false: no part was found, the body is no multipart
    int partCount = 0;
    int preambleEnd = -1;   // the preamble runs from the start of the body to here
    int epilogueStart = -1; // -1: no epilogue
    Delimiter end;          // the delimiter of an enclosing body that ends this one
    bool foundDelimiter = false; // a delimiter line of this body's boundary was found
    bool closed = false;         // the closing delimiter ended the parts
};

/**
 * Finds delimiter lines in bytes that hold multipart bodies nested to any
 * depth. A delimiter is "--" and a boundary at a line start, not followed
 * by more boundary characters (which would make it a longer boundary); the
 * rest of its line is ignored, and "--" right after the boundary makes it
 * the closing delimiter. The line feed before a delimiter belongs to the
 * delimiter, not to the part before it.
 *
 * The boundaries of the bodies being read are open, innermost last. A line
 * that is a delimiter of several belongs to the outermost: the body around
 * a part ends there, and so does everything inside it. So one scan over
 * the bytes finds the delimiters of all levels, instead of each level
 * scanning again all that lies within it.
 */
class BoundarySplitter
{
public:
    /** Positions are indexes into @p data, @p size bytes. */
    BoundarySplitter(const char *data, int size);

    /**
     * Opens @p boundary as the innermost level. Returns false, and opens
     * nothing, when it cannot stand on a delimiter line (empty, or holding
     * a line break).
     */
    bool open(const QByteArray &boundary);
    /** Closes the innermost level. */
    void close();
    int openCount() const { return m_open.count(); }

    int size() const { return m_size; }
    char at(int i) const { return m_data[i]; }

    /** The delimiter line that starts at @p lineStart, if there is one. */
    Delimiter delimiterAt(int lineStart) const;
    /** The first delimiter line at or after @p lineStart. */
    Delimiter nextDelimiter(int lineStart) const;
    /** The position of the first line feed at or after @p from, or size(). */
    int lineEnd(int from) const;
    /** The end of the bytes that @p delimiter ends: the line feed before it, or size(). */
    int endBefore(const Delimiter &delimiter) const { return delimiter.isFound() ? delimiter.at - 1 : m_size; }

    /**
     * Splits the body that starts at @p bodyStart (a line start), whose
     * boundary is the innermost open one, and closes that boundary.
     * @p readPart(partStart) reads each part and returns the delimiter that
     * ends it: one of this body, or of an enclosing body, which ends this
     * body too. Bodies inside the part open and close their own levels.
     */
    template <typename ReadPart>
    MultipartLayout split(int bodyStart, ReadPart readPart);

private:
    // The body of the innermost level ends at its first delimiter, which
    // is the closing one, or at @p first, a delimiter of an outer level.
    MultipartLayout unsplit(const Delimiter &first);
    // The epilogue after the closing delimiter @p closing runs to the end
    // of the enclosing body.
    void readEpilogue(const Delimiter &closing, MultipartLayout &layout);

    const char *m_data;
    int m_size;
    OpenBoundaries m_open;
};

template <typename ReadPart>
MultipartLayout BoundarySplitter::split(int bodyStart, ReadPart readPart)
{
    const int level = openCount() - 1;
    Delimiter delimiter = nextDelimiter(bodyStart);
    if (!delimiter.isFound() || delimiter.level != level || delimiter.closing) {
        return unsplit(delimiter);
    }
    MultipartLayout layout;
    layout.foundDelimiter = true;
    layout.preambleEnd = delimiter.at - bodyStart >= 2 ? delimiter.at - 1 : bodyStart;
    for (;;) {
        // A part starts on the line after a delimiter line, if there is one
        // inside this body.
        const int delimiterLineEnd = lineEnd(delimiter.after);
        if (delimiterLineEnd >= m_size) {
            layout.end = Delimiter();
            break;
        }
        const int partStart = delimiterLineEnd + 1;
        const Delimiter atPartStart = delimiterAt(partStart);
        if (atPartStart.isFound() && atPartStart.level < level) {
            layout.end = atPartStart;
            break;
        }
        delimiter = readPart(partStart);
        ++layout.partCount;
        if (!delimiter.isFound() || delimiter.level < level) {
            // No closing delimiter: the last part runs to the end of the body.
            layout.end = delimiter;
            break;
        }
        if (delimiter.closing) {
            readEpilogue(delimiter, layout);
            layout.isSplit = true;
            layout.closed = true;
            return layout;
        }
    }
    close();
    layout.isSplit = layout.partCount > 0;
    return layout;
}

} // namespace Ostrel

#endif
