#include "content/boundarysplitter_p.h"

#include <cstring>

namespace Ostrel {

BoundarySplitter::BoundarySplitter(const QByteArray &source, const QByteArray &boundary)
    : source(source)
    , boundary(boundary)
{
}

namespace {

// bcharsnospace of RFC 2046 section 5.1.1: what a boundary is made of.
bool isBoundaryChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
        || (c != '\0' && std::strchr("'()+_,-./:=?", c));
}

} // namespace

bool BoundarySplitter::isLongerBoundaryAt(int afterDelimiter) const
{
    // "--" makes a closing delimiter; any other run of boundary characters
    // continues a different, longer boundary that merely begins with this
    // one, as when a nested part's boundary extends its parent's.
    const char c1 = afterDelimiter < source.size() ? source.at(afterDelimiter) : '\0';
    const char c2 = afterDelimiter + 1 < source.size() ? source.at(afterDelimiter + 1) : '\0';
    if (c1 == '-') {
        return c2 != '-' && isBoundaryChar(c2);
    }
    return isBoundaryChar(c1);
}

int BoundarySplitter::findDelimiter(const QByteArray &delimiter, int from, bool atStartToo) const
{
    if (atStartToo && from == 0 && source.startsWith(delimiter) && !isLongerBoundaryAt(delimiter.size())) {
        return 0;
    }
    // Only a delimiter right after a line feed counts. Every line start is
    // compared once, and only as far as it matches, so the search stays
    // linear in the body however long the boundary: searching for the whole
    // "\n--boundary" costs up to the boundary's length at many positions of
    // lines that repeat most of it.
    const char *const begin = source.constData();
    const char *const end = begin + source.size();
    const auto length = size_t(delimiter.size());
    for (const char *p = begin + qMax(from - 1, 0); p < end;) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineFeed) {
            return -1;
        }
        const char *const lineStart = lineFeed + 1;
        const int at = int(lineStart - begin);
        if (size_t(end - lineStart) >= length && std::memcmp(lineStart, delimiter.constData(), length) == 0
            && !isLongerBoundaryAt(at + int(length))) {
            return at;
        }
        p = lineStart;
    }
    return -1;
}

bool BoundarySplitter::split()
{
    parts.clear();
    const QByteArray delimiter = QByteArrayLiteral("--") + boundary;
    const int delimiterLength = delimiter.size();

    int match = findDelimiter(delimiter, 0, true);
    if (match < 0) {
        return false;
    }
    foundDelimiter = true;
    // A closing delimiter before any part: nothing to split.
    if (source.mid(match + delimiterLength, 2) == "--") {
        return false;
    }
    if (match >= 2) {
        preamble = source.left(match - 1);
    }

    int p = match + delimiterLength;
    for (;;) {
        const int lineEnd = source.indexOf('\n', p);
        if (lineEnd < 0) {
            break;
        }
        const int partStart = lineEnd + 1;
        match = findDelimiter(delimiter, partStart, false);
        if (match < 0) {
            // No closing delimiter: the last part runs to the end.
            parts.append(source.mid(partStart));
            break;
        }
        const int partEnd = match - 1; // the line feed before the delimiter
        parts.append(partEnd > partStart ? source.mid(partStart, partEnd - partStart) : QByteArray());

        const int q = match + delimiterLength;
        if (source.mid(q, 2) == "--") {
            closed = true;
            const int closingLineEnd = source.indexOf('\n', q + 2);
            if (closingLineEnd >= 0) {
                epilogue = source.mid(closingLineEnd + 1);
            }
            break;
        }
        p = q;
    }
    return !parts.isEmpty();
}

} // namespace Ostrel
