#include "foundation/bytestatistics_p.h"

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

void ByteStatistics::gather(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const int size = data.size();
    quint32 lineLength = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned char c = p[i];
        if (c == '\n') {
            ++m_lf;
            if (i > 0 && p[i - 1] == '\r') {
                ++m_crlf;
                --lineLength; // the CR belongs to the line end
            }
            if (lineLength > m_longestLine) {
                m_longestLine = lineLength;
            }
            lineLength = 0;
            continue;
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
