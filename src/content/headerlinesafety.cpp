#include "content/headerlinesafety_p.h"

#include "foundation/bytefinds_p.h"

#include <cstring>

namespace Ostrel {

namespace {

bool isLineBreakByte(char c)
{
    return c == '\n' || c == '\r';
}

bool isFoldWhitespace(char c)
{
    return c == ' ' || c == '\t';
}

// A fold (RFC 5322 section 2.2.3): a line feed followed by a space or a tab.
bool isFoldAt(const char *p, const char *end)
{
    return *p == '\n' && p + 1 != end && isFoldWhitespace(p[1]);
}

// The common case: every CR or LF already belongs to a fold, and none
// stands first.
bool isAlreadyConfined(const QByteArray &folded)
{
    if (!folded.isEmpty() && (isLineBreakByte(folded.at(0)) || isFoldWhitespace(folded.at(0)))) {
        return false;
    }
    const char *const end = folded.constEnd();
    for (const char *p = firstControlByte(folded.constBegin(), end); p != end; p = firstControlByte(p + 1, end)) {
        if (isLineBreakByte(*p) && !isFoldAt(p, end)) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray confineToHeaderLines(const QByteArray &folded)
{
    if (isAlreadyConfined(folded)) {
        return folded;
    }

    QByteArray out;
    out.reserve(folded.size() + 8);
    const char *const end = folded.constEnd();
    const char *p = folded.constBegin();
    // Line breaks or white space first would end the head before this
    // header, or make it a continuation of the one before; they go, up to
    // the first other byte (a name such as "\r \r" holds several runs).
    while (p != end && (isLineBreakByte(*p) || isFoldWhitespace(*p))) {
        ++p;
    }
    while (p != end) {
        if (!isLineBreakByte(*p) || isFoldAt(p, end)) {
            out += *p++;
            continue;
        }
        // A run of line-break bytes that is no fold ("\r\n", "\n\n", a
        // bare CR, ...) becomes one fold; at the very end it is dropped,
        // so that the header never ends in a break.
        while (p != end && isLineBreakByte(*p) && !isFoldAt(p, end)) {
            ++p;
        }
        if (p == end) {
            break;
        }
        if (*p == '\n') {
            continue; // a fold follows and takes the run's place
        }
        out += '\n';
        if (!isFoldWhitespace(*p)) {
            out += ' ';
        }
    }
    return out;
}

namespace {

// Where the piece of a line that starts at @p from and runs past the limit
// is broken: at its last space or tab within the limit (which starts the
// continuation line), else before the last ".", ",", ";" or "@" within it,
// else at the limit. @p limit counts the bytes the piece may keep.
int breakPosition(const char *from, int limit)
{
    for (int i = limit; i >= 2; --i) {
        if (isFoldWhitespace(from[i])) {
            return i;
        }
    }
    for (int i = limit - 1; i >= 2; --i) {
        const char c = from[i];
        if (c == '.' || c == ',' || c == ';' || c == '@') {
            return i;
        }
    }
    return limit;
}

// Appends the line [begin, end) broken into lines within the limit; every
// continuation line starts with white space (RFC 5322 section 2.2.3).
void appendWithinLimit(QByteArray &out, const char *begin, const char *end)
{
    const char *piece = begin;
    bool continuation = false;
    for (;;) {
        // A continuation line that does not start with white space gets a
        // space, which counts against its length.
        const int room = maximumWireLineLength - (continuation && !isFoldWhitespace(*piece) ? 1 : 0);
        if (end - piece <= room) {
            break;
        }
        if (continuation && !isFoldWhitespace(*piece)) {
            out += ' ';
        }
        const int at = breakPosition(piece, room);
        out.append(piece, at);
        out += '\n';
        piece += at;
        continuation = true;
    }
    if (continuation && piece < end && !isFoldWhitespace(*piece)) {
        out += ' ';
    }
    out.append(piece, int(end - piece));
}

} // namespace

QByteArray limitLineLengths(const QByteArray &folded)
{
    if (!findLongLines(folded.constBegin(), folded.constEnd(), maximumWireLineLength).isFound()) {
        return folded;
    }
    QByteArray out;
    out.reserve(folded.size() + folded.size() / maximumWireLineLength * 2 + 2);
    const char *const end = folded.constEnd();
    for (const char *line = folded.constBegin();;) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        appendWithinLimit(out, line, lineFeed ? lineFeed : end);
        if (!lineFeed) {
            break;
        }
        out += '\n';
        line = lineFeed + 1;
    }
    return out;
}

bool holdsRawControlByte(const QByteArray &line)
{
    const char *const end = line.constEnd();
    for (const char *p = firstControlByte(line.constBegin(), end); p != end; p = firstControlByte(p + 1, end)) {
        if (*p != '\n') {
            return true;
        }
    }
    return false;
}

} // namespace Ostrel
