// Counting faulty bytes and lines: memchr where one byte value is sought,
// so that clean text costs little.
#include "foundation/bytefinds_p.h"

#include <QtEndian>

#include <cstring>

namespace Ostrel {

namespace {

const char *nextByte(const char *from, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(from, c, size_t(end - from)));
}

} // namespace

ByteFind findByte(const char *begin, const char *end, char c)
{
    ByteFind found;
    for (const char *p = begin; p < end && (p = nextByte(p, end, c)); ++p) {
        found.note(p - begin);
    }
    return found;
}

ByteFind findBareCarriageReturns(const char *begin, const char *end)
{
    ByteFind found;
    for (const char *p = begin; p < end && (p = nextByte(p, end, '\r')); ++p) {
        if (p + 1 == end || p[1] != '\n') {
            found.note(p - begin);
        }
    }
    return found;
}

ByteFind findLongLines(const char *begin, const char *end, int maximum)
{
    ByteFind found;
    if (end - begin <= maximum) {
        return found;
    }
    const char *lineStart = begin;
    while (lineStart < end) {
        const char *lineFeed = nextByte(lineStart, end, '\n');
        const char *const lineEnd = lineFeed ? lineFeed : end;
        if (lineEnd - lineStart > maximum) {
            found.note(lineStart - begin + maximum);
        }
        if (!lineFeed) {
            break;
        }
        lineStart = lineFeed + 1;
    }
    return found;
}

ByteFind findEightBitBytes(const char *begin, const char *end)
{
    // Eight bytes at a time: their high bits mark the 8-bit bytes, the
    // lowest set one the first of them.
    constexpr quint64 highBits = 0x8080808080808080ULL;
    ByteFind found;
    const char *p = begin;
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        const quint64 high = qFromLittleEndian(word) & highBits;
        if (high) {
            if (found.count == 0) {
                found.first = (p - begin) + qCountTrailingZeroBits(high) / 8;
            }
            found.count += qPopulationCount(high);
        }
    }
    for (; p != end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            found.note(p - begin);
        }
    }
    return found;
}

} // namespace Ostrel
