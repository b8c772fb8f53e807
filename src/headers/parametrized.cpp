// Structured values ending in a parameter list (RFC 2045 section 5.1, RFC 2231).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "headers/parameterwriter_p.h"
#include "headers/parametrized_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {

// Stores a parameter list in one of two forms: a plain one, with positions into the bytes it was
// read from, or a map of decoded strings. parse() tries the plain form first and falls back to the
// full parser, which fills the map. Lookups read whichever form is current; writing and changing
// need the map, and decoded() builds it on first use, after which isPlain stays false until the
// next plain parse. Names are matched in lower case.
const QMap<QString, QString> &ParametrizedPrivate::decoded() const
{
    if (isPlain) {
        // The values are the bytes; the names in lower case.
        isPlain = false;
        for (const HeaderParsing::PlainParameter &p : qAsConst(plain)) {
            parameters.insert(QString::fromLatin1(plainBase + p.nameStart, p.nameLength).toLower(),
                              QString::fromLatin1(plainBase + p.valueStart, p.valueLength));
        }
        plain.clear();
    }
    return parameters;
}

QMap<QString, QString> &ParametrizedPrivate::decoded()
{
    // The cast picks the const overload, which does the conversion; without it this method would
    // call itself without end.
    static_cast<const ParametrizedPrivate *>(this)->decoded();
    // The map holds its own copies of the strings, so the bytes are no longer needed once it is
    // built.
    plainText.clear();
    plainBase = nullptr;
    return parameters;
}

int ParametrizedPrivate::plainIndexOf(const QString &key) const
{
    for (int i = 0; i < plain.size(); ++i) {
        const HeaderParsing::PlainParameter &p = plain.at(i);
        // One Latin-1 byte is one character, so different lengths cannot match, and the loop below
        // stays inside both strings.
        if (p.nameLength != key.size()) {
            continue;
        }
        int k = 0;
        // Only the stored name is lowered here. The key must come in lower case already, as
        // parameter() and hasParameter() pass it.
        while (k < p.nameLength && QChar(QLatin1Char(plainBase[p.nameStart + k])).toLower() == key.at(k)) {
            ++k;
        }
        if (k == p.nameLength) {
            return i;
        }
    }
    return -1;
}

QString ParametrizedPrivate::value(const QString &key) const
{
    if (!isPlain) {
        return parameters.value(key);
    }
    const int i = plainIndexOf(key);
    if (i < 0) {
        // A null string means not found, which is also what the map returns for a key it lacks.
        return QString();
    }
    const HeaderParsing::PlainParameter &p = plain.at(i);
    return QString::fromLatin1(plainBase + p.valueStart, p.valueLength);
}

bool ParametrizedPrivate::holds(const QString &key) const
{
    return isPlain ? plainIndexOf(key) >= 0 : parameters.contains(key);
}

void ParametrizedPrivate::clearParameters()
{
    parameters.clear();
    plain.clear();
    isPlain = false;
    plainBase = nullptr;
    plainText.clear();
}

void ParametrizedPrivate::keepPlain(const char *base, int size, const HeaderParsing::PlainParameters &list)
{
    clearParameters();
    // An empty list stays in map form with an empty map, so isPlain implies at least one
    // parameter.
    if (list.isEmpty()) {
        return;
    }
    // The bytes of the field this header was read from stay as long as it.
    const char *const rawBegin = raw.constData();
    // If the bytes lie wholly inside raw, they are used in place: with 30 bytes in raw, a list at
    // offset 10 and 20 bytes long just fits. Otherwise they are copied, as the caller's buffer may
    // not last. The positions count from the start of the list, so they hold for either base.
    if (!raw.isEmpty() && base >= rawBegin && base + size <= rawBegin + raw.size()) {
        plainBase = base;
    } else {
        plainText = QByteArray(base, size);
        // Points into plainText, which must not change while the plain form is in use.
        plainBase = plainText.constData();
    }
    plain = list;
    isPlain = true;
}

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
    // Writing goes through the map, so parameters come out sorted by name, not in the order read:
    // b before a is written as a, then b.
    const QMap<QString, QString> &parameters = d->decoded();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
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
    d->clearParameters();
}

bool Parametrized::isEmpty() const
{
    Q_D(const Parametrized);
    // Looks at the current form only, so asking does not cause any decoding.
    return d->isPlain ? d->plain.isEmpty() : d->parameters.isEmpty();
}

bool Parametrized::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Parametrized);
    // A plain list needs no decoding, and holds nothing to record.
    HeaderParsing::PlainParameters plain;
    if (HeaderParsing::readPlainParameters(scursor, send, plain)) {
        // The cursor still has to be at the start of the list here, since the positions count from
        // it; it is moved to the end only afterwards.
        d->keepPlain(scursor, int(send - scursor), plain);
        // A charset left from an earlier value would otherwise be used when this one is written.
        d->charset.clear();
        scursor = send;
        return true;
    }
    // Also leaves the plain form; otherwise lookups would go on using the old list and not see
    // what the parser puts into the map.
    d->clearParameters();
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
    return d->value(key.toLower());
}

bool Parametrized::hasParameter(const QString &key) const
{
    Q_D(const Parametrized);
    return d->holds(key.toLower());
}

void Parametrized::setParameter(const QString &key, const QString &value)
{
    Q_D(Parametrized);
    d->touch();
    // A null value is stored as an empty one, so that parameter() returns null only for a
    // parameter that is not there.
    d->decoded().insert(key.toLower(), value.isNull() ? QString(QLatin1String("")) : value);
}

} // namespace Generics
} // namespace Headers
} // namespace Ostrel
