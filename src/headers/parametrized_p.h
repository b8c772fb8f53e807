// Private data of the parametrized content headers.
#ifndef OSTREL_HEADERS_PARAMETRIZED_P_H
#define OSTREL_HEADERS_PARAMETRIZED_P_H

#include "headers/structured_p.h"
#include "grammar/plainparameters_p.h"

#include <ostrel/headers.h>

#include <QMap>

namespace Ostrel {
namespace Headers {
namespace Generics {

class ParametrizedPrivate : public StructuredPrivate
{
public:
    // The parameters, lower-case name -> value. A plain list as read
    // (HeaderParsing::readPlainParameters()) is kept as slices of its bytes
    // instead, looked up as it stands, and only decoded into the map when
    // the map is needed (decoded()).
    const QMap<QString, QString> &decoded() const;
    QMap<QString, QString> &decoded();
    // The value of the parameter @p key (lower case), or null when absent.
    QString value(const QString &key) const;
    bool holds(const QString &key) const;
    void clearParameters();
    // Keeps the plain list @p plain of the bytes at @p base: the header's
    // own bytes when they hold them, else a copy of the @p size bytes.
    void keepPlain(const char *base, int size, const HeaderParsing::PlainParameters &plain);

    mutable QMap<QString, QString> parameters;
    mutable HeaderParsing::PlainParameters plain;
    mutable bool isPlain = false;
    const char *plainBase = nullptr; // into raw, or into plainText
    QByteArray plainText;

private:
    int plainIndexOf(const QString &key) const;
};

} // namespace Generics

class ContentTypePrivate : public Generics::ParametrizedPrivate
{
public:
    QByteArray mimeType; // type "/" subtype
    contentCategory category = CategorySingle;
};

class ContentDispositionPrivate : public Generics::ParametrizedPrivate
{
public:
    contentDisposition disposition = DispositionNone;
};

class ContentTransferEncodingPrivate : public Generics::TokenPrivate
{
public:
    contentEncoding encoding = Encoding7Bit;
    bool decoded = true; // the body is held decoded
};

} // namespace Headers
} // namespace Ostrel

#endif
