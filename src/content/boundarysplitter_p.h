// Cutting a multipart body (RFC 2046 section 5.1.1) at its delimiter lines.
#ifndef OSTREL_BOUNDARYSPLITTER_P_H
#define OSTREL_BOUNDARYSPLITTER_P_H

#include <QByteArray>
#include <QVector>

namespace Ostrel {

/**
 * Splits a multipart body into its preamble, its body parts and its
 * epilogue. A delimiter is "--" and the boundary at the start of the body
 * or right after a line feed, not followed by more boundary characters
 * (which would make it a longer boundary); the rest of its line is
 * ignored, and "--" right after it makes it the closing delimiter. The line feed before a
 * delimiter belongs to the delimiter, not to the part before it.
 */
class BoundarySplitter
{
public:
    BoundarySplitter(const QByteArray &source, const QByteArray &boundary);

    /** Fills the results; true when at least one part was found. */
    bool split();

    QByteArray source;
    QByteArray boundary;
    QByteArray preamble;
    QByteArray epilogue;
    QVector<QByteArray> parts;
    // Whether a delimiter line of the boundary was found at all, and
    // whether the closing one ended the parts.
    bool foundDelimiter = false;
    bool closed = false;

private:
    // The next delimiter at or after @p from that stands at a line start
    // (or at index 0 when @p atStartToo); -1 when there is none.
    int findDelimiter(const QByteArray &delimiter, int from, bool atStartToo) const;
    // Whether the boundary characters right after a delimiter match make
    // it the start of another, longer boundary.
    bool isLongerBoundaryAt(int afterDelimiter) const;
};

} // namespace Ostrel

#endif
