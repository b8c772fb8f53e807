// The base of the headers whose values follow a grammar.
#include <ostrel/headers.h>

#include "foundation/charsetcache_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/encoders_p.h"
#include "headers/structured_p.h"

#include <QTextCodec>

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
    if (d->charset.isEmpty()) {
        d->charset = defaultCharsetName();
    }
    const char *cursor = s;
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
    d->charset = internCharsetName(b);
    from7BitString(s.toLatin1());
}

namespace {

// The bytes as text: UTF-8 when they are UTF-8, else ISO-8859-1.
QString bytesAsText(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? utf8 : QString::fromLatin1(bytes);
}

} // namespace

QByteArray unreadValue(const char *begin, const char *end)
{
    QByteArray kept(begin, int(end - begin));
    for (char &c : kept) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            c = ' ';
        }
    }
    // 8-bit bytes and text that looks like an encoded-word go in
    // encoded-words: written raw, they would be read where the first
    // reading had stopped before them.
    return toEncodedWords(bytesAsText(kept.trimmed()), QByteArrayLiteral("utf-8"), false, false);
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
