// The escape-per-byte encodings: RFC 2047 "Q" (section 4.2) and the
// percent-encoding of RFC 2231 extended parameter values (section 4).
#include "tamber/codecs_p.h"

namespace Tamber {
namespace Internal {
namespace {

// Escapes and unescapes bytes one at a time, driven by a constant table that says which bytes
// stand for themselves. One encoder and one decoder serve both styles; the codec passes its style
// by reference to each coder it makes. Results go through a PendingOutput, so a full buffer ends
// the call with false, and the next call flushes the remainder before reading on. finish must
// follow the last decode, since an escape cut off by the end of input is held until then.
struct EscapeStyle {
    char escape;            // "=" for Q, "%" for RFC 2231
    bool underscoreIsSpace; // RFC 2047 section 4.2 (2)
    bool literal[256];      // bytes the encoder writes as they are
};

// RFC 2047 section 5 (3): the most restrictive set, valid in every place
// an encoded-word may stand: letters, digits, "!", "*", "+", "-", "/".
constexpr EscapeStyle makeQStyle()
{
    EscapeStyle style{'=', true, {}};
    for (int c = 0; c < 256; ++c) {
        // "_" has to stay out of this set: it is written as "=5F", because a bare one would decode
        // to a space.
        style.literal[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
    }
    return style;
}

// RFC 2231 section 7: attribute-char := <any (US-ASCII) CHAR except SPACE,
// CTLs, "*", "'", "%", or tspecials>.
constexpr bool isRfc2231Special(int c)
{
    return c == '*' || c == '\'' || c == '%' || c == '(' || c == ')' || c == '<' || c == '>' || c == '@'
        || c == ',' || c == ';' || c == ':' || c == '\\' || c == '"' || c == '/' || c == '[' || c == ']'
        || c == '?' || c == '=';
}

constexpr EscapeStyle makeRfc2231Style()
{
    EscapeStyle style{'%', false, {}};
    for (int c = 0; c < 256; ++c) {
        // The range leaves out controls, space, DEL and everything from 0x80 up, so those bytes
        // are escaped.
        style.literal[c] = c > 32 && c < 127 && !isRfc2231Special(c);
    }
    return style;
}

constexpr EscapeStyle qStyle = makeQStyle();
constexpr EscapeStyle rfc2231Style = makeRfc2231Style();

class EscapeEncoder : public Encoder
{
public:
    explicit EscapeEncoder(const EscapeStyle &style)
        : m_style(style)
    {
    }

    bool encode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        while (scursor != send) {
            // Unsigned, because a negative char would index before the start of the table.
            const unsigned char c = static_cast<unsigned char>(*scursor++);
            char out[3];
            int n = 0;
            if (m_style.literal[c]) {
                out[n++] = char(c);
            } else if (c == ' ' && m_style.underscoreIsSpace) {
                out[n++] = '_';
            } else {
                out[n++] = m_style.escape;
                // Byte 0xE9 gives "E" here and "9" next; upperHexDigit masks off the upper bits
                // itself.
                out[n++] = upperHexDigit(c >> 4);
                out[n++] = upperHexDigit(c);
            }
            m_pending.write(out, n, dcursor, dend);
            if (!m_pending.isEmpty()) {
                // The byte is already consumed and its unwritten part is pending, so the caller
                // goes on from scursor and must not pass it again.
                return false;
            }
        }
        return true;
    }

    bool finish(char *&dcursor, const char *const dend) override
    {
        return m_pending.flush(dcursor, dend);
    }

private:
    const EscapeStyle &m_style;
    PendingOutput m_pending;
};

// Escape and two hex digits (either case) give one byte; an escape that is
// not followed by two hex digits is kept as it stands.
class EscapeDecoder : public Decoder
{
public:
    explicit EscapeDecoder(const EscapeStyle &style)
        : m_style(style)
    {
    }

    bool decode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        while (scursor != send) {
            const unsigned char c = static_cast<unsigned char>(*scursor);
            // In "==41" the second "=" releases the first as text, then is read again and starts
            // an escape of its own: the result is "=A".
            if (m_heldLength > 0 && hexValue(c) < 0) {
                // Malformed: keep what was held, read the byte again.
                writeHeld(dcursor, dend);
                if (!m_pending.isEmpty()) {
                    return false;
                }
                continue;
            }
            ++scursor;
            char byte;
            if (m_heldLength == 0) {
                if (c == static_cast<unsigned char>(m_style.escape)) {
                    m_held[m_heldLength++] = char(c);
                    continue;
                }
                byte = (c == '_' && m_style.underscoreIsSpace) ? ' ' : char(c);
            } else if (m_heldLength == 1) {
                // Surely a hex digit, as the check above has turned away anything else.
                m_held[m_heldLength++] = char(c);
                continue;
            } else {
                // "=4a" gives 4 << 4 | 10 = 0x4A, "J".
                byte = char((hexValue(static_cast<unsigned char>(m_held[1])) << 4) | hexValue(c));
                m_heldLength = 0;
            }
            m_pending.write(&byte, 1, dcursor, dend);
            if (!m_pending.isEmpty()) {
                return false;
            }
        }
        return true;
    }

    bool finish(char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        // Input that ends in "=4" keeps those two characters as text. Calling again after false is
        // fine: nothing is held by then.
        writeHeld(dcursor, dend);
        return m_pending.isEmpty();
    }

private:
    // Needs m_pending empty. The held length can be reset even when the output is full, because
    // write has copied what did not fit.
    void writeHeld(char *&dcursor, const char *const dend)
    {
        m_pending.write(m_held, m_heldLength, dcursor, dend);
        m_heldLength = 0;
    }

    const EscapeStyle &m_style;
    PendingOutput m_pending;
    // The escape and its first digit, kept between calls so that an escape may be split across
    // input buffers.
    char m_held[2];
    int m_heldLength = 0;
};

class EscapeCodec : public Codec
{
public:
    EscapeCodec(const char *name, const EscapeStyle &style)
        : m_name(name)
        , m_style(style)
    {
    }

    int maxEncodedSizeFor(int insize, NewlineType) const override
    {
        // Worst case: every byte becomes an escape and two digits.
        return clampSize(qint64(qMax(insize, 0)) * 3);
    }

    int maxDecodedSizeFor(int insize, NewlineType) const override
    {
        // No input character yields more than one byte, malformed escapes included.
        return qMax(insize, 0);
    }

    Encoder *makeEncoder(NewlineType) const override
    {
        return new EscapeEncoder(m_style);
    }

    Decoder *makeDecoder(NewlineType) const override
    {
        return new EscapeDecoder(m_style);
    }

    const char *name() const override
    {
        return m_name;
    }

private:
    const char *const m_name;
    const EscapeStyle &m_style;
};

} // namespace

Codec *qCodec()
{
    // Shared by all callers, who must not delete it; conversion state lives in the coders.
    static EscapeCodec codec("q", qStyle);
    return &codec;
}

Codec *rfc2231Codec()
{
    static EscapeCodec codec("x-ostrel-rfc2231", rfc2231Style);
    return &codec;
}

} // namespace Internal
} // namespace Tamber
