// Passing over the mbox lines that neither separate nor quote.
#include "mailbox/markedlines_p.h"

#include "tamber/tamber.h"

#include <QtAlgorithms>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Ostrel {
namespace MailboxInternal {

namespace {

// Finds the line feed at which a reader must stop, in two passes over one buffer. Where the
// processor has AVX2, a vector scan goes first and hands over either a find or the offset it
// reached; the byte scan does the rest from there, or everything from 0. Only the byte scan can
// report a line feed that is the last byte, as the vector scan needs the byte after each.
bool isMarker(char c)
{
    return c == 'F' || c == '>';
}

qint64 scanFrom(const char *data, qint64 length, qint64 from)
{
    for (qint64 at = from; at < length;) {
        const void *lineFeed = std::memchr(data + at, '\n', static_cast<size_t>(length - at));
        if (!lineFeed) {
            return -1;
        }
        at = static_cast<const char *>(lineFeed) - data + 1;
        // The end is tested first, so data[length] is not read: "ab\n" gives 3, "a\nb" gives -1.
        if (at == length || isMarker(data[at])) {
            return at;
        }
    }
    return -1;
}

#if defined(__x86_64__) || defined(__i386__)
// The steps of 32 line feeds' positions, each beside the byte after it;
// returns the count of bytes looked at when none matched.
__attribute__((target("avx2"))) qint64 scanAvx2(const char *data, qint64 length, qint64 &found)
{
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i from = _mm256_set1_epi8('F');
    const __m256i quote = _mm256_set1_epi8('>');
    qint64 at = 0;
    // A step reads 33 bytes, since next is loaded one further on; with 32 left it would read past
    // the end.
    for (; length - at >= 33; at += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 1));
        const __m256i marked = _mm256_or_si256(_mm256_cmpeq_epi8(next, from), _mm256_cmpeq_epi8(next, quote));
        const quint32 mask
            = quint32(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, lineFeed), marked)));
        if (mask != 0) {
            // The lowest set bit is the earliest match: in "ab\nF..." bit 2 is set, giving 0 + 2 +
            // 1 = 3.
            found = at + qCountTrailingZeroBits(mask) + 1;
            return at;
        }
    }
    found = -1;
    // The line feed at at - 1 was already paired with data[at], so scanning on from here misses
    // none.
    return at;
}
#endif

} // namespace

qint64 endOfLineBeforeMarkedLine(const char *data, qint64 length)
{
    qint64 from = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (Tamber::hasAvx2()) {
        qint64 found = -1;
        from = scanAvx2(data, length, found);
        if (found >= 0) {
            return found;
        }
    }
#endif
    return scanFrom(data, length, from);
}

} // namespace MailboxInternal
} // namespace Ostrel
