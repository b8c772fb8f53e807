// The root of the header classes.
#include <ostrel/headers.h>

#include "foundation/charsetcache_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {

BasePrivate *BasePrivate::get(Base *h)
{
    return h->d_ptr;
}

const BasePrivate *BasePrivate::get(const Base *h)
{
    return h->d_ptr;
}

Base::Base()
    : d_ptr(new BasePrivate)
{
}

Base::Base(BasePrivate *dd)
    : d_ptr(dd)
{
}

// Every class that creates private data frees it and leaves null behind,
// so this deletes only what Base() created.
Base::~Base()
{
    delete d_ptr;
    d_ptr = nullptr;
}

void Base::from7BitString(const char *s, unsigned int len)
{
    // The bytes need not be NUL-terminated; implementations copy what they keep.
    from7BitString(QByteArray::fromRawData(s, static_cast<int>(len)));
}

QByteArray Base::rfc2047Charset() const
{
    Q_D(const Base);
    return d->charset.isEmpty() ? defaultCharsetName() : d->charset;
}

void Base::setRFC2047Charset(const QByteArray &cs)
{
    Q_D(Base);
    d->charset = internCharsetName(cs);
    d->touch();
}

const char *Base::type() const
{
    return "";
}

bool Base::is(const char *t) const
{
    return qstricmp(t, type()) == 0;
}

bool Base::isMimeHeader() const
{
    // RFC 2045 section 9: every MIME header name starts with "Content-".
    return qstrnicmp(type(), "Content-", 8) == 0;
}

QByteArray Base::typeIntro() const
{
    return QByteArray(type()) + ": ";
}

} // namespace Headers
} // namespace Ostrel
