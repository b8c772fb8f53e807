// Internal pieces shared by the codecs of the Tamber layer.
#ifndef OSTREL_TAMBER_CODECS_P_H
#define OSTREL_TAMBER_CODECS_P_H

#include "tamber/tamber.h"

#include <QtGlobal>

#include <climits>
#include <cstring>

namespace Tamber {
namespace Internal {

// The codec singletons, one per file that implements them.
Codec *base64Codec();
Codec *bCodec();
Codec *quotedPrintableCodec();
Codec *qCodec();
Codec *rfc2231Codec();
Codec *uuencodeCodec();

inline int newlineLength(NewlineType nl)
{
    return nl == NewlineCRLF ? 2 : 1;
}

// Appends the line break of the given mode at out; returns its length.
inline int writeNewline(char *out, NewlineType nl)
{
    if (nl == NewlineCRLF) {
        out[0] = '\r';
        out[1] = '\n';
        return 2;
    }
    out[0] = '\n';
    return 1;
}

// Sizes are computed in 64 bits and clamped, so a bound never wraps around.
inline int clampSize(qint64 size)
{
    return size > INT_MAX ? INT_MAX : (size < 0 ? 0 : int(size));
}

inline char upperHexDigit(unsigned int value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

// 0..15 for a hex digit of either case, -1 otherwise.
inline int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const unsigned char lower = c | 0x20;
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

// Output that a codec step produced but could not write because the
// caller's buffer was full; written first on the next call.
class PendingOutput
{
public:
    enum { Capacity = 96 };

    bool isEmpty() const { return m_pos == m_len; }

    // Writes what fits of the pending bytes; true when none remain.
    bool flush(char *&dcursor, const char *const dend)
    {
        const int room = int(dend - dcursor);
        const int n = qMin(room, m_len - m_pos);
        if (n > 0) {
            std::memcpy(dcursor, m_buf + m_pos, size_t(n));
            dcursor += n;
            m_pos += n;
        }
        if (m_pos == m_len) {
            m_pos = m_len = 0;
            return true;
        }
        return false;
    }

    // Writes bytes to the output, keeping what does not fit. Only called
    // while nothing is pending; n never exceeds Capacity.
    void write(const char *bytes, int n, char *&dcursor, const char *const dend)
    {
        Q_ASSERT(isEmpty() && n <= Capacity);
        const int room = int(dend - dcursor);
        const int direct = qMin(room, n);
        if (direct > 0) {
            std::memcpy(dcursor, bytes, size_t(direct));
            dcursor += direct;
        }
        if (direct < n) {
            std::memcpy(m_buf, bytes + direct, size_t(n - direct));
            m_pos = 0;
            m_len = n - direct;
        }
    }

private:
    char m_buf[Capacity];
    int m_pos = 0;
    int m_len = 0;
};

} // namespace Internal
} // namespace Tamber

#endif
