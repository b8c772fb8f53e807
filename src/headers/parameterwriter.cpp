// Writing of parameters (RFC 2045 section 5.1, RFC 2231 sections 3 and 4).
#include "headers/parameterwriter_p.h"

#include <ostrel/util.h>

#include "foundation/charclasses_p.h"
#include "foundation/encoders_p.h"
#include "foundation/logging_p.h"
#include "foundation/unicodetext_p.h"
#include "tamber/textcodecs_p.h"

#include <QTextCodec>

namespace Ostrel {
namespace Headers {
namespace {

// A written value up to this length stays in one piece.
constexpr int maximumValueLength = 78;
// RFC 5322 section 2.1.1: lines of at most 78 characters. A continuation
// line is " " name "*" N ["*"] "=" section ";".
constexpr int maximumLineLength = 78;
constexpr int sectionNumberDigits = 3;
// Below this a section could not hold one character.
constexpr int minimumSectionLength = 24;

const char hexDigits[] = "0123456789ABCDEF";

bool holdsControlCharacter(const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return true;
        }
    }
    return false;
}

// attribute-char (RFC 2231 section 7): the bytes that stand for themselves
// in an extended value.
bool isAttributeChar(unsigned char c)
{
    return c > 0x20 && c < 0x7F && c != '%' && c != '*' && c != '\'' && !isSpecialInExtendedValue(c);
}

QByteArray percentEncoded(const QByteArray &bytes)
{
    QByteArray result;
    result.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (isAttributeChar(c)) {
            result += ch;
        } else {
            result += '%';
            result += hexDigits[c >> 4];
            result += hexDigits[c & 0x0F];
        }
    }
    return result;
}

// `codec` is the one of the charset named in the value; UTF-8 without one.
QByteArray inCharset(const QString &text, const QTextCodec *codec)
{
    if (!codec) {
        return text.toUtf8();
    }
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return fromUnicodeText(codec, text, &state);
}

// The charset named in an extended value: us-ascii for ASCII text (which
// only control characters send there), the header's charset when it can
// hold the value in bytes that mark it, else UTF-8, so that no character
// turns into "?".
QByteArray extendedValueCharset(const QString &value, const QByteArray &charset)
{
    if (isUsAscii(value)) {
        return QByteArrayLiteral("us-ascii");
    }
    if (!charset.isEmpty()) {
        const QTextCodec *codec = Tamber::textCodecForName(charset);
        // Every section is converted on its own, which a charset like UTF-7
        // (a character spread over several plain ASCII bytes) does not
        // survive.
        if (codec && !isUtf7(codec) && codec->canEncode(value)
            && !hidesNonAsciiText(value, inCharset(value, codec))) {
            return charset;
        }
    }
    return QByteArrayLiteral("UTF-8");
}

int sectionBudget(const QString &name, int overhead)
{
    return qMax(minimumSectionLength,
                maximumLineLength - 2 - name.size() - 1 - sectionNumberDigits - overhead);
}

// Cuts `value` between whole characters into pieces whose written form,
// as measured by `writtenLength`, fits `budget`; `firstOverhead` is taken
// from the budget of the first piece.
template <typename Measure>
QStringList cutIntoPieces(const QString &value, int budget, int firstOverhead, Measure writtenLength)
{
    QStringList pieces;
    int pieceStart = 0;
    int used = firstOverhead;
    for (int pos = 0; pos < value.size();) {
        const int length = characterLengthAt(value, pos);
        const int written = writtenLength(value.mid(pos, length));
        if (pos > pieceStart && used + written > budget) {
            pieces.append(value.mid(pieceStart, pos - pieceStart));
            pieceStart = pos;
            used = 0;
        }
        used += written;
        pos += length;
    }
    if (pieceStart < value.size()) {
        pieces.append(value.mid(pieceStart));
    }
    return pieces;
}

QByteArray quotedText(const QString &text)
{
    QByteArray quoted = text.toLatin1();
    addQuotes(quoted, true);
    return quoted;
}

// RFC 2231 section 3: name*0="..."; name*1="..."; every section is quoted
// on its own, so no backslash escape is ever cut.
QByteArray quotedContinuations(const QString &name, const QString &value)
{
    const QStringList pieces = cutIntoPieces(value, sectionBudget(name, 3), 0, [](const QString &c) {
        return (c == QLatin1String("\"") || c == QLatin1String("\\")) ? 2 : 1;
    });
    const QByteArray latinName = name.toLatin1();
    QByteArray result;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            result += "; ";
        }
        result += latinName + '*' + QByteArray::number(i) + '=' + quotedText(pieces.at(i));
    }
    return result;
}

// RFC 2231 sections 3 and 4.1: name*0*=charset''...; name*1*=...; every
// section is converted on its own and holds whole characters, so no %XX
// triple and no multi-byte character is cut.
QByteArray extendedContinuations(const QString &name, const QString &value, const QByteArray &charset)
{
    const QTextCodec *codec = Tamber::textCodecForName(charset);
    const int prefixLength = charset.size() + 2;
    const QStringList pieces = cutIntoPieces(value, sectionBudget(name, 2), prefixLength,
                                             [codec](const QString &c) {
                                                 return percentEncoded(inCharset(c, codec)).size();
                                             });
    const QByteArray latinName = name.toLatin1();
    QByteArray result;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            result += "; ";
        }
        result += latinName + '*' + QByteArray::number(i) + "*=";
        if (i == 0) {
            result += charset + "''";
        }
        result += percentEncoded(inCharset(pieces.at(i), codec));
    }
    return result;
}

QByteArray outlookEncodedParameter(const QString &name, const QString &value, const QByteArray &charset)
{
    qCDebug(OSTREL_LOG) << "doing:" << value << charset;
    return name.toLatin1() + "=\"" + toEncodedWords(value, charset, false, false) + '"';
}

} // namespace

QByteArray parameterString(const QString &name, const QString &input, const QByteArray &charset)
{
    const QString value = withLoneSurrogatesReplaced(input);
    const bool ascii = isUsAscii(value);
    // A control character (CR and LF above all) never stands in a quoted
    // string: it would end the header. It goes percent-encoded.
    const bool control = holdsControlCharacter(value);
    if (ascii && !control) {
        const QByteArray quoted = quotedText(value);
        if (quoted.size() <= maximumValueLength) {
            return name.toLatin1() + '=' + quoted;
        }
        return quotedContinuations(name, value);
    }
    if (!ascii && !control && useOutlookAttachmentEncoding()) {
        return outlookEncodedParameter(name, value, charset);
    }
    const QByteArray valueCharset = extendedValueCharset(value, charset);
    const QByteArray extended = toExtendedParameterValue(value, valueCharset);
    if (extended.size() <= maximumValueLength) {
        return name.toLatin1() + "*=" + extended;
    }
    return extendedContinuations(name, value, valueCharset);
}

} // namespace Headers
} // namespace Ostrel
