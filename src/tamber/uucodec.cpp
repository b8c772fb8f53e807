// uuencode: lines of a length character and groups of four characters,
// each character 32 plus six bits, with "`" written for zero.
#include "tamber/codecs_p.h"

#include <QScopedPointer>

namespace Tamber {
namespace Internal {
namespace {

const int bytesPerLine = 45; // the "M" lines

inline char uuChar(unsigned int sixBits)
{
    sixBits &= 0x3F;
    return sixBits ? char(' ' + sixBits) : '`';
}

// Space and "`" both stand for zero.
inline bool isUuChar(unsigned char c)
{
    return c >= ' ' && c <= '`';
}

inline unsigned int uuValue(unsigned char c)
{
    return (c - ' ') & 0x3F;
}

class UuEncoder : public Encoder
{
public:
    explicit UuEncoder(NewlineType nl)
        : m_newline(nl)
    {
    }

    bool encode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        while (scursor != send) {
            const int n = qMin(int(send - scursor), bytesPerLine - m_lineLength);
            std::memcpy(m_line + m_lineLength, scursor, size_t(n));
            m_lineLength += n;
            scursor += n;
            if (m_lineLength == bytesPerLine) {
                writeLine(dcursor, dend);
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
        if (m_lineLength > 0) {
            writeLine(dcursor, dend);
        }
        return m_pending.isEmpty();
    }

private:
    void writeLine(char *&dcursor, const char *const dend)
    {
        char out[PendingOutput::Capacity];
        int n = 0;
        out[n++] = uuChar(unsigned(m_lineLength));
        for (int i = 0; i < m_lineLength; i += 3) {
            const unsigned int b0 = static_cast<unsigned char>(m_line[i]);
            const unsigned int b1 = i + 1 < m_lineLength ? static_cast<unsigned char>(m_line[i + 1]) : 0;
            const unsigned int b2 = i + 2 < m_lineLength ? static_cast<unsigned char>(m_line[i + 2]) : 0;
            out[n++] = uuChar(b0 >> 2);
            out[n++] = uuChar((b0 << 4) | (b1 >> 4));
            out[n++] = uuChar((b1 << 2) | (b2 >> 6));
            out[n++] = uuChar(b2);
        }
        n += writeNewline(out + n, m_newline);
        m_lineLength = 0;
        m_pending.write(out, n, dcursor, dend);
    }

    PendingOutput m_pending;
    const NewlineType m_newline;
    char m_line[bytesPerLine];
    int m_lineLength = 0;
};

// Reads line by line. Lines that are no uuencoded data (a "begin" line,
// text around the data, lines of the wrong length) are skipped; an "end"
// line ends the data. Each line's length character says how many bytes it
// holds; a line one character short (a trailing space lost in transport)
// is still read.
class UuDecoder : public Decoder
{
public:
    bool decode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) override
    {
        if (!m_pending.flush(dcursor, dend)) {
            return false;
        }
        while (scursor != send) {
            if (m_ended) {
                scursor = send;
                break;
            }
            const void *newline = std::memchr(scursor, '\n', size_t(send - scursor));
            const char *const lineEnd = newline ? static_cast<const char *>(newline) : send;
            if (m_lineLength == 0 && !m_lineTooLong && newline) {
                // A whole line in the input: read it where it stands.
                decodeLine(scursor, int(lineEnd - scursor), dcursor, dend);
            } else {
                collect(scursor, lineEnd);
                if (newline) {
                    decodeLine(m_line, m_lineLength, dcursor, dend);
                    m_lineLength = 0;
                    m_lineTooLong = false;
                }
            }
            scursor = newline ? lineEnd + 1 : send;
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
        if (!m_ended && (m_lineLength > 0 || m_lineTooLong)) {
            decodeLine(m_line, m_lineLength, dcursor, dend); // a last line without a line break
            m_lineLength = 0;
            m_lineTooLong = false;
        }
        return m_pending.isEmpty();
    }

private:
    // 1 length character, 84 data characters for the largest length (63),
    // two check characters and a CR.
    enum { maxLineLength = 88 };

    // Keeps the start of a line that continues in the next input chunk.
    void collect(const char *begin, const char *end)
    {
        const int n = int(qMin<qint64>(end - begin, maxLineLength - m_lineLength));
        std::memcpy(m_line + m_lineLength, begin, size_t(n));
        m_lineLength += n;
        if (begin + n != end) {
            m_lineTooLong = true;
        }
    }

    void decodeLine(const char *line, int length, char *&dcursor, const char *const dend)
    {
        if (m_lineTooLong || length > maxLineLength) {
            return; // no data line is that long
        }
        if (length > 0 && line[length - 1] == '\r') {
            --length;
        }
        if (isEndLine(line, length)) {
            m_ended = true;
            return;
        }
        char out[PendingOutput::Capacity];
        const int n = decodeDataLine(reinterpret_cast<const unsigned char *>(line), length, out);
        if (n > 0) {
            m_pending.write(out, n, dcursor, dend);
        }
    }

    static bool isEndLine(const char *line, int length)
    {
        while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t')) {
            --length;
        }
        return length == 3 && std::memcmp(line, "end", 3) == 0;
    }

    // The bytes of one data line, or 0 when the line is no data line.
    static int decodeDataLine(const unsigned char *line, int length, char *out)
    {
        if (length < 1) {
            return 0;
        }
        for (int i = 0; i < length; ++i) {
            if (!isUuChar(line[i])) {
                return 0;
            }
        }
        const int byteCount = int(uuValue(line[0]));
        const int needed = (byteCount * 4 + 2) / 3;     // characters that carry the bytes
        const int wholeGroups = (byteCount + 2) / 3 * 4; // as usually written
        const int dataLength = length - 1;
        if (byteCount == 0 || dataLength < needed - 1 || dataLength > wholeGroups + 2) {
            return 0;
        }
        unsigned char data[maxLineLength];
        std::memcpy(data, line + 1, size_t(dataLength));
        std::memset(data + dataLength, ' ', size_t(maxLineLength - dataLength));
        int n = 0;
        for (int i = 0; n < byteCount; i += 4) {
            const unsigned int quad = (uuValue(data[i]) << 18) | (uuValue(data[i + 1]) << 12)
                | (uuValue(data[i + 2]) << 6) | uuValue(data[i + 3]);
            out[n++] = char(quad >> 16);
            if (n < byteCount) {
                out[n++] = char((quad >> 8) & 0xFF);
            }
            if (n < byteCount) {
                out[n++] = char(quad & 0xFF);
            }
        }
        return n;
    }

    PendingOutput m_pending;
    char m_line[maxLineLength];
    int m_lineLength = 0;
    bool m_lineTooLong = false;
    bool m_ended = false;
};

class UuCodec : public Codec
{
public:
    int maxEncodedSizeFor(int insize, NewlineType nl) const override
    {
        const qint64 n = qMax(insize, 0);
        const qint64 wholeLines = n / bytesPerLine;
        const qint64 rest = n % bytesPerLine;
        qint64 size = wholeLines * (1 + bytesPerLine / 3 * 4 + newlineLength(nl));
        if (rest > 0) {
            size += 1 + (rest + 2) / 3 * 4 + newlineLength(nl);
        }
        return clampSize(size);
    }

    int maxDecodedSizeFor(int insize, NewlineType) const override
    {
        // A line of k bytes yields at most 3/4 of its characters before the
        // line break, its length character included.
        return clampSize(qint64(qMax(insize, 0)) * 3 / 4);
    }

    Encoder *makeEncoder(NewlineType nl) const override
    {
        return new UuEncoder(nl);
    }

    Decoder *makeDecoder(NewlineType) const override
    {
        return new UuDecoder;
    }

    const char *name() const override
    {
        return "x-uuencode";
    }
};

// The data starts after a "begin <mode> <name>" line when there is one.
int dataStart(const QByteArray &in)
{
    int lineStart = 0;
    while (lineStart < in.size()) {
        int lineEnd = in.indexOf('\n', lineStart);
        if (lineEnd < 0) {
            lineEnd = in.size();
        }
        const char *line = in.constData() + lineStart;
        const int length = lineEnd - lineStart;
        if (length > 6 && std::memcmp(line, "begin ", 6) == 0 && line[6] >= '0' && line[6] <= '7') {
            return lineEnd < in.size() ? lineEnd + 1 : in.size();
        }
        lineStart = lineEnd + 1;
    }
    return 0;
}

} // namespace

Codec *uuencodeCodec()
{
    static UuCodec codec;
    return &codec;
}

} // namespace Internal

QByteArray uuencode(const QByteArray &in)
{
    return Internal::uuencodeCodec()->encode(in);
}

void uudecode(const QByteArray &in, QByteArray &out)
{
    const Codec *codec = Internal::uuencodeCodec();
    const int start = Internal::dataStart(in);
    const int inSize = in.size() - start;
    out.resize(codec->maxDecodedSizeFor(inSize)); // 3/4 of the input: always representable
    QScopedPointer<Decoder> decoder(codec->makeDecoder());
    const char *scursor = in.constData() + start;
    const char *const send = in.constData() + in.size();
    char *const dbegin = out.data();
    char *dcursor = dbegin;
    const char *const dend = dbegin + out.size();
    decoder->decode(scursor, send, dcursor, dend);
    decoder->finish(dcursor, dend);
    out.truncate(int(dcursor - dbegin));
}

QByteArray uudecode(const QByteArray &in)
{
    QByteArray out;
    uudecode(in, out);
    return out;
}

} // namespace Tamber
