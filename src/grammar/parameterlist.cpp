// Parameter lists of Content-Type and Content-Disposition (RFC 2045
// section 5.1, RFC 2183 section 2) with the RFC 2231 extensions: numbered
// continuations (section 3) and charset/language-tagged values (section 4).
#include "grammar/encodedword_p.h"
#include "grammar/lexical_p.h"

#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

#include <ostrel/headerparsing.h>

#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <memory>

namespace Ostrel {
namespace HeaderParsing {

namespace {

// A value as the first pass read it: the text of a quoted-string or the
// bytes of a token (a view into the input).
struct RawValue {
    bool isQuoted = false;
    QString quoted;
    QPair<const char *, int> token{nullptr, 0};

    // 8-bit bytes of a token are read as UTF-8 where they are well-formed
    // (RFC 6532 section 3.2), else as ISO-8859-1.
    QString text() const
    {
        return isQuoted ? quoted : headerText(token.first, token.second);
    }
    QByteArray bytes() const
    {
        if (!isQuoted) {
            return QByteArray(token.first, token.second);
        }
        const bool latin1 = std::all_of(quoted.cbegin(), quoted.cend(), [](QChar c) { return c.unicode() <= 0xff; });
        return latin1 ? quoted.toLatin1() : quoted.toUtf8();
    }
};

using RawParameters = QMap<QString, RawValue>;

// ---- first pass -------------------------------------------------------

void skipSeparators(const char *&scursor, const char *const send, bool isCRLF)
{
    eatCFWS(scursor, send, isCRLF);
    while (scursor != send && *scursor == ';') {
        ++scursor;
        eatCFWS(scursor, send, isCRLF);
    }
}

void chopExtendedMark(QString &name, const char *why, const char *at)
{
    if (name.endsWith(QLatin1Char('*'))) {
        OSTREL_TOKENIZER_WARNING << why;
        recordHeaderDefect(Defect::InvalidHeaderValue, at, [&] {
            return QStringLiteral("the parameter %1 is marked as an RFC 2231 extended value, but its value is "
                                  "not one; the mark was dropped").arg(name);
        });
        name.chop(1);
    }
}

// A parameter that stands twice: the later value replaces the earlier.
void insertParameter(RawParameters &table, const QString &name, const RawValue &value, const char *at)
{
    // One search: where the name stands, or where it goes.
    const auto it = table.lowerBound(name);
    if (it == table.end() || it.key() != name) {
        table.insert(it, name, value);
        return;
    }
    if (it->text() != value.text()) {
        recordHeaderDefect(Defect::ConflictingParameter, at, [&] {
            return QStringLiteral("the parameter %1 stands twice, with the values \"%2\" and \"%3\"; the "
                                  "later one is used").arg(name, it->text(), value.text());
        });
    }
    *it = value;
}

// An unquoted value that white space cuts short (filename=This is a
// test.txt) means the text up to the next ";", as other readers take it;
// words that hold "=" or quotes are the next parameters, written without
// a ";" between them, and are left to be read as such.
void extendOverWords(const char *&scursor, const char *const send, const QString &name, const char *start)
{
    if (scursor == send || (*scursor != ' ' && *scursor != '\t')) {
        return;
    }
    const char *const end = std::find(scursor, send, ';');
    const char *last = end;
    while (last != scursor && (last[-1] == ' ' || last[-1] == '\t' || last[-1] == '\r' || last[-1] == '\n')) {
        --last;
    }
    if (last == scursor || std::any_of(scursor, last, [](char c) { return c == '=' || c == '"' || c == '('; })) {
        return;
    }
    scursor = last;
    recordHeaderDefect(Defect::InvalidHeaderValue, start, [&] {
        return QStringLiteral("the value of the parameter %1 holds white space without quotes; it was read up "
                              "to the next \";\" as %2")
            .arg(name, quotedExcerpt(start, last));
    });
}

// A token, read leniently: "=" and "?" belong to the tspecials (RFC 2045
// section 5.1) and need quotes, but senders write boundary=----=_Part_1 and
// name==?utf-8?B?...?= unquoted and mean the whole run, as other readers
// take it.
bool parseUnquotedValue(const char *&scursor, const char *const send, const QString &name,
                        QPair<const char *, int> &token)
{
    const char *const start = scursor;
    QPair<const char *, int> piece;
    bool sawEquals = false;
    while (true) {
        parseToken(scursor, send, piece, TokenAcceptSlash | TokenAcceptEightBit);
        if (scursor == send || (*scursor != '=' && *scursor != '?')) {
            break;
        }
        sawEquals = true;
        ++scursor;
    }
    extendOverWords(scursor, send, name, start);
    token = qMakePair(start, int(scursor - start));
    if (sawEquals) {
        recordHeaderDefect(Defect::InvalidHeaderValue, start, [&] {
            return QStringLiteral("the value of the parameter %1 holds \"=\" or \"?\" without quotes; it was read "
                                  "as %2")
                .arg(name, quotedExcerpt(start, scursor));
        });
    }
    return scursor != start;
}

// value := token / quoted-string   (RFC 2045 section 5.1)
// An extended value (RFC 2231 section 7) in quotes, as in
// filename*="iso-8859-1''Fr%F6sche.txt", breaks the grammar but says what
// it means: it is read as the extended value, encoded-words untouched.
bool parseValue(const char *&scursor, const char *const send, QString &name, RawValue &value, bool isCRLF)
{
    if (*scursor == '"') {
        ++scursor;
        value.isQuoted = true;
        if (name.endsWith(QLatin1Char('*'))) {
            const char *const at = scursor;
            recordHeaderDefect(Defect::InvalidHeaderValue, at, [&] {
                return QStringLiteral("the RFC 2231 extended value of the parameter %1 stands in quotes, which "
                                      "it may not; it was read as the extended value").arg(name);
            });
            return parseQuotedStringLiterally(scursor, send, value.quoted, isCRLF);
        }
        return parseGenericQuotedString(scursor, send, value.quoted, isCRLF);
    }
    // Raw 8-bit bytes break RFC 2045, but senders put unencoded file names
    // here; the value is kept (read as ISO-8859-1) rather than dropped.
    if (!parseUnquotedValue(scursor, send, name, value.token)) {
        return false;
    }
    // Encoded-words without quotes are decoded as those in quotes are.
    if (QByteArray::fromRawData(value.token.first, value.token.second).contains("=?")) {
        value.isQuoted = true;
        value.quoted = headerText(value.token.first, value.token.second);
    }
    return true;
}

// A parameter without "attribute =" costs only itself: the reading goes on
// after the next ";". False when no ";" follows.
bool skipBrokenParameter(const char *&scursor, const char *const send, const char *const start)
{
    const char *const end = std::find(scursor, send, ';');
    recordHeaderDefect(Defect::InvalidHeaderValue, start, [&] {
        return QStringLiteral("the parameter %1 has no name and \"=\" that can be read; it was dropped")
            .arg(quotedExcerpt(start, end));
    });
    scursor = end;
    if (scursor == send) {
        return false;
    }
    ++scursor;
    return true;
}

// parameter := attribute "=" value   (RFC 2045 section 5.1)
// Each broken parameter is dropped alone, with a defect: the list as a
// whole always reads.
void readRawParameters(const char *&scursor, const char *const send, RawParameters &table, bool isCRLF)
{
    while (true) {
        skipSeparators(scursor, send, isCRLF);
        if (scursor == send) {
            return;
        }
        const char *const parameterStart = scursor;
        QPair<const char *, int> attribute;
        const bool hasAttribute = parseToken(scursor, send, attribute, TokenPlain);
        eatCFWS(scursor, send, isCRLF);
        if (!hasAttribute || scursor == send || *scursor != '=') {
            if (!skipBrokenParameter(scursor, send, parameterStart)) {
                return;
            }
            continue;
        }
        ++scursor;
        eatCFWS(scursor, send, isCRLF);

        QString name = latin1(attribute.first, attribute.second).toLower();
        if (scursor == send) {
            chopExtendedMark(name, "attribute ends with \"*\", but value is empty!Chopping away \"*\".",
                             scursor);
            insertParameter(table, name, RawValue(), scursor);
            return;
        }
        const char *const valueStart = scursor;
        RawValue value;
        if (!parseValue(scursor, send, name, value, isCRLF)) {
            // Only this parameter is lost: go on after the next ";".
            recordHeaderDefect(Defect::InvalidHeaderValue, valueStart, [&] {
                return QStringLiteral("the parameter %1 has no value that can be read; it was dropped").arg(name);
            });
            scursor = std::find(valueStart, send, ';');
            if (scursor == send) {
                return;
            }
            ++scursor;
            continue;
        }
        insertParameter(table, name, value, valueStart);
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return;
        }
        if (*scursor == ';') {
            ++scursor;
        } else {
            recordHeaderDefect(Defect::InvalidHeaderValue, scursor, [&] {
                return QStringLiteral("no \";\" separates the parameter %1 from %2; both were read")
                    .arg(name, quotedExcerpt(scursor, std::find(scursor, send, ';')));
            });
        }
    }
}

// ---- second pass ------------------------------------------------------

// A parameter key split as RFC 2231 section 3 writes it:
// attribute [ "*" section ] [ "*" ]
struct ParameterKey {
    QString name;
    int section = -1; // -1: not a section of a continued value
    bool extended = false;
};

int sectionNumber(QStringView digits)
{
    if (digits.isEmpty()) {
        return -1;
    }
    qint64 number = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return -1;
        }
        number = std::min<qint64>(number * 10 + (c.unicode() - '0'), INT_MAX);
    }
    return int(number);
}

ParameterKey splitKey(const QString &key)
{
    ParameterKey result;
    result.name = key;
    if (result.name.endsWith(QLatin1Char('*'))) {
        result.extended = true;
        result.name.chop(1);
    }
    const int star = result.name.lastIndexOf(QLatin1Char('*'));
    if (star >= 0) {
        const int section = sectionNumber(QStringView(result.name).mid(star + 1));
        if (section >= 0) {
            result.section = section;
            result.name.truncate(star);
        }
    }
    if (result.name.isEmpty()) { // "*", "*0": no attribute to extend
        result = ParameterKey{key, -1, false};
    }
    return result;
}

struct Section {
    int number;
    bool extended;
    const RawValue *value;
};

// What the table holds for one parameter name.
struct ParameterForms {
    const RawValue *plain = nullptr;
    const RawValue *extended = nullptr;
    QVector<Section> sections;
};

class ValueDecoder
{
public:
    explicit ValueDecoder(QByteArray &charset)
        : m_charset(charset)
        , m_percentCodec(Tamber::Codec::codecForName("x-ostrel-rfc2231"))
    {
    }

    // A plain value; a quoted one may hold RFC 2047 encoded-words that the
    // quoted-string reader left alone.
    QString plainValue(const RawValue &value)
    {
        if (value.isQuoted && value.quoted.contains(QLatin1String("=?")) && isLatin1(value.quoted)) {
            return Tamber::decodeRFC2047String(value.quoted.toLatin1(), m_charset, QByteArray(), Tamber::NoOption,
                                               headerDefectObserver());
        }
        return value.text();
    }

    // extended-initial-value := [charset] "'" [language] "'" extended-other-values
    //                                                  (RFC 2231 section 7)
    QString extendedInitialValue(const QByteArray &value)
    {
        return extendedOtherValues(afterCharsetAndLanguage(value));
    }

    // Takes the charset and language of an extended-initial-value and
    // returns the extended-other-values after them.
    QByteArray afterCharsetAndLanguage(const QByteArray &value)
    {
        const int firstQuote = value.indexOf('\'');
        if (firstQuote < 0) {
            OSTREL_TOKENIZER_WARNING << "No charset in extended-initial-value.Assuming \"iso-8859-1\".";
            recordHeaderDefect(Defect::InvalidHeaderValue, nullptr, [&] {
                return QStringLiteral("the RFC 2231 value %1 names no charset; it was read as ISO-8859-1")
                    .arg(quotedExcerpt(value.constBegin(), value.constEnd()));
            });
            m_textCodec = nullptr; // not the charset of an earlier parameter
            return value;
        }
        m_charset = value.left(firstQuote);
        int textStart = value.indexOf('\'', firstQuote + 1);
        if (textStart < 0) {
            OSTREL_TOKENIZER_WARNING << "No language in extended-initial-value.Trying to recover.";
            textStart = firstQuote + 1;
        } else {
            ++textStart;
        }
        m_textCodec = Tamber::textCodecForName(m_charset);
        if (!m_textCodec) {
            OSTREL_TOKENIZER_WARNING << "unknown Charset: \"" << m_charset.constData() << "\"";
        }
        if (!m_textCodec && !m_charset.isEmpty()) {
            recordHeaderDefect(Defect::UnknownCharset, nullptr, [&] {
                return QStringLiteral("the RFC 2231 value %1 names the unknown charset %2; it was kept as it stands")
                    .arg(quotedExcerpt(value.constBegin(), value.constEnd()),
                         quotedExcerpt(m_charset.constBegin(), m_charset.constEnd()));
            });
        }
        return value.mid(textStart);
    }

    // extended-other-values := *(ext-octet / attribute-char)
    //                                                  (RFC 2231 section 7)
    QString extendedOtherValues(const QByteArray &value) const
    {
        if (value.isEmpty()) {
            return QString();
        }
        if (!m_textCodec || !m_percentCodec) {
            return QString::fromLatin1(value);
        }
        QByteArray buffer(m_percentCodec->maxDecodedSizeFor(value.size()), Qt::Uninitialized);
        const std::unique_ptr<Tamber::Decoder> decoder(m_percentCodec->makeDecoder());
        const char *scursor = value.constData();
        char *dcursor = buffer.data();
        char *const dend = dcursor + buffer.size();
        if (!decoder->decode(scursor, value.constData() + value.size(), dcursor, dend)
            || !decoder->finish(dcursor, dend)) {
            OSTREL_TOKENIZER_WARNING << m_percentCodec->name() << "codec lies about its maxDecodedSizeFor()\n"
                                     << "result may be truncated";
        }
        buffer.truncate(int(dcursor - buffer.constData()));
        QTextCodec::ConverterState state;
        const QString text = m_textCodec->toUnicode(buffer.constData(), buffer.size(), &state);
        // Some of Qt's codecs (ISO-2022-JP) put in U+FFFD without counting it.
        if (state.invalidChars > 0 || text.contains(QChar::ReplacementCharacter)) {
            recordHeaderDefect(Defect::InvalidHeaderValue, nullptr, [&] {
                return QStringLiteral("the RFC 2231 value %1 holds bytes that are no text in its charset %2; they "
                                      "were replaced")
                    .arg(quotedExcerpt(value.constBegin(), value.constEnd()),
                         quotedExcerpt(m_charset.constBegin(), m_charset.constEnd()));
            });
        }
        return text;
    }

    // The sections of one continued value, joined in the order of their
    // numbers (RFC 2231 section 3); only the first may carry a charset.
    // Sections of equal number (as "*1" and "*01") keep their key order.
    // The bytes of adjacent extended sections are converted together, so
    // that a character split between two sections stays whole (RFC 2231
    // section 4.1).
    QString continuedValue(QVector<Section> sections)
    {
        std::stable_sort(sections.begin(), sections.end(), [](const Section &a, const Section &b) {
            return a.number < b.number;
        });
        QString text;
        QByteArray extendedRun;
        for (int i = 0; i < sections.size(); ++i) {
            const Section &section = sections.at(i);
            const bool isInitial = i == 0 && section.number == 0;
            if (section.extended) {
                const QByteArray bytes = section.value->bytes();
                extendedRun += isInitial ? afterCharsetAndLanguage(bytes) : bytes;
                continue;
            }
            text += extendedOtherValues(extendedRun);
            extendedRun.clear();
            text += isInitial ? plainValue(*section.value) : section.value->text();
        }
        return text + extendedOtherValues(extendedRun);
    }

    QString value(const ParameterForms &forms)
    {
        if (!forms.sections.isEmpty()) {
            return continuedValue(forms.sections);
        }
        if (forms.extended) {
            return extendedInitialValue(forms.extended->bytes());
        }
        return plainValue(*forms.plain);
    }

private:
    static bool isLatin1(const QString &s)
    {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() <= 0xff; });
    }

    QByteArray &m_charset;
    const Tamber::Codec *const m_percentCodec;
    QTextCodec *m_textCodec = nullptr;
};

QMap<QString, ParameterForms> groupByName(const RawParameters &table)
{
    QMap<QString, ParameterForms> forms;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const ParameterKey key = splitKey(it.key());
        ParameterForms &entry = forms[key.name];
        if (key.section >= 0) {
            entry.sections.append(Section{key.section, key.extended, &it.value()});
        } else if (key.extended) {
            entry.extended = &it.value();
        } else {
            entry.plain = &it.value();
        }
    }
    return forms;
}

} // namespace

// parameter-list := *(";" parameter)   (RFC 2045 section 5.1, RFC 2231)
bool parseParameterListWithCharset(const char *&scursor, const char *const send, QMap<QString, QString> &result,
                                   QByteArray &charset, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    RawParameters table;
    readRawParameters(scursor, send, table, isCRLF);
    const QMap<QString, ParameterForms> forms = groupByName(table);
    ValueDecoder decoder(charset);
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        result.insert(it.key(), decoder.value(it.value()));
    }
    return true;
}

bool parseParameterList(const char *&scursor, const char *const send, QMap<QString, QString> &result, bool isCRLF)
{
    QByteArray charset;
    return parseParameterListWithCharset(scursor, send, result, charset, isCRLF);
}

} // namespace HeaderParsing
} // namespace Ostrel
