#include "content/headerlinesafety_p.h"

#include "foundation/bytefinds_p.h"

#include <QList>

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

// Where a line that runs past the limit is broken: at its last space or
// tab within the limit (which starts the continuation line), else before
// the last ".", ",", ";" or "@" within it, else at the limit.
int breakPosition(const QByteArray &line, int limit)
{
    for (int i = limit; i >= 2; --i) {
        if (isFoldWhitespace(line.at(i))) {
            return i;
        }
    }
    for (int i = limit - 1; i >= 2; --i) {
        const char c = line.at(i);
        if (c == '.' || c == ',' || c == ';' || c == '@') {
            return i;
        }
    }
    return limit;
}

} // namespace

QByteArray limitLineLengths(const QByteArray &folded)
{
    if (!findLongLines(folded.constBegin(), folded.constEnd(), maximumWireLineLength).isFound()) {
        return folded;
    }
    QByteArray out;
    out.reserve(folded.size() + folded.size() / maximumWireLineLength * 2 + 2);
    const QList<QByteArray> lines = folded.split('\n');
    for (int k = 0; k < lines.size(); ++k) {
        QByteArray rest = lines.at(k);
        while (rest.size() > maximumWireLineLength) {
            const int at = breakPosition(rest, maximumWireLineLength);
            out += rest.left(at);
            out += '\n';
            rest = rest.mid(at);
            if (!isFoldWhitespace(rest.at(0))) {
                rest.prepend(' '); // a continuation line starts with white space
            }
        }
        out += rest;
        if (k + 1 < lines.size()) {
            out += '\n';
        }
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
