// Folding and unfolding of header lines, RFC 2822 section 2.2.3.
#include <ostrel/util.h>

#include <cstring>

namespace Ostrel {
namespace {

// RFC 2822 section 2.2.3 asks lines to stay within 78 characters.
constexpr int foldedLineLength = 78;

// White space around a fold: HT, LF, VT, FF, CR, SP, and NEL and NBSP when
// the byte is read as Latin-1.
inline bool isUnfoldSpace(unsigned char c)
{
    return (c >= 9 && c <= 13) || c == ' ' || c == 0x85 || c == 0xA0;
}

// "=20" or "=09": a quoted-printable space or tab that some senders put at
// the start of a continuation line.
inline bool isEncodedFoldSpace(const char *p, const char *end)
{
    return end - p >= 3 && p[0] == '=' && ((p[1] == '2' && p[2] == '0') || (p[1] == '0' && p[2] == '9'));
}

const char *foldEndAfter(const char *lineFeed, const char *start, const char *end)
{
    const char *p = lineFeed;
    for (;;) {
        if (p < end && isUnfoldSpace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p > start && p[-1] == '\n' && end - p > 3 && isEncodedFoldSpace(p, end)) {
            p += 3;
        } else {
            return p;
        }
    }
}

} // namespace

QByteArray unfoldHeader(const char *header, unsigned int headerSize)
{
    QByteArray result;
    if (headerSize == 0) {
        return result;
    }
    result.reserve(int(headerSize));
    const char *const end = header + headerSize;
    const char *pos = header;
    while (pos < end) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(pos, '\n', size_t(end - pos)));
        if (!lineFeed) {
            break;
        }
        const char *foldBegin = lineFeed;
        while (foldBegin > pos && isUnfoldSpace(static_cast<unsigned char>(foldBegin[-1]))) {
            --foldBegin;
        }
        const char *foldEnd = foldEndAfter(lineFeed, header, end);
        result.append(pos, int(foldBegin - pos));
        // a fold and the white space around it become one space, except at
        // the start and the end of the value
        if (foldBegin > pos && foldEnd < end) {
            result += ' ';
        }
        pos = foldEnd;
    }
    result.append(pos, int(end - pos));
    return result;
}

QByteArray unfoldHeader(const QByteArray &header)
{
    return unfoldHeader(header.constData(), static_cast<unsigned int>(header.size()));
}

// Unfolding turns a fold and all the white space around it into one
// space, so only a single space between two other bytes can carry a fold
// without changing the value when it is read back.
static bool isLosslessBreak(const QByteArray &line, int i)
{
    return !isUnfoldSpace(static_cast<unsigned char>(line.at(i - 1)))
        && (i + 1 >= line.size() || !isUnfoldSpace(static_cast<unsigned char>(line.at(i + 1))));
}

QByteArray foldHeader(const QByteArray &header)
{
    if (header.size() <= foldedLineLength) {
        return header;
    }
    const int colon = header.indexOf(':');
    if (colon < 0 || colon + 1 >= header.size()) {
        return header;
    }

    // Break before a space: preferably one after "," or ";" outside quotes
    // (address and parameter lists), else the last space of the line.
    // Position 0 means no break position is known.
    // Right after the colon counts as a preferred break, but only before
    // white space: a continuation line must start with WSP, or the rest of
    // the value would turn into a line of its own.
    // Positions are those of the input; the output is written line by line,
    // so a long value costs one pass and no moving of bytes.
    const char afterColon = header.at(colon + 1);
    const int colonBreak = (afterColon == ' ' || afterColon == '\t') && isLosslessBreak(header, colon + 1) ? colon + 1 : 0;
    QByteArray folded;
    folded.reserve(header.size() + header.size() / foldedLineLength * 2 + 2);
    int lineStart = 0;
    int spaceBreak = colonBreak;
    int listBreak = colonBreak;
    bool escaped = false;
    bool quoted = false;
    for (int i = colon + 1;; ++i) {
        while (spaceBreak && i - lineStart > foldedLineLength) {
            const int breakAt = listBreak ? listBreak : spaceBreak;
            folded.append(header.constData() + lineStart, breakAt - lineStart);
            folded += '\n';
            lineStart = breakAt;
            if (spaceBreak <= breakAt) {
                spaceBreak = 0;
            }
            listBreak = 0;
        }
        if (i >= header.size()) {
            folded.append(header.constData() + lineStart, header.size() - lineStart);
            return folded;
        }
        const char c = header.at(i);
        const char previous = header.at(i - 1);
        if (c == '\n') {
            folded.append(header.constData() + lineStart, i + 1 - lineStart);
            lineStart = i + 1;
            spaceBreak = 0;
            listBreak = 0;
        } else if (!escaped && c == ' ' && previous != '\n' && isLosslessBreak(header, i)) {
            spaceBreak = i;
            if ((previous == ',' || previous == ';') && !quoted) {
                listBreak = i;
            }
        }
        if (c == '\\') {
            escaped = !escaped;
        } else if (c == '"') {
            if (escaped) {
                escaped = false;
            } else {
                quoted = !quoted;
            }
        } else {
            escaped = false;
        }
    }
}

} // namespace Ostrel
