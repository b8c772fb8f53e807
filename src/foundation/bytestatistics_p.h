// Counts of byte classes in a body, and what transfer encoding they need.
#ifndef OSTREL_BYTESTATISTICS_P_H
#define OSTREL_BYTESTATISTICS_P_H

#include <QByteArray>

namespace Ostrel {

class ByteStatistics
{
public:
    enum Kind {
        NeedsBase64 = 1,   // only base64 can carry it
        NeedsEncoding = 2, // 7-bit, but not fit to go unencoded
        Text8Bit = 3,      // may go as 8bit
        Text7Bit = 4       // may go as 7bit
    };

    explicit ByteStatistics(const QByteArray &data);

    Kind kind() const;

    quint32 nulCount() const { return m_nul; }
    quint32 controlCount() const { return m_control; }
    quint32 crCount() const { return m_cr; }
    quint32 lfCount() const { return m_lf; }
    quint32 crlfCount() const { return m_crlf; }
    quint32 printableCount() const { return m_printable; }
    quint32 eightBitCount() const { return m_eightBit; }
    quint32 total() const { return m_total; }
    quint32 longestLine() const { return m_longestLine; }

    bool hasConsistentLineEnds() const;
    bool hasHighControlShare() const;
    bool hasHighPrintableShare() const;

private:
    void gather(const QByteArray &data);
    void countByte(const unsigned char *p, int i, quint32 &lineLength);
    void endLine(const unsigned char *p, int i, quint32 &lineLength);

    quint32 m_nul = 0;
    quint32 m_control = 0;
    quint32 m_cr = 0;
    quint32 m_lf = 0;
    quint32 m_crlf = 0;
    quint32 m_printable = 0;
    quint32 m_eightBit = 0;
    quint32 m_total = 0;
    quint32 m_longestLine = 0;
};

} // namespace Ostrel

#endif
