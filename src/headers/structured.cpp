// The base of the headers whose values follow a grammar.
#include <ostrel/headers.h>

#include "foundation/charsetcache_p.h"
#include "foundation/defectsink_p.h"
#include "headers/structured_p.h"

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
    if (!parse(cursor, s + len, false) && !currentHeaderHasDefects()) {
        recordHeaderDefect(Defect::InvalidHeaderValue, cursor, [&] {
            return QStringLiteral("the value %1 does not follow the grammar of the header")
                .arg(quotedExcerpt(s, s + len));
        });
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

QByteArray unreadValue(const char *begin, const char *end)
{
    QByteArray kept(begin, int(end - begin));
    for (char &c : kept) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return kept.trimmed();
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
