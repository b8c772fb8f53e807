// Private data of the header root and of the unstructured headers.
#ifndef OSTREL_HEADERS_BASE_P_H
#define OSTREL_HEADERS_BASE_P_H

#include <QByteArray>
#include <QString>

#include <memory>

namespace Ostrel {
namespace Headers {

class BasePrivate
{
public:
    virtual ~BasePrivate() = default;

    QByteArray charset; // for RFC 2047 output; empty until set or read
};

namespace Generics {

class UnstructuredPrivate : public BasePrivate
{
public:
    QString text; // the decoded value
};

} // namespace Generics

class GenericPrivate : public Generics::UnstructuredPrivate
{
public:
    std::unique_ptr<char[]> name; // NUL-terminated; null for a header without a name
};

} // namespace Headers
} // namespace Ostrel

#endif
