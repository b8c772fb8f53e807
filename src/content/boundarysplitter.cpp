#include "content/boundarysplitter_p.h"

namespace Ostrel {

BoundarySplitter::BoundarySplitter(const QByteArray &source, const QByteArray &boundary)
    : source(source)
    , boundary(boundary)
{
}

int BoundarySplitter::findDelimiter(const QByteArray &delimiter, int from, bool atStartToo) const
{
    if (atStartToo && from == 0 && source.startsWith(delimiter)) {
        return 0;
    }
    // Only a delimiter right after a line feed counts, so search for both.
    const QByteArray lineStartDelimiter = '\n' + delimiter;
    const int pos = source.indexOf(lineStartDelimiter, qMax(from - 1, 0));
    return pos < 0 ? -1 : pos + 1;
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
