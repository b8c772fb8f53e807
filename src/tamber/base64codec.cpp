// Base64 (RFC 2045 section 6.8) and the RFC 2047 "B" encoding, which is
// base64 without line breaks (RFC 2047 section 4.1).
#include "tamber/codecs_p.h"
#include "tamber/tamber.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define OSTREL_BASE64_AVX2 1
#include <immintrin.h>
#endif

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

#ifdef OSTREL_BASE64_AVX2
// Eight whole quanta at a time while the next 32 characters are all in the
// alphabet and the output has room for their 24 bytes; the first character
// of any other kind (a line break, "=", garbage) hands over to the scalar
// path, which then reads the rest exactly as it would have read the whole
// run. After W. Mula and D. Lemire, "Faster Base64 Encoding and Decoding
// Using AVX2 Instructions" (ACM TOW 2018): the low and the high nibble of
// every character look up two class masks that meet only outside the
// alphabet; the high nibble picks the offset that turns the character into
// its sextet; multiply-adds and two shuffles pack four sextets into three
// bytes.
struct Avx2Block {
    __m256i sextets;
    unsigned int invalidMask; // bit i: character i is outside the alphabet
};

__attribute__((target("avx2"))) inline Avx2Block classifyAvx2(const unsigned char *s)
{
    const __m256i lowNibbleClass = _mm256_setr_epi8(
        0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A,
        0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highNibbleClass = _mm256_setr_epi8(
        0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // "/" (index 1), "+" (2), digits (3), "A"-"O" (4), "P"-"Z" (5), "a"-"o" (6), "p"-"z" (7)
    const __m256i sextetOffset = _mm256_setr_epi8(
        0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slashAndNibbleMask = _mm256_set1_epi8(0x2F);

    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(chars, 4), slashAndNibbleMask);
    const __m256i lowNibbles = _mm256_and_si256(chars, slashAndNibbleMask);
    const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(lowNibbleClass, lowNibbles),
                                             _mm256_shuffle_epi8(highNibbleClass, highNibbles));
    const __m256i isSlash = _mm256_cmpeq_epi8(chars, slashAndNibbleMask);
    const __m256i offsets = _mm256_shuffle_epi8(sextetOffset, _mm256_add_epi8(isSlash, highNibbles));
    Avx2Block block;
    block.sextets = _mm256_add_epi8(chars, offsets);
    block.invalidMask = ~static_cast<unsigned int>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(classes, _mm256_setzero_si256())));
    return block;
}

// Writes exactly the 24 bytes of eight quanta of sextets at out.
__attribute__((target("avx2"))) inline void packAvx2(__m256i sextets, char *out)
{
    const __m256i pairs = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
    const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i byteOrder = _mm256_setr_epi8(
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, byteOrder),
                                                      _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm256_extracti128_si256(bytes, 1));
}

__attribute__((target("avx2"))) void decodeBlocksAvx2(const unsigned char *&scursor, const unsigned char *const e,
                                                      char *&dcursor, const char *const dend)
{
    // Local cursors: stores through the output pointer cannot then alias them.
    const unsigned char *s = scursor;
    char *d = dcursor;
    while (e - s >= 32 && dend - d >= 24) {
        const Avx2Block block = classifyAvx2(s);
        if (block.invalidMask == 0) {
            packAvx2(block.sextets, d);
            s += 32;
            d += 24;
            continue;
        }
        // The run ends inside this block, after whole quanta (an encoded
        // line of 76 characters, say): its quanta are packed with the
        // block's, and only their bytes count; the bytes packed from the
        // characters after the run lie beyond the output cursor, in the
        // room checked above, where the next bytes will be written.
        const int run = __builtin_ctz(block.invalidMask);
        if (run % 4 != 0) {
            break;
        }
        if (run > 0) {
            packAvx2(block.sextets, d);
            s += run;
            d += run / 4 * 3;
        }
        // Between quanta the scalar path skips what is outside the alphabet
        // (line breaks); "=" and the rest are its to read.
        const unsigned char *const skipStart = s;
        while (s != e && decodeTable.value[*s] == NotInAlphabet) {
            ++s;
        }
        if (s == skipStart) {
            break;
        }
    }
    scursor = s;
    dcursor = d;
}
#endif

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
#ifdef OSTREL_BASE64_AVX2
            if (hasAvx2()) {
                decodeBlocksAvx2(s, e, dcursor, dend);
            }
#endif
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
