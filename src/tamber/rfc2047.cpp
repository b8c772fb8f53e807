// RFC 2047 decoding of whole header values.
#include "tamber/codecs_p.h"
#include "tamber/encodedwordrun_p.h"
#include "tamber/textcodecs_p.h"

#include <QTextCodec>

namespace Tamber {
namespace {

bool isFoldingSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isAllFoldingSpace(const char *begin, const char *end)
{
    for (const char *p = begin; p != end; ++p) {
        if (!isFoldingSpace(static_cast<unsigned char>(*p))) {
            return false;
        }
    }
    return true;
}


// encoded-word = "=?" charset "?" encoding "?" encoded-text "?="
// (RFC 2047 section 2; RFC 2231 section 5 adds "*" language to charset).
struct EncodedWord {
    const char *charsetBegin = nullptr;
    const char *charsetEnd = nullptr; // before any "*language"
    char encoding = 0;
    const char *textBegin = nullptr;
    const char *textEnd = nullptr;
    const char *end = nullptr; // after "?="
};

// Reads an encoded-word that starts at cursor ("=?"). Lenient about white
// space inside the encoded text, which broken mailers write; an "=?" or a
// line break inside it means that the word was never closed. False when
// no word stands there; `fault` then says how one that began with a
// charset and "?" broke.
bool readEncodedWord(const char *cursor, const char *const end, EncodedWord &word, EncodedWordFault &fault)
{
    fault = EncodedWordFault::None;
    if (end - cursor < 2 || cursor[0] != '=' || cursor[1] != '?') {
        return false;
    }
    const char *p = cursor + 2;
    word.charsetBegin = p;
    word.charsetEnd = nullptr;
    while (p != end && *p != '?') {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 0x7F) {
            return false;
        }
        if (c == '*' && !word.charsetEnd) {
            word.charsetEnd = p;
        }
        ++p;
    }
    if (p == end || p == word.charsetBegin) {
        return false;
    }
    if (!word.charsetEnd) {
        word.charsetEnd = p;
    }
    ++p; // "?"
    if (end - p < 2 || p[1] != '?') {
        fault = EncodedWordFault::NotClosed;
        return false;
    }
    word.encoding = *p;
    if (word.encoding != 'b' && word.encoding != 'B' && word.encoding != 'q' && word.encoding != 'Q') {
        fault = EncodedWordFault::UnknownEncoding;
        return false;
    }
    p += 2;
    fault = EncodedWordFault::NotClosed;
    word.textBegin = p;
    for (; end - p >= 2; ++p) {
        if (p[0] == '?' && p[1] == '=') {
            word.textEnd = p;
            word.end = p + 2;
            fault = EncodedWordFault::None;
            return true;
        }
        // "=?" that does not end the word ("=?=" is padding and "?=")
        // starts another word: this one was never closed.
        const bool nextWordStarts = p[0] == '=' && p[1] == '?' && !(end - p >= 3 && p[2] == '=');
        if (nextWordStarts || p[0] == '\r' || p[0] == '\n') {
            return false;
        }
    }
    return false;
}

// RFC 2047 section 2: "An 'encoded-word' may not be more than 75 characters long".
constexpr int maximumEncodedWordLength = 75;

bool isBase64Character(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// RFC 2047 section 4.1: whole groups of four, "=" only to pad the last.
bool isWellFormedBase64(const char *begin, const char *end)
{
    const char *p = begin;
    while (p != end && isBase64Character(static_cast<unsigned char>(*p))) {
        ++p;
    }
    const char *const data = p;
    while (p != end && *p == '=') {
        ++p;
    }
    return p == end && (end - begin) % 4 == 0 && end - data <= 2;
}

// RFC 2047 section 4.2: printable ASCII but "?" and white space, "=" only
// before two hex digits.
bool isWellFormedQ(const char *begin, const char *end)
{
    for (const char *p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 0x7F || c == '?') {
            return false;
        }
        if (c == '=') {
            if (end - p < 3 || !isHexDigit(p[1]) || !isHexDigit(p[2])) {
                return false;
            }
            p += 2;
        }
    }
    return true;
}

class HeaderValueDecoder
{
public:
    HeaderValueDecoder(const QByteArray &defaultCS, CharsetOption option, RFC2047Observer *observer)
        : m_defaultCharset(defaultCS)
        , m_forceDefault(option == ForceDefaultCharset)
        , m_observer(observer)
    {
    }

    QString decode(const QByteArray &src, QByteArray &usedCS)
    {
        m_result.reserve(src.size());
        const char *const begin = src.constData();
        const char *const end = begin + src.size();
        // The value's 8-bit bytes are UTF-8 as a whole or not at all: a
        // value in another charset is not read partly as UTF-8 where its
        // bytes happen to form a sequence.
        m_plainIsUtf8 = !m_forceDefault && isValidUtf8(begin, end);
        const char *plainStart = begin; // text not yet converted
        bool plainFollowsWord = false;  // plainStart is just after a decoded word
        const char *p = begin;
        while (end - p >= 2) {
            const void *equals = std::memchr(p, '=', size_t(end - p));
            if (!equals) {
                break;
            }
            const char *const candidate = static_cast<const char *>(equals);
            EncodedWord word;
            EncodedWordFault fault = EncodedWordFault::None;
            if (!readEncodedWord(candidate, end, word, fault)) {
                if (m_observer && fault != EncodedWordFault::None) {
                    m_observer->brokenWord(candidate, end, fault);
                }
                p = candidate + 1; // not an encoded-word: its bytes stay text
                continue;
            }
            QTextCodec *const codec = textCodecFor(word);
            if (!codec) {
                if (m_observer) {
                    m_observer->unknownCharset(candidate, word.end, QByteArray(word.charsetBegin,
                                                                               int(word.charsetEnd - word.charsetBegin)));
                }
                p = candidate + 1; // an unknown charset: the word stays text
                continue;
            }
            if (m_observer) {
                checkWord(candidate, word);
            }
            // RFC 2047 section 6.2: white space between adjacent
            // encoded-words is not displayed.
            if (!(plainFollowsWord && isAllFoldingSpace(plainStart, candidate))) {
                flushWords();
                appendPlainText(plainStart, candidate);
            }
            appendWord(candidate, word, codec);
            if (m_usedCharset.isNull()) {
                m_usedCharset = usedCharsetOf(word);
            }
            plainStart = p = word.end;
            plainFollowsWord = true;
        }
        flushWords();
        appendPlainText(plainStart, end);
        if (!m_usedCharset.isNull()) {
            usedCS = m_usedCharset;
        } else {
            usedCS = m_plainWasUtf8 ? QByteArrayLiteral("UTF-8") : m_defaultCharset;
        }
        return m_result;
    }

private:
    void checkWord(const char *candidate, const EncodedWord &word) const
    {
        if (word.end - candidate > maximumEncodedWordLength) {
            m_observer->brokenWord(candidate, word.end, EncodedWordFault::TooLong);
        }
        if (checkEncodedText(word.encoding, word.textBegin, word.textEnd) != EncodedWordFault::None) {
            m_observer->brokenWord(candidate, word.end, EncodedWordFault::BadEncodedText);
        }
    }

    QTextCodec *defaultTextCodec()
    {
        if (!m_defaultCodecLooked) {
            m_defaultCodecLooked = true;
            if (!m_defaultCharset.isEmpty()) {
                m_defaultCodec = Tamber::textCodecForName(m_defaultCharset);
            }
        }
        return m_defaultCodec;
    }

    // The text codec of a word; null for an unknown charset, which leaves
    // the word as literal text.
    QTextCodec *textCodecFor(const EncodedWord &word)
    {
        if (m_forceDefault || word.charsetEnd == word.charsetBegin) {
            QTextCodec *codec = defaultTextCodec();
            return codec ? codec : Tamber::textCodecForName(QByteArrayLiteral("ISO-8859-1"));
        }
        // A copy: the registry reads the name up to its terminating NUL.
        const QByteArray charset(word.charsetBegin, int(word.charsetEnd - word.charsetBegin));
        return Tamber::textCodecForName(charset);
    }

    QByteArray usedCharsetOf(const EncodedWord &word) const
    {
        if (m_forceDefault || word.charsetEnd == word.charsetBegin) {
            return m_defaultCharset.isEmpty() ? QByteArrayLiteral("ISO-8859-1") : m_defaultCharset;
        }
        return QByteArray(word.charsetBegin, int(word.charsetEnd - word.charsetBegin)).toUpper();
    }

    // The bytes of adjacent words in one charset are joined before they are
    // converted, so a character split across two words stays whole.
    void appendWord(const char *candidate, const EncodedWord &word, QTextCodec *codec)
    {
        const char encodingName[2] = {word.encoding, '\0'};
        const Codec *transferCodec = Codec::codecForName(encodingName);
        const QByteArray text = QByteArray::fromRawData(word.textBegin, int(word.textEnd - word.textBegin));
        m_run.append(m_result, codec, transferCodec->decode(text), candidate, word.end);
    }

    void flushWords() { m_run.flush(m_result); }

    void appendPlainText(const char *begin, const char *end)
    {
        if (begin == end) {
            return;
        }
        const int length = int(end - begin);
        if (isAscii(begin, end)) {
            m_result += QLatin1String(begin, length);
            return;
        }
        if (m_plainIsUtf8) {
            m_plainWasUtf8 = true;
            m_result += QString::fromUtf8(begin, length);
            reportUnencodedText(begin, end, QByteArrayLiteral("UTF-8"));
            return;
        }
        if (QTextCodec *codec = defaultTextCodec()) {
            m_result += codec->toUnicode(begin, length);
            reportUnencodedText(begin, end, m_defaultCharset);
        } else {
            m_result += QLatin1String(begin, length);
            reportUnencodedText(begin, end, QByteArrayLiteral("ISO-8859-1"));
        }
    }

    void reportUnencodedText(const char *begin, const char *end, const QByteArray &charset) const
    {
        if (!m_observer) {
            return;
        }
        const char *first = nullptr;
        int count = 0;
        for (const char *p = begin; p != end; ++p) {
            if (static_cast<unsigned char>(*p) >= 0x80) {
                first = first ? first : p;
                ++count;
            }
        }
        m_observer->unencodedText(first, count, charset);
    }

    const QByteArray m_defaultCharset;
    const bool m_forceDefault;
    RFC2047Observer *const m_observer;
    QTextCodec *m_defaultCodec = nullptr;
    bool m_defaultCodecLooked = false;
    QString m_result;
    EncodedWordRun m_run{m_observer};
    QByteArray m_usedCharset;
    bool m_plainWasUtf8 = false;
    bool m_plainIsUtf8 = false;
};

} // namespace

RFC2047Observer::~RFC2047Observer() = default;

EncodedWordFault checkEncodedText(char encoding, const char *begin, const char *end)
{
    const bool wellFormed = (encoding == 'b' || encoding == 'B') ? isWellFormedBase64(begin, end)
                                                                 : isWellFormedQ(begin, end);
    return wellFormed ? EncodedWordFault::None : EncodedWordFault::BadEncodedText;
}

QString decodeRFC2047String(const QByteArray &src, QByteArray &usedCS, const QByteArray &defaultCS, CharsetOption option,
                            RFC2047Observer *observer)
{
    HeaderValueDecoder decoder(defaultCS, option, observer);
    return decoder.decode(src, usedCS);
}

} // namespace Tamber
