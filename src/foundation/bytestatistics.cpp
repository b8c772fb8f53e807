#include "foundation/bytestatistics_p.h"

#include <QtAlgorithms>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ostrel {
namespace {

// RFC 2821 section 4.5.3.1: 1000 octets per line including CR LF; 988 leaves
// room for the transfer encoding's own bytes.
constexpr quint32 maximumLineLength = 988;

} // namespace

ByteStatistics::ByteStatistics(const QByteArray &data)
{
    gather(data);
}

void ByteStatistics::countByte(const unsigned char *p, int i, quint32 &lineLength)
{
    const unsigned char c = p[i];
    if (c == '\n') {
        endLine(p, i, lineLength);
        return;
    }
    ++lineLength;
    if (c == 0) {
        ++m_nul;
    } else if (c == '\r') {
        ++m_cr;
    } else if (c >= 0x80) {
        ++m_eightBit;
    } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
        ++m_printable;
    } else {
        ++m_control;
    }
}

void ByteStatistics::endLine(const unsigned char *p, int i, quint32 &lineLength)
{
    ++m_lf;
    if (i > 0 && p[i - 1] == '\r') {
        ++m_crlf;
        --lineLength; // the CR belongs to the line end
    }
    if (lineLength > m_longestLine) {
        m_longestLine = lineLength;
    }
    lineLength = 0;
}

void ByteStatistics::gather(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const int size = data.size();
    quint32 lineLength = 0;
    int i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step while they are printable (tab, space to "~") or
    // line feeds, as nearly all text is; a step holding any other byte is
    // counted byte by byte.
    const __m128i beforeSpace = _mm_set1_epi8(0x1F);
    const __m128i delete_ = _mm_set1_epi8(0x7F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; size - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        // signed comparisons: the bytes from 0x80 up are negative, below the space
        const __m128i visible = _mm_and_si128(_mm_cmpgt_epi8(bytes, beforeSpace),
                                              _mm_cmpgt_epi8(delete_, bytes));
        const quint32 printable = quint32(_mm_movemask_epi8(_mm_or_si128(visible, _mm_cmpeq_epi8(bytes, tab))));
        const quint32 lineFeeds = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        if ((printable | lineFeeds) != 0xFFFF) {
            for (int k = i; k < i + 16; ++k) {
                countByte(p, k, lineLength);
            }
            continue;
        }
        // every byte that is no line feed is printable
        m_printable += 16;
        int lineStart = 0;
        for (quint32 rest = lineFeeds; rest != 0; rest &= rest - 1) {
            const int at = int(qCountTrailingZeroBits(rest));
            lineLength += quint32(at - lineStart);
            endLine(p, i + at, lineLength);
            --m_printable;
            lineStart = at + 1;
        }
        lineLength += quint32(16 - lineStart);
    }
#endif
    for (; i < size; ++i) {
        countByte(p, i, lineLength);
    }
    if (lineLength > m_longestLine) {
        m_longestLine = lineLength;
    }
    m_total = static_cast<quint32>(size);
}
bool ByteStatistics::hasConsistentLineEnds() const
{
    return m_cr == m_crlf && (m_crlf == 0 || m_crlf == m_lf);
}

bool ByteStatistics::hasHighControlShare() const
{
    // the share is taken in single precision, as the threshold compares it
    return m_total != 0 && double(float(m_control) / float(m_total)) > 0.2;
}

bool ByteStatistics::hasHighPrintableShare() const
{
    return m_total != 0 && double(float(m_printable) / float(m_total)) > 0.8333333333333334;
}

ByteStatistics::Kind ByteStatistics::kind() const
{
    if (m_nul != 0) {
        return NeedsBase64;
    }
    const bool unfitForTransport = m_longestLine > maximumLineLength
        || !hasConsistentLineEnds() || hasHighControlShare();
    if (m_eightBit != 0) {
        return unfitForTransport ? NeedsBase64 : Text8Bit;
    }
    return unfitForTransport ? NeedsEncoding : Text7Bit;
}

} // namespace Ostrel
