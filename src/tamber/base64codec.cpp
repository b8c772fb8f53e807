// Base64 (RFC 2045 section 6.8) and the RFC 2047 "B" encoding, which is
// base64 without line breaks (RFC 2047 section 4.1).
#include "tamber/codecs_p.h"

namespace Tamber {
namespace Internal {
namespace {

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// RFC 2045 section 6.8: encoded lines are no longer than 76 characters.
const int base64LineLength = 76;

enum : unsigned char { NotInAlphabet = 0x80, PadCharacter = 0x40 };

struct Base64DecodeTable {
    unsigned char value[256];
    constexpr Base64DecodeTable()
        : value()
    {
        for (int i = 0; i < 256; ++i) {
            value[i] = NotInAlphabet;
        }
        for (int i = 0; i < 64; ++i) {
            value[static_cast<unsigned char>(base64Alphabet[i])] = static_cast<unsigned char>(i);
        }
        value[static_cast<unsigned char>('=')] = PadCharacter;
    }
};

constexpr Base64DecodeTable decodeTable;

// Decodes by collecting six bits per alphabet character and writing each
// byte as soon as its eight bits are there, so a missing "=" padding costs
// nothing. Characters outside the alphabet (line breaks, white space,
// garbage) are skipped (RFC 2045 section 6.8); "=" ends the data.
class Base64Decoder : public Decoder
{
public:
    bool decode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        if (m_seenPadding) {
            scursor = send;
            return true;
        }
        const unsigned char *s = reinterpret_cast<const unsigned char *>(scursor);
        const unsigned char *const e = reinterpret_cast<const unsigned char *>(send);
        bool complete = true;
        while (s != e) {
            if (m_bitCount == 0) {
                decodeQuads(s, e, dcursor, dend);
                if (s == e) {
                    break;
                }
            }
            const unsigned char value = decodeTable.value[*s++];
            if (value == PadCharacter) {
                // The bits that remain belong to no byte (RFC 4648 section 3.5).
                m_seenPadding = true;
                s = e;
                break;
            }
            if (value & NotInAlphabet) {
                continue;
            }
            m_bits = (m_bits << 6) | value;
            m_bitCount += 6;
            if (m_bitCount >= 8) {
                m_bitCount -= 8;
                const char byte = char((m_bits >> m_bitCount) & 0xFF);
                m_bits &= (1u << m_bitCount) - 1;
                m_pending.write(&byte, 1, dcursor, dend);
                if (!m_pending.isEmpty()) {
                    complete = false;
                    break;
                }
            }
        }
        scursor = reinterpret_cast<const char *>(s);
        return complete;
    }

    bool finish(char *&dcursor, const char *const dend) override
    {
        return m_pending.flush(dcursor, dend);
    }

private:
    // The hot loop: alphabet characters into bytes, a whole quantum at a
    // time, while the input holds one and the output has room. Skipped
    // bytes between quanta (line breaks) leave the state as it is.
    static void decodeQuads(const unsigned char *&s, const unsigned char *const e, char *&dcursor, const char *const dend)
    {
        for (;;) {
            while (e - s >= 8 && dend - dcursor >= 6 && decodeQuad(s, dcursor) && decodeQuad(s + 4, dcursor + 3)) {
                s += 8;
                dcursor += 6;
            }
            if (e - s < 4 || dend - dcursor < 3) {
                return;
            }
            if (decodeQuad(s, dcursor)) {
                s += 4;
                dcursor += 3;
            } else if (decodeTable.value[*s] == NotInAlphabet) {
                ++s;
            } else {
                return; // padding or a skipped byte inside the quantum: the careful path
            }
        }
    }

    // Writes three bytes when the four characters at s are all alphabet
    // characters; writes nothing otherwise.
    static inline bool decodeQuad(const unsigned char *s, char *out)
    {
        const quint32 a = decodeTable.value[s[0]];
        const quint32 b = decodeTable.value[s[1]];
        const quint32 c = decodeTable.value[s[2]];
        const quint32 d = decodeTable.value[s[3]];
        if ((a | b | c | d) & 0xC0) {
            return false;
        }
        const quint32 triple = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = char(triple >> 16);
        out[1] = char((triple >> 8) & 0xFF);
        out[2] = char(triple & 0xFF);
        return true;
    }

    PendingOutput m_pending;
    unsigned int m_bits = 0;
    int m_bitCount = 0;
    bool m_seenPadding = false;
};

class Base64Encoder : public Encoder
{
public:
    Base64Encoder(bool insertLineBreaks, NewlineType nl)
        : m_insertLineBreaks(insertLineBreaks)
        , m_newline(nl)
    {
    }

    bool encode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        while (scursor != send) {
            if (m_groupLength == 0) {
                encodeWholeGroups(scursor, send, dcursor, dend);
                if (scursor == send) {
                    break;
                }
            }
            m_group[m_groupLength++] = static_cast<unsigned char>(*scursor++);
            if (m_groupLength == 3) {
                char out[8];
                const int n = writeGroup(out, 3);
                m_groupLength = 0;
                m_pending.write(out, n, dcursor, dend);
                if (!m_pending.isEmpty()) {
                    return false;
                }
            }
        }
        return true;
    }

    bool finish(char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        if (m_groupLength > 0) {
            char out[8];
            const int n = writeGroup(out, m_groupLength);
            m_groupLength = 0;
            m_pending.write(out, n, dcursor, dend);
        }
        return m_pending.isEmpty();
    }

private:
    void encodeWholeGroups(const char *&scursor, const char *const send, char *&dcursor, const char *const dend)
    {
        const unsigned char *s = reinterpret_cast<const unsigned char *>(scursor);
        while (send - reinterpret_cast<const char *>(s) >= 3 && dend - dcursor >= 6) {
            if (m_insertLineBreaks && m_lineLength >= base64LineLength) {
                dcursor += writeNewline(dcursor, m_newline);
                m_lineLength = 0;
            }
            const quint32 triple = (quint32(s[0]) << 16) | (quint32(s[1]) << 8) | s[2];
            dcursor[0] = base64Alphabet[triple >> 18];
            dcursor[1] = base64Alphabet[(triple >> 12) & 0x3F];
            dcursor[2] = base64Alphabet[(triple >> 6) & 0x3F];
            dcursor[3] = base64Alphabet[triple & 0x3F];
            dcursor += 4;
            m_lineLength += 4;
            s += 3;
        }
        scursor = reinterpret_cast<const char *>(s);
    }

    // Writes the four characters of a group of 1..3 input bytes, padded
    // with "=", preceded by a line break when the line is full.
    int writeGroup(char *out, int length)
    {
        int n = 0;
        if (m_insertLineBreaks && m_lineLength >= base64LineLength) {
            n += writeNewline(out, m_newline);
            m_lineLength = 0;
        }
        const unsigned int b0 = m_group[0];
        const unsigned int b1 = length > 1 ? m_group[1] : 0;
        const unsigned int b2 = length > 2 ? m_group[2] : 0;
        const unsigned int triple = (b0 << 16) | (b1 << 8) | b2;
        out[n++] = base64Alphabet[(triple >> 18) & 0x3F];
        out[n++] = base64Alphabet[(triple >> 12) & 0x3F];
        out[n++] = length > 1 ? base64Alphabet[(triple >> 6) & 0x3F] : '=';
        out[n++] = length > 2 ? base64Alphabet[triple & 0x3F] : '=';
        m_lineLength += 4;
        return n;
    }

    PendingOutput m_pending;
    const bool m_insertLineBreaks;
    const NewlineType m_newline;
    unsigned char m_group[3] = {0, 0, 0};
    int m_groupLength = 0;
    int m_lineLength = 0;
};

class Base64Codec : public Codec
{
public:
    Base64Codec(const char *name, bool insertLineBreaks)
        : m_name(name)
        , m_insertLineBreaks(insertLineBreaks)
    {
    }

    int maxEncodedSizeFor(int insize, NewlineType nl) const override
    {
        const qint64 characters = (qint64(qMax(insize, 0)) + 2) / 3 * 4;
        qint64 size = characters;
        if (m_insertLineBreaks && characters > 0) {
            const qint64 lines = (characters + base64LineLength - 1) / base64LineLength;
            size += (lines - 1) * newlineLength(nl);
        }
        return clampSize(size);
    }

    int maxDecodedSizeFor(int insize, NewlineType) const override
    {
        // Every alphabet character carries six bits; nothing else yields output.
        return clampSize(qint64(qMax(insize, 0)) * 3 / 4);
    }

    Encoder *makeEncoder(NewlineType nl) const override
    {
        return new Base64Encoder(m_insertLineBreaks, nl);
    }

    Decoder *makeDecoder(NewlineType) const override
    {
        return new Base64Decoder;
    }

    const char *name() const override
    {
        return m_name;
    }

private:
    const char *const m_name;
    const bool m_insertLineBreaks;
};

} // namespace

Codec *base64Codec()
{
    static Base64Codec codec("base64", true);
    return &codec;
}

Codec *bCodec()
{
    static Base64Codec codec("b", false);
    return &codec;
}

} // namespace Internal

QByteArray base64Encode(const QByteArray &in, bool insertLineBreaks)
{
    const Codec *codec = insertLineBreaks ? Internal::base64Codec() : Internal::bCodec();
    return codec->encode(in);
}

QByteArray base64Decode(const QByteArray &in)
{
    return Internal::bCodec()->decode(in);
}

} // namespace Tamber
