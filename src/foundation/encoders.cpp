// RFC 2047 encoded-words and RFC 2231 extended parameter values.
#include "foundation/encoders_p.h"

#include "foundation/charclasses_p.h"
#include "foundation/unicodetext_p.h"
#include "tamber/textcodecs_p.h"

#include <QTextCodec>

#include <algorithm>

namespace Ostrel {
namespace {

// RFC 2047 section 2: "An 'encoded-word' may not be more than 75 characters long".
constexpr int maximumEncodedWordLength = 75;

const char hexDigits[] = "0123456789ABCDEF";

void appendPercentOrEquals(QByteArray &out, char escape, unsigned char c)
{
    out += escape;
    out += hexDigits[c >> 4];
    out += hexDigits[c & 0x0F];
}

struct ConvertedText {
    QByteArray bytes;
    QByteArray charset; // the name written into the encoded-words
    QTextCodec *codec = nullptr;
};

QByteArray convertWithoutHeader(QTextCodec *codec, const QChar *text, int length, int *invalidChars = nullptr)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = fromUnicodeText(codec, text, length, &state);
    if (invalidChars) {
        *invalidChars = state.invalidChars;
    }
    return bytes;
}

// MIBenum of UTF-7 in the IANA character set registry
constexpr int utf7Mib = 1012;

} // namespace

bool isUtf7(const QTextCodec *codec)
{
    return codec && codec->mibEnum() == utf7Mib;
}

// A charset such as UTF-7 writes non-ASCII text as plain ASCII bytes: no
// byte would mark where an encoded-word is needed, and the text would go
// out as "+AOk-" and never read back.
bool hidesNonAsciiText(const QString &text, const QByteArray &bytes)
{
    const bool nonAsciiText = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; });
    if (!nonAsciiText) {
        return false;
    }
    return std::none_of(bytes.cbegin(), bytes.cend(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || u == 0x1B;
    });
}

namespace {

// The text in the requested charset, or in UTF-8 when that charset cannot
// represent every character or is UTF-7 (see isUtf7()); an unknown charset
// gives the locale's.
ConvertedText convertForHeader(const QString &text, const QByteArray &charset)
{
    ConvertedText result;
    result.codec = Tamber::textCodecForName(charset);
    if (!result.codec) {
        result.codec = QTextCodec::codecForLocale();
        result.charset = result.codec->name();
    } else {
        result.charset = charset.isEmpty() ? result.codec->name() : charset;
    }
    if (!isUtf7(result.codec)) {
        int invalidChars = 0;
        result.bytes = convertWithoutHeader(result.codec, text.constData(), text.size(), &invalidChars);
        if (invalidChars == 0 && !hidesNonAsciiText(text, result.bytes)) {
            return result;
        }
    }
    result.codec = QTextCodec::codecForMib(106); // UTF-8
    result.bytes = text.toUtf8();
    result.charset = QByteArrayLiteral("utf-8");
    return result;
}

// Bytes that cannot stand in a header unencoded. CR and LF would start a
// new header line, and the other controls (HT aside) are no text of
// RFC 5322 section 3.2.5, so they all travel inside an encoded-word.
inline bool isTrigger(unsigned char c, bool addressHeader)
{
    return c >= 0x80 || (c < 0x20 && c != '\t') || c == 0x7F
        || (addressHeader && isEncodedWordSpecial(c));
}

// A trigger byte, or the "=?" that would start an encoded-word for a
// reader (RFC 2047 section 6.1): text that only looks like one travels
// encoded too, so that it reads back as the text it is.
bool isTriggerAt(const QByteArray &bytes, int i, bool addressHeader)
{
    const auto c = static_cast<unsigned char>(bytes.at(i));
    return isTrigger(c, addressHeader) || (c == '=' && i + 1 < bytes.size() && bytes.at(i + 1) == '?');
}

bool containsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

int indexOfSpaceOrEnd(const QByteArray &bytes, int from)
{
    const int pos = bytes.indexOf(' ', from);
    return pos < 0 ? bytes.size() : pos;
}

// RFC 2047 section 4.2
QByteArray qEncode(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += '_';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += ch;
        } else {
            appendPercentOrEquals(out, '=', c);
        }
    }
    return out;
}

bool usesQEncoding(const QByteArray &charset)
{
    return charset.contains("8859-");
}

// The length of qEncode(bytes), without building it.
int qEncodedLength(const QByteArray &bytes)
{
    int length = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        length += plain ? 1 : 3;
    }
    return length;
}

// The length of makeEncodedWord(charset, bytes), without building it:
// "=?" charset "?Q?" or "?B?" text "?=".
int encodedWordLength(const QByteArray &charset, const QByteArray &bytes)
{
    const int text = usesQEncoding(charset) ? qEncodedLength(bytes) : (bytes.size() + 2) / 3 * 4;
    return 2 + charset.size() + 3 + text + 2;
}

QByteArray makeEncodedWord(const QByteArray &charset, const QByteArray &bytes)
{
    const bool q = usesQEncoding(charset);
    QByteArray word("=?");
    word += charset;
    word += q ? "?Q?" : "?B?";
    word += q ? qEncode(bytes) : bytes.toBase64();
    word += "?=";
    return word;
}

// A stateful ISO 2022 text (RFC 1468) must end in ASCII; a piece cut out of
// one is given its closing "ESC ( B" when it switched away.
void closeIso2022Piece(const QByteArray &charset, QByteArray &bytes)
{
    if (!charset.toUpper().startsWith("ISO-2022")) {
        return;
    }
    const int lastEscape = bytes.lastIndexOf('\x1b');
    if (lastEscape >= 0 && bytes.mid(lastEscape, 3) != "\x1b(B") {
        bytes += "\x1b(B";
    }
}

// Several adjacent encoded-words for `span`, each within 75 characters and
// cut only between whole characters: every piece is converted on its own.
QList<QByteArray> splitIntoEncodedWords(const QString &span, const ConvertedText &converted)
{
    QList<QByteArray> words;
    int pieceStart = 0;
    while (pieceStart < span.size()) {
        int pieceEnd = pieceStart;
        // The word is built once per piece, from the bytes that fit; the
        // candidates are measured only.
        QByteArray pieceBytes;
        while (pieceEnd < span.size()) {
            const int next = pieceEnd + characterLengthAt(span, pieceEnd);
            QByteArray bytes = convertWithoutHeader(converted.codec, span.constData() + pieceStart, next - pieceStart);
            closeIso2022Piece(converted.charset, bytes);
            const bool fits = encodedWordLength(converted.charset, bytes) <= maximumEncodedWordLength;
            if (!fits && pieceEnd > pieceStart) {
                break;
            }
            pieceBytes = bytes;
            pieceEnd = next;
            if (!fits) {
                break; // one character alone overflows: it still has to go
            }
        }
        words.append(makeEncodedWord(converted.charset, pieceBytes));
        pieceStart = pieceEnd;
    }
    return words;
}

// The index in `text` just after its n-th U+0020 (0 for n == 0).
int indexAfterNthSpace(const QString &text, int n)
{
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = text.indexOf(QLatin1Char(' '), pos) + 1;
    }
    return pos;
}

struct Span {
    int start = 0;
    int end = 0;
};

// The bytes to encode run from the start of the first word that holds a
// trigger byte to the end of the last such word; words end at SP only.
bool findEncodedSpan(const QByteArray &bytes, bool addressHeader, Span &span)
{
    const int size = bytes.size();
    int firstTrigger = -1;
    for (int i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        if (c == ' ') {
            span.start = i + 1;
        } else if (isTriggerAt(bytes, i, addressHeader)) {
            firstTrigger = i;
            break;
        }
    }
    if (firstTrigger < 0) {
        return false;
    }
    span.end = indexOfSpaceOrEnd(bytes, firstTrigger);
    for (int i = span.end; i < size; ++i) {
        if (isTriggerAt(bytes, i, addressHeader)) {
            span.end = indexOfSpaceOrEnd(bytes, i);
            i = span.end;
        }
    }
    return true;
}

// The characters of `text` that the byte span stands for. The span is
// bounded by SP bytes, which stand for the text's U+0020.
QString textOfSpan(const QString &text, const QByteArray &bytes, const Span &span)
{
    const int spacesBefore = bytes.left(span.start).count(' ');
    const int textStart = indexAfterNthSpace(text, spacesBefore);
    int textEnd = text.size();
    if (span.end < bytes.size()) {
        const int spacesInSpan = bytes.mid(span.start, span.end - span.start).count(' ');
        textEnd = indexAfterNthSpace(text, spacesBefore + spacesInSpan + 1) - 1;
    }
    return text.mid(textStart, textEnd - textStart);
}

QByteArray joinedWords(const QList<QByteArray> &words)
{
    QByteArray result;
    for (int i = 0; i < words.size(); ++i) {
        if (i > 0) {
            result += ' '; // RFC 2047 section 6.2: dropped between adjacent encoded-words
        }
        result += words.at(i);
    }
    return result;
}

} // namespace

namespace {

// Printable ASCII and HT without the "=?" of an encoded-word: text that
// goes out as it stands, in any charset that writes ASCII as ASCII.
bool isPlainAsciiText(const QString &text)
{
    ushort previous = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t') || u >= 0x7F || (u == '?' && previous == '=')) {
            return false;
        }
        previous = u;
    }
    return true;
}

bool writesAsciiAsIs(const QByteArray &charset)
{
    QTextCodec *const codec = Tamber::textCodecForName(charset);
    return codec && Tamber::keepsAsciiAsIs(codec);
}

} // namespace

QByteArray toEncodedWords(const QString &input, const QByteArray &charset, bool addressHeader, bool allow8Bit)
{
    if (!addressHeader && isPlainAsciiText(input) && writesAsciiAsIs(charset)) {
        return input.toLatin1();
    }
    const QString text = withLoneSurrogatesReplaced(input);
    const ConvertedText converted = convertForHeader(text, charset);
    const QByteArray &bytes = converted.bytes;
    if (allow8Bit && !containsLineBreak(text)) {
        return bytes;
    }
    Span span;
    if (!findEncodedSpan(bytes, addressHeader, span)) {
        return bytes;
    }
    const QByteArray before = bytes.left(span.start);
    const QByteArray after = bytes.mid(span.end);
    const QByteArray word = makeEncodedWord(converted.charset, bytes.mid(span.start, span.end - span.start));
    if (word.size() <= maximumEncodedWordLength) {
        return before + word + after;
    }

    // Too long for one encoded-word: cut the span's characters into pieces.
    if (bytes.count(' ') != text.count(QLatin1Char(' '))) {
        // SP bytes do not match the text's spaces (not ASCII-compatible)
        return toEncodedWords(text, QByteArrayLiteral("utf-8"), addressHeader, false);
    }
    const QList<QByteArray> words = splitIntoEncodedWords(textOfSpan(text, bytes, span), converted);
    return before + joinedWords(words) + after;
}

QByteArray toEncodedWordsWhole(const QString &input, const QByteArray &charset)
{
    const QString text = withLoneSurrogatesReplaced(input);
    const ConvertedText converted = convertForHeader(text, charset);
    const QByteArray word = makeEncodedWord(converted.charset, converted.bytes);
    if (word.size() <= maximumEncodedWordLength) {
        return word;
    }
    return joinedWords(splitIntoEncodedWords(text, converted));
}

bool holdsUnfoldableRun(const QByteArray &written)
{
    int run = 0;
    for (const char c : written) {
        run = (c == ' ' || c == '\t') ? 0 : run + 1;
        if (run > longestFoldableRun) {
            return true;
        }
    }
    return false;
}

QByteArray toFoldableEncodedWords(const QString &text, const QByteArray &charset)
{
    const QByteArray written = toEncodedWords(text, charset, false, false);
    return holdsUnfoldableRun(written) ? toEncodedWordsWhole(text, charset) : written;
}

namespace {

// Where a run of address text stands: a local part or a domain takes no
// encoded-word (RFC 2047 section 5), and is written in UTF-8 instead (RFC
// 6532 section 3.2), which the address grammar reads as such.
class AddressTextState
{
public:
    // Whether the run that ends at the special `next` (0 at the end) is part of an addr-spec.
    bool runIsAddrSpec(char next) const
    {
        return !m_quoted && (m_angle || m_domain || next == '@');
    }

    void passSpecial(char c)
    {
        if (c == '"') {
            m_quoted = !m_quoted;
        } else if (m_quoted) {
            return;
        } else if (c == '<') {
            m_angle = true;
        } else if (c == '>') {
            m_angle = false;
        }
        m_domain = !m_quoted && (c == '@' || (m_domain && c == '.'));
    }

private:
    bool m_quoted = false;
    bool m_angle = false;
    bool m_domain = false;
};

} // namespace

QByteArray toEncodedAddressText(const QString &text, const QByteArray &charset)
{
    QByteArray result;
    AddressTextState state;
    const auto appendRun = [&](int start, int end, char next) {
        if (end > start) {
            const QString run = text.mid(start, end - start);
            result += state.runIsAddrSpec(next) ? withLoneSurrogatesReplaced(run).toUtf8()
                                                : toEncodedWords(run, charset, false, false);
        }
    };
    int runStart = 0;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort u = text.at(i).unicode();
        if (u > 126 || !isEncodedWordSpecial(static_cast<unsigned char>(u))) {
            continue;
        }
        appendRun(runStart, i, char(u));
        result += static_cast<char>(u);
        state.passSpecial(char(u));
        runStart = i + 1;
    }
    appendRun(runStart, size, 0);
    return result;
}

namespace {

// Bytes that RFC 2231 values cannot carry as they are: the controls (so
// that CR, LF and TAB cannot break the header line) and 8-bit bytes.
inline bool needsExtendedForm(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c >= 0x80;
}

// attribute-char, RFC 2231 section 7, as far as values need it
inline bool isPlainValueByte(unsigned char c)
{
    return c < 0x80 && c >= 0x20 && c != 0x7F && c != '%' && !isSpecialInExtendedValue(c);
}

} // namespace

QByteArray toExtendedParameterValue(const QString &input, const QByteArray &charset)
{
    const QString value = withLoneSurrogatesReplaced(input);
    if (value.isEmpty()) {
        return QByteArray();
    }
    QByteArray bytes;
    if (charset == "us-ascii") {
        bytes = value.toLatin1();
    } else if (QTextCodec *codec = Tamber::textCodecForName(charset)) {
        bytes = convertWithoutHeader(codec, value.constData(), value.size());
    } else {
        bytes = value.toLocal8Bit();
    }

    bool extended = false;
    for (const char ch : qAsConst(bytes)) {
        if (needsExtendedForm(static_cast<unsigned char>(ch))) {
            extended = true;
            break;
        }
    }
    if (!extended) {
        return bytes;
    }

    QByteArray result = charset;
    result += "''"; // no language, RFC 2231 section 4
    result.reserve(result.size() + bytes.size() * 3);
    for (const char ch : qAsConst(bytes)) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPlainValueByte(c)) {
            result += ch;
        } else {
            appendPercentOrEquals(result, '%', c);
        }
    }
    return result;
}

} // namespace Ostrel
