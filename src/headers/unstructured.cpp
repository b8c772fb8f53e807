// Unstructured headers (RFC 2822 section 3.2.6): free text with RFC 2047
// encoded-words, and the generic header for names without a class.
#include <ostrel/headers.h>

#include "foundation/charsetcache_p.h"
#include "foundation/headercharset_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/encoders_p.h"
#include "foundation/headerdefects_p.h"
#include "headers/base_p.h"
#include "headers/namedheader_p.h"
#include "tamber/tamber.h"

#include <cstring>
#include <memory>

namespace Ostrel {
namespace Headers {
namespace Generics {

Unstructured::Unstructured()
    : Base(new UnstructuredPrivate)
{
}

Unstructured::Unstructured(UnstructuredPrivate *dd)
    : Base(dd)
{
}

Unstructured::~Unstructured()
{
    delete d_ptr;
    d_ptr = nullptr;
}

void Unstructured::from7BitString(const QByteArray &s)
{
    Q_D(Unstructured);
    d->touch();
    // The charset of the encoded-words becomes the header's charset.
    // Raw 8-bit bytes that are no UTF-8 are read in the charset the message declares.
    const QByteArray fallback
        = needsFallbackCharset(s.constData(), s.size()) ? fallbackHeaderCharset() : defaultCharsetName();
    d->text = Tamber::decodeRFC2047String(s, d->charset, fallback, Tamber::NoOption, headerDefectObserver());
}

QByteArray Unstructured::as7BitString(bool withHeaderType) const
{
    Q_D(const Unstructured);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    result += toFoldableEncodedWords(d->text, d->charset);
    return result;
}

void Unstructured::fromUnicodeString(const QString &s, const QByteArray &b)
{
    Q_D(Unstructured);
    d->touch();
    d->text = s;
    d->charset = internCharsetName(b);
}

QString Unstructured::asUnicodeString() const
{
    Q_D(const Unstructured);
    return d->text;
}

void Unstructured::clear()
{
    Q_D(Unstructured);
    d->touch();
    d->text.clear();
}

bool Unstructured::isEmpty() const
{
    Q_D(const Unstructured);
    return d->text.isEmpty();
}

} // namespace Generics

Generic::Generic()
    : Generics::Unstructured(new GenericPrivate)
{
}

Generic::Generic(const char *t, int len)
    : Generic()
{
    setType(t, len);
}

Generic::~Generic()
{
    delete d_ptr;
    d_ptr = nullptr;
}

void Generic::clear()
{
    Q_D(Generic);
    d->touch();
    d->name.reset();
    Unstructured::clear();
}

bool Generic::isEmpty() const
{
    Q_D(const Generic);
    return !d->name || Unstructured::isEmpty();
}

const char *Generic::type() const
{
    Q_D(const Generic);
    return d->name.get();
}

void Generic::setType(const char *type, int len)
{
    Q_D(Generic);
    d->touch();
    d->name.reset();
    if (!type) {
        return;
    }
    if (len < 0) {
        len = static_cast<int>(std::strlen(type));
    }
    // Copy at most len characters, stopping early at a NUL.
    const int copied = static_cast<int>(qstrnlen(type, static_cast<uint>(len)));
    // RFC 5322 section 3.6.8: a name that is no field name is refused, so
    // that no text (a line break above all) can be written as one.
    if (!isValidFieldName(type, copied)) {
        return;
    }
    d->name = std::make_unique<char[]>(static_cast<size_t>(copied) + 1);
    std::memcpy(d->name.get(), type, static_cast<size_t>(copied));
    d->name[copied] = '\0';
}

OSTREL_NAMED_HEADER(Subject, "Subject")
OSTREL_NAMED_HEADER(ContentDescription, "Content-Description")
OSTREL_NAMED_HEADER(ContentLocation, "Content-Location")
OSTREL_NAMED_HEADER(Organization, "Organization")
OSTREL_NAMED_HEADER(UserAgent, "User-Agent")

} // namespace Headers
} // namespace Ostrel
