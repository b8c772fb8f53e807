// Quoted-printable content transfer encoding (RFC 2045 section 6.7).
#include "tamber/codecs_p.h"

namespace Tamber {
namespace Internal {
namespace {

// RFC 2045 section 6.7 rule 5: encoded lines are at most 76 characters,
// the "=" of a soft line break included.
const int maxLineContent = 75;

// Rule 2: "!" through "~" except "=" stand for themselves.
struct LiteralTable {
    bool literal[256];
    constexpr LiteralTable()
        : literal()
    {
        for (int c = 0; c < 256; ++c) {
            literal[c] = c >= 33 && c <= 126 && c != '=';
        }
    }
};

constexpr LiteralTable literalTable;

inline bool isWhitespace(unsigned char c)
{
    return c == ' ' || c == '\t';
}

class QuotedPrintableEncoder : public Encoder
{
public:
    explicit QuotedPrintableEncoder(NewlineType nl)
        : m_newline(nl)
    {
    }

    bool encode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        while (scursor != send) {
            if (dend - dcursor >= maxOutputPerByte) {
                copyLiterals(scursor, send, dcursor, dend);
                if (scursor == send) {
                    break;
                }
                encodeByte(static_cast<unsigned char>(*scursor++), dcursor);
                continue;
            }
            char chunk[maxOutputPerByte];
            char *out = chunk;
            encodeByte(static_cast<unsigned char>(*scursor++), out);
            m_pending.write(chunk, int(out - chunk), dcursor, dend);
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
        char chunk[maxOutputPerByte];
        char *out = chunk;
        // The end of the data ends the last line: white space there is
        // encoded (rule 3), a held CR is no line break.
        if (m_heldCR) {
            m_heldCR = false;
            writeHeldWhitespace(out, false);
            writeToken(out, '\r');
        } else {
            writeHeldWhitespace(out, true);
        }
        m_pending.write(chunk, int(out - chunk), dcursor, dend);
        return m_pending.isEmpty();
    }

private:
    // Held white space, a held CR, the byte itself, each after a soft break.
    enum { maxOutputPerByte = 32 };

    // The common case: a run of bytes that stand for themselves, with
    // nothing held and room on the line.
    void copyLiterals(const char *&scursor, const char *const send, char *&dcursor, const char *const dend)
    {
        if (m_heldWhitespace || m_heldCR) {
            return;
        }
        int room = qMin(int(qMin<qint64>(send - scursor, dend - dcursor)), maxLineContent - m_lineLength);
        while (room > 0 && literalTable.literal[static_cast<unsigned char>(*scursor)]) {
            *dcursor++ = *scursor++;
            ++m_lineLength;
            --room;
        }
    }

    // A SP or HT is held until the next byte shows whether it ends a line;
    // in CRLF mode a CR is held until we know whether LF follows.
    void encodeByte(unsigned char c, char *&out)
    {
        const bool crlfMode = m_newline == NewlineCRLF;
        if (m_heldCR) {
            m_heldCR = false;
            if (c == '\n') {
                writeHeldWhitespace(out, true);
                writeHardBreak(out);
                return;
            }
            writeHeldWhitespace(out, false);
            writeToken(out, '\r');
        }
        if (c == '\r' && crlfMode) {
            m_heldCR = true;
            return;
        }
        if (c == '\n') {
            // Rule 4: a line break of the input is a line break of the output.
            writeHeldWhitespace(out, true);
            writeHardBreak(out);
            return;
        }
        writeHeldWhitespace(out, false);
        if (isWhitespace(c)) {
            m_heldWhitespace = c;
            return;
        }
        writeToken(out, c);
    }

    void writeHeldWhitespace(char *&out, bool endsLine)
    {
        if (!m_heldWhitespace) {
            return;
        }
        const unsigned char c = m_heldWhitespace;
        m_heldWhitespace = 0;
        if (endsLine) {
            writeEscaped(out, c); // rule 3: no white space at the end of a line
        } else {
            writeLiteral(out, c);
        }
    }

    void writeToken(char *&out, unsigned char c)
    {
        if (literalTable.literal[c]) {
            writeLiteral(out, c);
        } else {
            writeEscaped(out, c);
        }
    }

    void writeLiteral(char *&out, unsigned char c)
    {
        makeRoom(out, 1);
        *out++ = char(c);
        m_lineLength += 1;
    }

    void writeEscaped(char *&out, unsigned char c)
    {
        makeRoom(out, 3);
        out[0] = '=';
        out[1] = upperHexDigit(c >> 4);
        out[2] = upperHexDigit(c);
        out += 3;
        m_lineLength += 3;
    }

    // Rule 5: a soft line break before a token that would not fit.
    void makeRoom(char *&out, int tokenLength)
    {
        if (m_lineLength + tokenLength > maxLineContent) {
            *out++ = '=';
            out += writeNewline(out, m_newline);
            m_lineLength = 0;
        }
    }

    void writeHardBreak(char *&out)
    {
        out += writeNewline(out, m_newline);
        m_lineLength = 0;
    }

    PendingOutput m_pending;
    const NewlineType m_newline;
    int m_lineLength = 0;
    unsigned char m_heldWhitespace = 0;
    bool m_heldCR = false;
};

// Lenient decoding: "=XX" with hex digits of either case, soft line breaks
// "=\n", "=\r\n" and "=" followed by transport white space before the line
// break; an "=" that starts none of these is kept as it stands, and an "="
// at the very end of the data is a soft break whose line break was cut off
// (the last line of a body part before a multipart delimiter). Line breaks
// are copied as they are.
class QuotedPrintableDecoder : public Decoder
{
public:
    bool decode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        while (scursor != send) {
            if (m_state == Text) {
                if (!copyText(scursor, send, dcursor, dend)) {
                    return false;
                }
                if (scursor == send) {
                    break;
                }
                if (decodeWholeEscape(scursor, send, dcursor, dend)) {
                    continue;
                }
                ++scursor; // the "="
                m_state = AfterEquals;
                m_heldLength = 0;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(*scursor);
            if (!continueEscape(c, dcursor, dend)) {
                // The byte ends a malformed sequence: the sequence was kept
                // literally and the byte is read again as text.
                if (!m_pending.isEmpty()) {
                    return false;
                }
                continue;
            }
            ++scursor;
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
        if (m_state == AfterHexDigit) {
            writeMalformed(dcursor, dend);
        }
        // "=", "=\r" or "=" and white space at the end: a cut-off soft break.
        m_state = Text;
        return m_pending.isEmpty();
    }

private:
    enum State { Text, AfterEquals, AfterHexDigit, InPadding, AfterCR };

    // Copies bytes up to the next "=" or up to the end of the output.
    static bool copyText(const char *&scursor, const char *const send, char *&dcursor, const char *const dend)
    {
        const void *equals = std::memchr(scursor, '=', size_t(send - scursor));
        const char *const runEnd = equals ? static_cast<const char *>(equals) : send;
        const int run = int(runEnd - scursor);
        const int n = qMin(run, int(dend - dcursor));
        std::memcpy(dcursor, scursor, size_t(n));
        dcursor += n;
        scursor += n;
        return n == run;
    }

    // The common case: "=XX" or "=\n" wholly in the input, with room for
    // the byte. Anything else goes through the states one byte at a time.
    static bool decodeWholeEscape(const char *&scursor, const char *const send, char *&dcursor, const char *const dend)
    {
        if (send - scursor < 3) {
            return false;
        }
        const unsigned char first = static_cast<unsigned char>(scursor[1]);
        if (first == '\n') {
            scursor += 2;
            return true;
        }
        const int high = hexValue(first);
        const int low = hexValue(static_cast<unsigned char>(scursor[2]));
        if (high < 0 || low < 0 || dcursor == dend) {
            return false;
        }
        *dcursor++ = char((high << 4) | low);
        scursor += 3;
        return true;
    }

    // Feeds one byte after an "="; false when the byte does not belong to
    // the sequence (which is then written literally).
    bool continueEscape(unsigned char c, char *&dcursor, const char *const dend)
    {
        switch (m_state) {
        case AfterEquals:
            if (hexValue(c) >= 0) {
                m_firstDigit = c;
                m_state = AfterHexDigit;
                return true;
            }
            return continueSoftBreak(c, dcursor, dend);
        case AfterHexDigit:
            if (hexValue(c) >= 0) {
                const char byte = char((hexValue(m_firstDigit) << 4) | hexValue(c));
                m_state = Text;
                m_pending.write(&byte, 1, dcursor, dend);
                return true;
            }
            writeMalformed(dcursor, dend);
            return false;
        case InPadding:
            return continueSoftBreak(c, dcursor, dend);
        case AfterCR:
            if (c == '\n') {
                m_state = Text;
                return true;
            }
            writeMalformed(dcursor, dend);
            return false;
        case Text:
            break;
        }
        return false;
    }

    bool continueSoftBreak(unsigned char c, char *&dcursor, const char *const dend)
    {
        if (c == '\n') {
            m_state = Text;
            return true;
        }
        if (c == '\r') {
            m_state = AfterCR;
            return true;
        }
        if (isWhitespace(c) && m_heldLength < maxHeldWhitespace) {
            m_held[m_heldLength++] = char(c);
            m_state = InPadding;
            return true;
        }
        writeMalformed(dcursor, dend);
        return false;
    }

    // Writes the bytes of an unfinished sequence as they stood.
    void writeMalformed(char *&dcursor, const char *const dend)
    {
        char out[PendingOutput::Capacity];
        int n = 0;
        out[n++] = '=';
        if (m_state == AfterHexDigit) {
            out[n++] = char(m_firstDigit);
        } else {
            std::memcpy(out + n, m_held, size_t(m_heldLength));
            n += m_heldLength;
            if (m_state == AfterCR) {
                out[n++] = '\r';
            }
        }
        m_state = Text;
        m_heldLength = 0;
        m_pending.write(out, n, dcursor, dend);
    }

    enum { maxHeldWhitespace = 64 };

    PendingOutput m_pending;
    State m_state = Text;
    unsigned char m_firstDigit = 0;
    char m_held[maxHeldWhitespace];
    int m_heldLength = 0;
};

class QuotedPrintableCodec : public Codec
{
public:
    int maxEncodedSizeFor(int insize, NewlineType nl) const override
    {
        // Each byte gives at most three characters (or one line break);
        // a soft break follows a line of more than 72 characters.
        const qint64 n = qMax(insize, 0);
        const qint64 softBreaks = n / 24 + 1;
        return clampSize(3 * n + softBreaks * (1 + newlineLength(nl)));
    }

    int maxDecodedSizeFor(int insize, NewlineType) const override
    {
        return qMax(insize, 0); // no input byte yields more than one byte
    }

    Encoder *makeEncoder(NewlineType nl) const override
    {
        return new QuotedPrintableEncoder(nl);
    }

    Decoder *makeDecoder(NewlineType) const override
    {
        return new QuotedPrintableDecoder;
    }

    const char *name() const override
    {
        return "quoted-printable";
    }
};

} // namespace

Codec *quotedPrintableCodec()
{
    static QuotedPrintableCodec codec;
    return &codec;
}

} // namespace Internal

QByteArray quotedPrintableEncode(const QByteArray &in, bool useCRLF)
{
    return Internal::quotedPrintableCodec()->encode(in, useCRLF ? NewlineCRLF : NewlineLF);
}

QByteArray quotedPrintableDecode(const QByteArray &in)
{
    return Internal::quotedPrintableCodec()->decode(in);
}

} // namespace Tamber
