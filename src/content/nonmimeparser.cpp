// The common part of the in-body file finders: results and media types
// guessed from file names.
#include "content/nonmimeparser_p.h"

#include "tamber/tamber.h"

#include <QtAlgorithms>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Ostrel {
namespace Parser {

namespace {

int scanForBytes(const char *bytes, int size, int from, const char *needle, int length)
{
    const int last = size - length; // the last index at which the needle fits
    int at = from;
    while (at <= last) {
        const void *first = std::memchr(bytes + at, needle[0], static_cast<size_t>(last - at + 1));
        if (!first) {
            return -1;
        }
        at = static_cast<int>(static_cast<const char *>(first) - bytes);
        if (std::memcmp(bytes + at + 1, needle + 1, static_cast<size_t>(length - 1)) == 0) {
            return at;
        }
        ++at;
    }
    return -1;
}

#if defined(__x86_64__) || defined(__i386__)
// The candidates of 32 positions: those where the first, the second and
// the last byte of the needle stand (in text, "b", "e" and a space five
// bytes on are much rarer together than any two of them).
__attribute__((target("avx2"))) inline quint32 candidatesAvx2(const char *at, int length, __m256i first,
                                                             __m256i second, __m256i last)
{
    const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i nexts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 1));
    const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + length - 1));
    const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last));
    return quint32(_mm256_movemask_epi8(_mm256_and_si256(both, _mm256_cmpeq_epi8(nexts, second))));
}

// Sixty-four positions a step; returns the match, or -1 with @p at moved
// to the first position not yet looked at.
__attribute__((target("avx2"))) int searchAvx2(const char *bytes, int size, int &from, const char *needle, int length)
{
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i second = _mm256_set1_epi8(needle[1]);
    const __m256i last = _mm256_set1_epi8(needle[length - 1]);
    if (size - from < 64 + length - 1) {
        return -1;
    }
    const char *p = bytes + from;
    const char *const stop = bytes + size - (64 + length - 1); // the last step's start
    for (; p <= stop; p += 64) {
        const quint32 low = candidatesAvx2(p, length, first, second, last);
        const quint32 high = candidatesAvx2(p + 32, length, first, second, last);
        if ((low | high) == 0) {
            continue;
        }
        for (quint64 candidates = quint64(low) | quint64(high) << 32; candidates != 0; candidates &= candidates - 1) {
            const char *const candidate = p + qCountTrailingZeroBits(candidates);
            if (std::memcmp(candidate + 1, needle + 1, static_cast<size_t>(length - 2)) == 0) {
                return int(candidate - bytes);
            }
        }
    }
    from = int(p - bytes);
    return -1;
}
#endif

} // namespace

int indexOfBytes(const char *bytes, int size, int from, const char *needle, int length)
{
    int at = from;
#if defined(__x86_64__) || defined(__i386__)
    // Candidate positions are those where both the first and the last byte
    // of the needle stand: in text that pair is far rarer than the first
    // byte alone, at which a memchr search stops.
    if (length >= 2 && Tamber::hasAvx2()) {
        const int found = searchAvx2(bytes, size, at, needle, length);
        if (found >= 0) {
            return found;
        }
    }
#endif
    return scanForBytes(bytes, size, at, needle, length);
}

QByteArray typeFromFileName(const QByteArray &name)
{
    const int dot = name.lastIndexOf('.');
    if (dot < 0) {
        return QByteArrayLiteral("application/octet-stream");
    }
    const QByteArray extension = name.mid(dot + 1).toUpper();
    if (extension == "JPG" || extension == "JPEG") {
        return QByteArrayLiteral("image/jpeg");
    }
    if (extension == "GIF") {
        return QByteArrayLiteral("image/gif");
    }
    if (extension == "PNG") {
        return QByteArrayLiteral("image/png");
    }
    if (extension == "TIFF" || extension == "TIF") {
        return QByteArrayLiteral("image/tiff");
    }
    if (extension == "XPM") {
        return QByteArrayLiteral("image/x-xpixmap");
    }
    if (extension == "XBM") {
        return QByteArrayLiteral("image/x-xbitmap");
    }
    if (extension == "BMP") {
        return QByteArrayLiteral("image/bmp");
    }
    if (extension == "TXT" || extension == "ASC" || extension == "H" || extension == "C"
        || extension == "CC" || extension == "CPP") {
        return QByteArrayLiteral("text/plain");
    }
    if (extension == "HTML" || extension == "HTM") {
        return QByteArrayLiteral("text/html");
    }
    return QByteArrayLiteral("application/octet-stream");
}

NonMimeParser::NonMimeParser(const QByteArray &source)
    : source(source)
{
}

NonMimeParser::~NonMimeParser() = default;

} // namespace Parser
} // namespace Ostrel
