#include "content/headerlinesafety_p.h"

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

// Whether a line holds nothing but spaces and tabs.
bool isBlank(const char *begin, const char *end)
{
    for (const char *p = begin; p != end; ++p) {
        if (!isFoldWhitespace(*p)) {
            return false;
        }
    }
    return true;
}

// The common case: no CR, and every LF opens a continuation line with text.
bool isAlreadyConfined(const QByteArray &folded)
{
    const char *const end = folded.constEnd();
    for (const char *p = folded.constBegin(); p != end; ++p) {
        if (*p == '\r') {
            return false;
        }
        if (*p == '\n') {
            const char *next = p + 1;
            if (next == end || !isFoldWhitespace(*next)) {
                return false;
            }
            const char *lineEnd = next;
            while (lineEnd != end && !isLineBreakByte(*lineEnd)) {
                ++lineEnd;
            }
            if (isBlank(next, lineEnd)) {
                return false;
            }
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

    // The first line, up to the first line-break byte, stays as it is.
    while (p != end && !isLineBreakByte(*p)) {
        out += *p++;
    }
    // Every later piece of text becomes a continuation line; blank pieces
    // (CR LF pairs, runs of breaks, trailing breaks) are dropped.
    while (p != end) {
        while (p != end && isLineBreakByte(*p)) {
            ++p;
        }
        const char *lineStart = p;
        while (p != end && !isLineBreakByte(*p)) {
            ++p;
        }
        if (isBlank(lineStart, p)) {
            continue;
        }
        out += '\n';
        if (!isFoldWhitespace(*lineStart)) {
            out += ' ';
        }
        out.append(lineStart, int(p - lineStart));
    }
    return out;
}

} // namespace Ostrel
