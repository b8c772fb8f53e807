// Counting faulty bytes and lines: memchr where one byte value is sought,
// so that clean text costs little.
#include "foundation/bytefinds_p.h"

#include "tamber/tamber.h"

#include <QtAlgorithms>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ostrel {

namespace {

const char *nextByte(const char *from, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(from, c, size_t(end - from)));
}

const char *lastByte(const char *from, const char *end, char c)
{
#if defined(__GLIBC__)
    return static_cast<const char *>(memrchr(from, c, size_t(end - from)));
#else
    for (const char *p = end; p != from;) {
        if (*--p == c) {
            return p;
        }
    }
    return nullptr;
#endif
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
    while (end - lineStart > maximum) {
        // The line that starts here is short when a line feed stands among
        // its first maximum + 1 bytes; so are the lines up to the last one
        // there, which are passed over in one step.
        const char *const lastLineFeed = lastByte(lineStart, lineStart + maximum + 1, '\n');
        if (lastLineFeed) {
            lineStart = lastLineFeed + 1;
            continue;
        }
        found.note(lineStart - begin + maximum);
        const char *const lineFeed = nextByte(lineStart + maximum, end, '\n');
        if (!lineFeed) {
            break;
        }
        lineStart = lineFeed + 1;
    }
    return found;
}

ByteFind findEightBitBytes(const char *begin, const char *end)
{
    // The ASCII run before the first 8-bit byte is skipped many bytes at a
    // time; from there the high bits are summed sixteen bytes a step.
    ByteFind found;
    const char *p = Tamber::firstNonAscii(begin, end);
    if (p == end) {
        return found;
    }
    found.first = p - begin;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    while (end - p >= 16) {
        // a count a byte lane, for at most 255 steps before it could overflow
        const char *const stop = p + 16 * qMin<qptrdiff>((end - p) / 16, 255);
        __m128i counts = zero;
        for (; p != stop; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            counts = _mm_add_epi8(counts, _mm_and_si128(_mm_cmplt_epi8(bytes, zero), ones));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        found.count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; p != end; ++p) {
        found.count += static_cast<unsigned char>(*p) >= 0x80;
    }
    return found;
}

const char *firstControlByte(const char *p, const char *end)
{
#if defined(__SSE2__)
    // Sixteen bytes a step: those up to 0x1F (an unsigned minimum keeps
    // the 8-bit bytes out), less HT, and DEL.
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i del = _mm_set1_epi8(0x7F);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes);
        const __m128i found = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, tab), controls),
                                           _mm_cmpeq_epi8(bytes, del));
        const int mask = _mm_movemask_epi8(found);
        if (mask != 0) {
            return p + qCountTrailingZeroBits(static_cast<quint32>(mask));
        }
    }
#endif
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            return p;
        }
    }
    return end;
}

} // namespace Ostrel
