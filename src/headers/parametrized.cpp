// Structured values ending in a parameter list (RFC 2045 section 5.1, RFC 2231).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "headers/parameterwriter_p.h"
#include "headers/parametrized_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {

Parametrized::Parametrized()
    : Structured(new ParametrizedPrivate)
{
}

Parametrized::Parametrized(ParametrizedPrivate *dd)
    : Structured(dd)
{
}

Parametrized::~Parametrized()
{
    delete d_ptr;
    d_ptr = nullptr;
}

QByteArray Parametrized::as7BitString(bool withHeaderType) const
{
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const Parametrized);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    bool first = true;
    for (auto it = d->parameters.cbegin(); it != d->parameters.cend(); ++it) {
        if (!first) {
            result += "; ";
        }
        first = false;
        result += parameterString(it.key(), it.value(), d->charset);
    }
    return result;
}

void Parametrized::clear()
{
    Q_D(Parametrized);
    d->touch();
    d->parameters.clear();
}

bool Parametrized::isEmpty() const
{
    Q_D(const Parametrized);
    return d->parameters.isEmpty();
}

bool Parametrized::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Parametrized);
    d->parameters.clear();
    QByteArray charset;
    if (!HeaderParsing::parseParameterListWithCharset(scursor, send, d->parameters, charset, isCRLF)) {
        return false;
    }
    d->charset = charset;
    return true;
}

QString Parametrized::parameter(const QString &key) const
{
    Q_D(const Parametrized);
    return d->parameters.value(key.toLower());
}

bool Parametrized::hasParameter(const QString &key) const
{
    Q_D(const Parametrized);
    return d->parameters.contains(key.toLower());
}

void Parametrized::setParameter(const QString &key, const QString &value)
{
    Q_D(Parametrized);
    d->touch();
    d->parameters.insert(key.toLower(), value.isNull() ? QString(QLatin1String("")) : value);
}

} // namespace Generics
} // namespace Headers
} // namespace Ostrel
