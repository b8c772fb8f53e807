// Finding the first byte outside US-ASCII, many bytes at a time: most text
// in mail is ASCII, and each fast path for it starts with this question.
#include "tamber/tamber.h"

#include <QtEndian>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

#if defined(__x86_64__) || defined(__i386__)
// Past the leading steps of 128 bytes that are all ASCII: the high bit of
// any of them shows in the mask of their union.
__attribute__((target("avx2"))) const char *skipAsciiAvx2(const char *p, const char *end)
{
    for (; end - p >= 128; p += 128) {
        const auto *v = reinterpret_cast<const __m256i *>(p);
        const __m256i a = _mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1));
        const __m256i b = _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3));
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) != 0) {
            break;
        }
    }
    return p;
}
#endif

} // namespace

bool hasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

const char *firstNonAscii(const char *begin, const char *end)
{
    const char *p = begin;
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2()) {
        p = skipAsciiAvx2(p, end);
    }
#endif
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
