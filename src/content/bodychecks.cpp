// The defects of a body's bytes: what its transfer encoding (RFC 2045
// section 6) and the line rules of RFC 5322 section 2.1.1 allow, and
// whether its charset is known and holds its characters. Checked once,
// when the body is first decoded after parse().
#include <ostrel/content.h>

#include "content/content_p.h"
#include "foundation/bytefinds_p.h"
#include "foundation/defectsink_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Ostrel {

namespace {

// RFC 2045 section 6.7 (5): encoded lines are no longer than 76 characters.
constexpr int maximumQuotedPrintableLine = 76;

// What a byte is in a base64 body (RFC 2045 section 6.8): a character of
// the alphabet, padding, white space that decoders skip, or invalid.
enum class Base64Class : unsigned char { Character, Padding, Space, Invalid };

struct Base64Classes {
    Base64Class table[256];
    constexpr Base64Classes()
        : table()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            const bool character = letter || (c >= '0' && c <= '9') || c == '+' || c == '/';
            const bool space = c == '\n' || c == '\r' || c == ' ' || c == '\t';
            table[c] = character ? Base64Class::Character
                : c == '='       ? Base64Class::Padding
                : space          ? Base64Class::Space
                                 : Base64Class::Invalid;
        }
    }
    Base64Class of(unsigned char c) const { return table[c]; }
};

constexpr Base64Classes base64Classes;

#if defined(__x86_64__) || defined(__i386__)
// The 32 bytes at @p p as a mask of the base64 characters and one of the
// line feeds (the bytes nearly every base64 body holds, up to its padding).
__attribute__((target("avx2"))) inline void classifyBase64Avx2(const char *p, quint32 &characters, quint32 &lineFeeds)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    // signed comparisons: the bytes from 0x80 up are negative, in no range
    const __m256i folded = _mm256_or_si256(bytes, _mm256_set1_epi8(0x20)); // a letter folded to lower case
    const __m256i letter = _mm256_and_si256(_mm256_cmpgt_epi8(folded, _mm256_set1_epi8('a' - 1)),
                                            _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), folded));
    const __m256i digit = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8('0' - 1)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), bytes));
    const __m256i sign = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('+')),
                                         _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('/')));
    characters = quint32(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(letter, digit), sign)));
    lineFeeds = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))));
}

// Past the leading steps of 32 bytes that hold only base64 characters and
// line feeds, adding their characters to @p characters.
__attribute__((target("avx2,popcnt"))) const char *skipPlainBase64Avx2(const char *p, const char *end, int &characters)
{
    for (; end - p >= 32; p += 32) {
        quint32 alphabet;
        quint32 lineFeeds;
        classifyBase64Avx2(p, alphabet, lineFeeds);
        if ((alphabet | lineFeeds) != 0xFFFFFFFFu) {
            break;
        }
        characters += __builtin_popcount(alphabet);
    }
    return p;
}
#endif

class BodyChecker
{
public:
    BodyChecker(const QByteArray &body, QVector<Defect> &defects)
        : m_begin(body.constData())
        , m_end(body.constData() + body.size())
        , m_defects(defects)
    {
    }

    void checkLines(bool quotedPrintable)
    {
        add(Defect::NulByte, findByte(m_begin, m_end, '\0'), [] {
            return QStringLiteral("the body holds a NUL byte, which only a binary body may hold");
        });
        add(Defect::BareCarriageReturn, findBareCarriageReturns(m_begin, m_end), [] {
            return QStringLiteral("the body holds a carriage return (0x0D) that is not part of a line end");
        });
        add(Defect::LineTooLong, findLongLines(m_begin, m_end, maximumWireLineLength), [] {
            return QStringLiteral("a line of the body is longer than 998 octets");
        });
        if (quotedPrintable) {
            add(Defect::QuotedPrintableLineTooLong, findLongLines(m_begin, m_end, maximumQuotedPrintableLine), [] {
                return QStringLiteral("a quoted-printable line is longer than 76 characters");
            });
        }
    }

    // The 8-bit bytes of the body as it stands, found once for both checks that need them.
    const ByteFind &rawEightBit()
    {
        if (!m_rawEightBitKnown) {
            m_rawEightBit = findEightBitBytes(m_begin, m_end);
            m_rawEightBitKnown = true;
        }
        return m_rawEightBit;
    }

    void checkSevenBit(const char *encodingName)
    {
        const ByteFind &eightBit = rawEightBit();
        add(Defect::EightBitUnder7Bit, eightBit, [&] {
            return QStringLiteral("the body is sent as %1 but holds 8-bit bytes (the first %2)")
                .arg(QLatin1String(encodingName), hexByte(byteAt(eightBit.first)));
        });
    }

    // base64 (RFC 2045 section 6.8): characters of the alphabet in groups
    // of four, the last group padded with "="; line breaks and other white
    // space are skipped by every decoder.
    void checkBase64()
    {
        ByteFind invalid;
        ByteFind misplacedPadding;
        int characters = 0;
        int padding = 0;
        const char *p = m_begin;
#if defined(__x86_64__) || defined(__i386__)
        if (Tamber::hasAvx2()) {
            p = skipPlainBase64Avx2(p, m_end, characters);
        }
#endif
        for (; p != m_end; ++p) {
            const Base64Class kind = base64Classes.of(static_cast<unsigned char>(*p));
            if (kind == Base64Class::Character) {
                // The decoder ends at the padding: what follows is not read.
                if (padding > 0) {
                    misplacedPadding.note(p - m_begin);
                } else {
                    ++characters;
                }
            } else if (kind == Base64Class::Padding) {
                ++padding;
            } else if (kind == Base64Class::Invalid) {
                invalid.note(p - m_begin);
            }
        }
        add(Defect::InvalidBase64Character, invalid, [&] {
            return QStringLiteral("the base64 body holds a character outside the base64 alphabet (%1); "
                                  "such characters were skipped")
                .arg(hexByte(byteAt(invalid.first)));
        });
        add(Defect::InvalidBase64Padding, misplacedPadding, [] {
            return QStringLiteral("base64 data follows the padding \"=\" that ends the encoded data; it was "
                                  "not decoded");
        });
        const int remainder = characters % 4;
        if (remainder == 1) {
            m_defects.append(Defect(Defect::TruncatedBase64Quantum, Defect::Body, -1, QByteArray(),
                                    QStringLiteral("the base64 data ends with a lone character, which "
                                                   "encodes no byte; it was dropped")));
        } else if (!misplacedPadding.isFound() && padding != (remainder == 0 ? 0 : 4 - remainder)) {
            const int needed = remainder == 0 ? 0 : 4 - remainder;
            const QString description =
                padding == 0 ? QStringLiteral("the base64 data ends without the padding it needs (%1 \"=\")").arg(needed)
                             : QStringLiteral("the base64 data ends with %1 padding \"=\" where it needs %2")
                                   .arg(padding)
                                   .arg(needed);
            m_defects.append(Defect(Defect::InvalidBase64Padding, Defect::Body, -1, QByteArray(), description));
        }
    }

    // quoted-printable (RFC 2045 section 6.7): "=" starts an escape of two
    // hex digits, or a soft line break when only white space follows it on
    // its line.
    void checkQuotedPrintable()
    {
        ByteFind badEscapes;
        for (const char *p = m_begin; (p = static_cast<const char *>(std::memchr(p, '=', size_t(m_end - p)))); ++p) {
            if (!isEscapeAt(p + 1) && !isSoftLineBreakAt(p + 1)) {
                badEscapes.note(p - m_begin);
            }
        }
        add(Defect::InvalidQuotedPrintableEscape, badEscapes, [&] {
            const char *const at = m_begin + badEscapes.first;
            return QStringLiteral("the quoted-printable escape %1 is neither \"=\" and two hex digits nor a "
                                  "soft line break; it was kept as it stands")
                .arg(quotedExcerpt(at, qMin(at + 3, m_end)));
        });
    }

    // True when the text is US-ASCII, as its charset parameter says or as
    // RFC 2045 section 5.2 makes it when there is none.
    bool checkCharset(const Headers::ContentType *type)
    {
        m_charset = type->parameter(QStringLiteral("charset")).toLatin1();
        if (!m_charset.isEmpty() && !Tamber::textCodecForName(m_charset)) {
            m_defects.append(Defect(Defect::UnknownCharset, Defect::Head, -1,
                                    QByteArrayLiteral("Content-Type"),
                                    QStringLiteral("the charset %1 of the text is unknown; the text is "
                                                   "shown in the charset of the locale")
                                        .arg(quotedExcerpt(m_charset.constBegin(), m_charset.constEnd()))));
            return false;
        }
        return m_charset.isEmpty() || isUsAscii(m_charset);
    }

    void checkUndeclaredEightBit(const QByteArray &decoded)
    {
        const ByteFind eightBit = decoded.constData() == m_begin ? rawEightBit()
                                                                 : findEightBitBytes(decoded.constBegin(), decoded.constEnd());
        if (eightBit.isFound()) {
            Defect defect(Defect::UndeclaredEightBitText, Defect::Body, -1, QByteArray(),
                          QStringLiteral("the text holds 8-bit characters (the first %1) but its charset is "
                                         "US-ASCII%2")
                              .arg(hexByte(static_cast<unsigned char>(decoded.at(int(eightBit.first)))),
                                   m_charset.isEmpty() ? QStringLiteral(", the default when none is named")
                                                       : QString()));
            defect.setCount(eightBit.count);
            m_defects.append(defect);
        }
    }

private:
    static bool isHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    }

    static bool isUsAscii(const QByteArray &charset)
    {
        return charset.compare("us-ascii", Qt::CaseInsensitive) == 0
            || charset.compare("ascii", Qt::CaseInsensitive) == 0;
    }

    bool isEscapeAt(const char *p) const
    {
        return m_end - p >= 2 && isHexDigit(p[0]) && isHexDigit(p[1]);
    }

    bool isSoftLineBreakAt(const char *p) const
    {
        while (p != m_end && (*p == ' ' || *p == '\t' || *p == '\r')) {
            ++p;
        }
        return p == m_end || *p == '\n';
    }

    unsigned char byteAt(qsizetype offset) const
    {
        return static_cast<unsigned char>(m_begin[offset]);
    }

    template <typename Describe>
    void add(Defect::Kind kind, const ByteFind &found, Describe describe)
    {
        if (found.isFound()) {
            Defect defect(kind, Defect::Body, found.first, QByteArray(), describe());
            defect.setCount(found.count);
            m_defects.append(defect);
        }
    }

    const char *const m_begin;
    const char *const m_end;
    QVector<Defect> &m_defects;
    QByteArray m_charset;
    ByteFind m_rawEightBit;
    bool m_rawEightBitKnown = false;
};

const char *encodingName(Headers::contentEncoding encoding)
{
    switch (encoding) {
    case Headers::EncodingQuotedPrintable:
        return "quoted-printable";
    case Headers::EncodingUUEncode:
        return "x-uuencode";
    default:
        return "7bit";
    }
}

} // namespace

namespace {

// The checks of a leaf's body as it was read, into @p found.
void checkReadBody(Content *q, const QByteArray &body, QVector<Defect> &found)
{
    const Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(false);
    const Headers::contentEncoding encoding = cte ? cte->encoding() : Headers::Encoding7Bit;
    const Headers::ContentType *type = q->contentType(false);
    BodyChecker checker(body, found);
    // A body held decoded (a file found in a text, say) has no transfer
    // encoding to check; only its text against its charset.
    if (cte && cte->needToEncode()) {
        if (type && type->isText() && checker.checkCharset(type)) {
            checker.checkUndeclaredEightBit(body);
        }
        return;
    }
    if (encoding == Headers::EncodingBinary) {
        return;
    }
    checker.checkLines(encoding == Headers::EncodingQuotedPrintable);
    switch (encoding) {
    case Headers::EncodingBase64:
        checker.checkBase64();
        break;
    case Headers::EncodingQuotedPrintable:
        checker.checkQuotedPrintable();
        checker.checkSevenBit(encodingName(encoding));
        break;
    case Headers::Encoding8Bit:
        break;
    default:
        checker.checkSevenBit(encodingName(encoding));
        break;
    }
    if (type && type->isText() && checker.checkCharset(type)) {
        const bool encoded = encoding == Headers::EncodingQuotedPrintable || encoding == Headers::EncodingBase64;
        checker.checkUndeclaredEightBit(encoded ? q->decodedContent() : body);
    }
}

} // namespace

void ContentPrivate::checkBodyOnce(Content *q)
{
    ContentPrivate *d = get(q);
    if (!d->bodyCheckPending) {
        return;
    }
    d->bodyCheckPending = false;
    if (d->body.isEmpty() || !d->children.isEmpty() || d->encapsulatedMessage()) {
        return;
    }
    // The slice stays as it is while it is checked: the array that views
    // it is not kept.
    const ByteSlice body = d->body;
    QVector<Defect> found;
    checkReadBody(q, body.view(), found);
    d->addDefects(found);
}

} // namespace Ostrel
