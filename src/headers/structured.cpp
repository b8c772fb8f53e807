// The base of the headers whose values follow a grammar.
#include <ostrel/headers.h>

#include "foundation/charsetcache_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/headercharset_p.h"
#include "foundation/encoders_p.h"
#include "headers/structured_p.h"
#include "headers/base_p.h"

#include <QTextCodec>

#include <cstring>

namespace Ostrel {
namespace Headers {
namespace Generics {

Structured::Structured(StructuredPrivate *dd)
    : Base(dd)
{
}

Structured::~Structured() = default;

void Structured::from7BitString(const char *s, unsigned int len)
{
    Q_D(Structured);
    d->touch();
    if (d->charset.isEmpty()) {
        d->charset = defaultCharsetName();
    }
    const char *cursor = s;
    // Raw 8-bit bytes that are no UTF-8 are read in the charset the message declares.
    const HeaderValueScope valueCharset(s, int(len));
    // What the parse could read stays, also when it fails.
    if (parse(cursor, s + len, false) || currentHeaderHasDefects()) {
        return;
    }
    if (!unreadValue(s, s + len).isEmpty()) {
        recordHeaderDefect(Defect::InvalidHeaderValue, cursor, [&] {
            return QStringLiteral("the value %1 does not follow the grammar of the header")
                .arg(quotedExcerpt(s, s + len));
        });
    } else if (type() != Headers::From::staticType() && type() != Headers::Date::staticType()) {
        // An empty From or Date leaves a message without one, which its
        // head reports; any other empty value is the header's fault.
        recordHeaderDefect(Defect::InvalidHeaderValue, nullptr,
                           [] { return QStringLiteral("the header has no value"); });
    }
}

void Structured::from7BitString(const QByteArray &s)
{
    from7BitString(s.constData(), static_cast<unsigned int>(s.size()));
}

QString Structured::asUnicodeString() const
{
    return QString::fromLatin1(as7BitString(false));
}

void Structured::fromUnicodeString(const QString &s, const QByteArray &b)
{
    Q_D(Structured);
    d->touch();
    d->charset = internCharsetName(b);
    from7BitString(s.toLatin1());
}

namespace {

bool is8Bit(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// The RFC 5322 specials, which an encoded word leaves outside at its ends.
bool isSpecial(char c)
{
    return std::strchr("()<>[]:;@\\,.\"", c) != nullptr && c != '\0';
}

// Whether a run of a word goes in an encoded-word: it holds 8-bit bytes,
// or text that a reader would decode as an encoded-word.
bool runNeedsEncoding(const char *begin, const char *end)
{
    for (const char *c = begin; c < end; ++c) {
        if (is8Bit(*c) || (*c == '=' && c + 1 < end && c[1] == '?')) {
            return true;
        }
    }
    return false;
}

// Appends a word of an unread value, each run between its specials that
// needs it as an encoded-word. The specials stay outside: an "@" or ":"
// hidden in an encoded-word would let the value written be read as an
// address or a group where the bytes read stood for none (RFC 2047
// section 5 allows encoded-words only as whole words of a phrase).
void appendUnreadWord(QByteArray &result, const char *begin, const char *end, bool utf8)
{
    const char *run = begin;
    while (run < end) {
        const char *runEnd = run;
        while (runEnd < end && !isSpecial(*runEnd)) {
            ++runEnd;
        }
        if (runNeedsEncoding(run, runEnd)) {
            const QByteArray bytes(run, int(runEnd - run));
            const QString text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
            result += toEncodedWordsWhole(text, QByteArrayLiteral("utf-8"));
        } else {
            result.append(run, int(runEnd - run));
        }
        if (runEnd < end) {
            result += *runEnd++;
        }
        run = runEnd;
    }
}

} // namespace

QByteArray unreadValue(const char *begin, const char *end)
{
    QByteArray kept(begin, int(end - begin));
    bool changed = false;
    for (char &c : kept) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            c = ' ';
            changed = true;
        }
        changed = changed || u >= 0x80;
    }
    kept = kept.trimmed();
    if (!changed) {
        // As it stands: read again, the same bytes are read the same way.
        return kept;
    }
    // Control bytes become spaces and 8-bit bytes go in encoded-words, and
    // so changed the value may be read where the first reading stopped:
    // text in it that looks like an encoded-word is encoded too, lest it
    // be decoded then. Only the runs that need it go in encoded-words, the
    // specials around and between them left outside; the rest stays as it
    // is, so that the value written reads back as the first reading did
    // and is written again the same.
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(kept.constData(), kept.size(), &state);
    const bool utf8 = state.invalidChars == 0 && state.remainingChars == 0;
    QByteArray result;
    result.reserve(kept.size() * 2);
    const char *p = kept.constData();
    const char *const stop = p + kept.size();
    while (p < stop) {
        if (*p == ' ') {
            result += *p++;
            continue;
        }
        const char *wordEnd = p;
        while (wordEnd < stop && *wordEnd != ' ') {
            ++wordEnd;
        }
        appendUnreadWord(result, p, wordEnd, utf8);
        p = wordEnd;
    }
    return result;
}

Address::Address()
    : Structured(new AddressPrivate)
{
}

Address::Address(AddressPrivate *dd)
    : Structured(dd)
{
}

Address::~Address()
{
    delete d_ptr;
    d_ptr = nullptr;
}

} // namespace Generics
} // namespace Headers
} // namespace Ostrel
