// Conversions between the line-end conventions: LF inside the library,
// CR LF on the wire (RFC 2822 section 2.1), lone CR from old systems.
#include <ostrel/util.h>

#include "tamber/tamber.h"

#include <QtAlgorithms>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Ostrel {

namespace {

// The first CR at or after from that a LF follows, or end.
const char *findCRLF(const char *from, const char *end)
{
    while (from < end) {
        const void *cr = std::memchr(from, '\r', static_cast<size_t>(end - from));
        if (!cr) {
            return end;
        }
        const char *at = static_cast<const char *>(cr);
        if (at + 1 < end && at[1] == '\n') {
            return at;
        }
        from = at + 1;
    }
    return end;
}

// Writes [from, end) to out without the CR of each CR LF pair, the first
// of which is at crlf; returns the end of what was written. Copies the runs
// between those CRs, one move a line; out may be from itself.
char *dropCRsOfCRLF(const char *from, const char *const end, const char *crlf, char *out)
{
    while (crlf != end) {
        const size_t run = static_cast<size_t>(crlf - from);
        std::memmove(out, from, run);
        out += run;
        from = crlf + 1; // drop the CR, keep the LF
        crlf = findCRLF(from + 1, end);
    }
    const size_t rest = static_cast<size_t>(end - from);
    std::memmove(out, from, rest);
    return out + rest;
}

#if defined(__x86_64__) || defined(__i386__)
// Thirty-two bytes a step into an output of its own (never the input
// itself): a block without CR LF is stored whole, a block with one is
// stored whole too and the output moves on only to its CR, which the next
// step, starting after the CR, writes over. Returns where the input is left
// for the bytes of the last steps, and moves @p out.
__attribute__((target("avx2"))) const char *dropCRsAvx2(const char *from, const char *const end, char *&out)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    while (end - from > 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 1));
        const auto pairs = quint32(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(block, cr), _mm256_cmpeq_epi8(next, lf))));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), block);
        if (pairs == 0) {
            out += 32;
            from += 32;
            continue;
        }
        const int at = qCountTrailingZeroBits(pairs);
        out += at;
        from += at + 1; // the CR is dropped, the LF kept
    }
    return from;
}
#endif

} // namespace

QByteArray CRLFtoLF(const QByteArray &s)
{
    const char *from = s.constData();
    const char *const end = from + s.size();
    const char *crlf = findCRLF(from, end);
    if (crlf == end) {
        return s;
    }
    QByteArray result(s.size(), Qt::Uninitialized);
    char *out = result.data();
    std::memcpy(out, from, static_cast<size_t>(crlf - from));
    out += crlf - from;
    from = crlf;
#if defined(__x86_64__) || defined(__i386__)
    if (Tamber::hasAvx2()) {
        from = dropCRsAvx2(from, end, out);
    }
#endif
    const char *const written = dropCRsOfCRLF(from, end, findCRLF(from, end), out);
    result.truncate(static_cast<int>(written - result.constData()));
    return result;
}

void convertCRLFtoLF(QByteArray &s)
{
    const char *const begin = s.constData();
    const char *const crlf = findCRLF(begin, begin + s.size());
    if (crlf == begin + s.size()) {
        return;
    }
    const qptrdiff first = crlf - begin;
    char *const data = s.data(); // copies the bytes only when they are shared
    const char *const written = dropCRsOfCRLF(data + first, data + s.size(), data + first, data + first);
    s.truncate(static_cast<int>(written - data));
}

QByteArray CRLFtoLF(const char *s)
{
    return CRLFtoLF(QByteArray(s));
}

QByteArray LFtoCRLF(const QByteArray &s)
{
    const int firstLF = s.indexOf('\n');
    if (firstLF < 0 || (firstLF > 0 && s.at(firstLF - 1) == '\r')) {
        return s; // no line ends, or already CR LF
    }
    QByteArray result;
    result.reserve(s.size() + s.count('\n'));
    for (const char c : s) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

QByteArray CRtoLF(const QByteArray &s)
{
    const int firstCR = s.indexOf('\r');
    if (firstCR < 0 || (firstCR + 1 < s.size() && s.at(firstCR + 1) == '\n')) {
        return s; // no CR, or CR LF data
    }
    QByteArray result(s);
    result.replace('\r', '\n');
    return result;
}

QByteArray CRtoLF(const char *s)
{
    return CRtoLF(QByteArray(s));
}

} // namespace Ostrel
