// Private data of the parametrized content headers.
#ifndef OSTREL_HEADERS_PARAMETRIZED_P_H
#define OSTREL_HEADERS_PARAMETRIZED_P_H

#include "headers/structured_p.h"

#include <ostrel/headers.h>

#include <QMap>

namespace Ostrel {
namespace Headers {
namespace Generics {

class ParametrizedPrivate : public StructuredPrivate
{
public:
    QMap<QString, QString> parameters; // lower-case name -> value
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
