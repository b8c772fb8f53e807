#include "content/boundarysplitter_p.h"
#include "content/nonmimeparser_p.h"

#include "foundation/boundary_p.h"

#include <cstring>

namespace Ostrel {

namespace {

// Whether the bytes right after a boundary let it stand as a delimiter:
// "--" makes a closing delimiter; any other run of boundary characters
// continues a different, longer boundary that merely begins with this
// one, as when a nested part's boundary extends its parent's.
bool endsDelimiter(const char *at, const char *end)
{
    const char c1 = at < end ? at[0] : '\0';
    const char c2 = at + 1 < end ? at[1] : '\0';
    if (c1 == '-') {
        return c2 == '-' || !isBoundaryChar(c2);
    }
    return !isBoundaryChar(c1);
}

} // namespace

BoundarySplitter::BoundarySplitter(const char *data, int size)
    : m_data(data)
    , m_size(size)
{
}

bool BoundarySplitter::open(const QByteArray &boundary)
{
    if (boundary.isEmpty() || boundary.contains('\n') || boundary.contains('\r')) {
        return false;
    }
    m_open.open(boundary);
    return true;
}

void BoundarySplitter::close()
{
    m_open.close();
}

Delimiter BoundarySplitter::delimiterAt(int lineStart) const
{
    if (m_open.isEmpty() || lineStart + 2 > m_size || m_data[lineStart] != '-' || m_data[lineStart + 1] != '-') {
        return Delimiter();
    }
    const char *const end = m_data + m_size;
    const OpenBoundaries::Match match = m_open.outermostMatch(m_data + lineStart + 2, end, &endsDelimiter);
    if (match.level < 0) {
        return Delimiter();
    }
    Delimiter delimiter;
    delimiter.at = lineStart;
    delimiter.level = match.level;
    delimiter.after = lineStart + 2 + match.length;
    delimiter.closing = delimiter.after + 2 <= m_size && m_data[delimiter.after] == '-'
        && m_data[delimiter.after + 1] == '-';
    return delimiter;
}

Delimiter BoundarySplitter::nextDelimiter(int lineStart) const
{
    if (m_open.isEmpty()) {
        return Delimiter();
    }
    // Only a line that begins with "--" can be a delimiter line (RFC 2046
    // section 5.1.1): the open boundaries are looked at only after a
    // "\n--" that a vector search finds, not at every line.
    static const char dashesAfterLineFeed[] = "\n--";
    const int patternLength = int(sizeof(dashesAfterLineFeed)) - 1;
    for (int line = lineStart; line < m_size;) {
        const Delimiter delimiter = delimiterAt(line);
        if (delimiter.isFound()) {
            return delimiter;
        }
        const int lineFeed = Parser::indexOfBytes(m_data, m_size, line, dashesAfterLineFeed, patternLength);
        if (lineFeed < 0) {
            break;
        }
        line = lineFeed + 1;
    }
    return Delimiter();
}

int BoundarySplitter::lineEnd(int from) const
{
    if (from >= m_size) {
        return m_size;
    }
    const auto *lineFeed = static_cast<const char *>(std::memchr(m_data + from, '\n', size_t(m_size - from)));
    return lineFeed ? int(lineFeed - m_data) : m_size;
}

MultipartLayout BoundarySplitter::unsplit(const Delimiter &first)
{
    close();
    MultipartLayout layout;
    // Past a closing delimiter that came first, the body still runs to the
    // end of the enclosing one.
    layout.foundDelimiter = first.isFound() && first.level == openCount();
    layout.end = layout.foundDelimiter ? nextDelimiter(first.at) : first;
    return layout;
}

void BoundarySplitter::readEpilogue(const Delimiter &closing, MultipartLayout &layout)
{
    const int closingLineEnd = lineEnd(closing.after + 2);
    close();
    if (closingLineEnd >= m_size) {
        layout.end = Delimiter();
        return;
    }
    layout.epilogueStart = closingLineEnd + 1;
    layout.end = nextDelimiter(layout.epilogueStart);
}

} // namespace Ostrel
