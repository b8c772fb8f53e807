// Private data of the structured headers with token, phrase, dot-atom and
// message-identifier values.
#ifndef OSTREL_HEADERS_STRUCTURED_P_H
#define OSTREL_HEADERS_STRUCTURED_P_H

#include "headers/base_p.h"

#include <ostrel/types.h>

#include <QStringList>
#include <QVector>

namespace Ostrel {
namespace Headers {
namespace Generics {

class StructuredPrivate : public BasePrivate
{
};

// A value that a header could not read, as it keeps it to write it back:
// without white space at its ends, control characters (line breaks among
// them) turned into spaces, 8-bit text and text that looks like an
// encoded-word in encoded-words. Empty for a value of white space only.
QByteArray unreadValue(const char *begin, const char *end);

class TokenPrivate : public StructuredPrivate
{
public:
    QByteArray value;
};

class PhraseListPrivate : public StructuredPrivate
{
public:
    QStringList phrases;
};

class DotAtomPrivate : public StructuredPrivate
{
public:
    QByteArray value;
};

class AddressPrivate : public StructuredPrivate
{
};

class IdentPrivate : public AddressPrivate
{
public:
    // The identifiers in wire form, without their angle brackets.
    QVector<QByteArray> ids;
};

class SingleIdentPrivate : public IdentPrivate
{
};

} // namespace Generics

class ContentIDPrivate : public Generics::SingleIdentPrivate
{
};

} // namespace Headers
} // namespace Ostrel

#endif
