// Finding the first byte outside US-ASCII, many bytes at a time: most text
// in mail is ASCII, and each fast path for it starts with this question.
#include "tamber/tamber.h"

#include <QtEndian>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tamber {

namespace {

constexpr quint64 highBits = 0x8080808080808080ULL;

const char *firstHighByte(const char *p, const char *end)
{
    for (; p != end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            return p;
        }
    }
    return end;
}

} // namespace

const char *firstNonAscii(const char *begin, const char *end)
{
    const char *p = begin;
#if defined(__SSE2__)
    // Sixty-four bytes a step: the high bit of any of them shows in the
    // mask of their union; the step that finds one is searched again below.
    for (; end - p >= 64; p += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) {
            break;
        }
    }
    for (; end - p >= 16; p += 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        if (mask != 0) {
            return p + qCountTrailingZeroBits(static_cast<quint32>(mask));
        }
    }
#endif
    // Eight bytes a step; the lowest set high bit marks the first such byte.
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        const quint64 high = qFromLittleEndian(word) & highBits;
        if (high != 0) {
            return p + qCountTrailingZeroBits(high) / 8;
        }
    }
    return firstHighByte(p, end);
}

bool isAscii(const char *begin, const char *end)
{
    return firstNonAscii(begin, end) == end;
}

} // namespace Tamber
