// Private data of the header root and of the unstructured headers.
#ifndef OSTREL_HEADERS_BASE_P_H
#define OSTREL_HEADERS_BASE_P_H

#include <QByteArray>
#include <QString>

#include <memory>

#include "foundation/byteslice_p.h"
#include "foundation/readingscope_p.h"

namespace Ostrel {
namespace Headers {

class Base;

class BasePrivate
{
public:
    BasePrivate()
        : changed(false)
        , adjusted(false)
        , implied(false)
    {
    }
    virtual ~BasePrivate() = default;

    static BasePrivate *get(Base *h);
    static const BasePrivate *get(const Base *h);

    // A setter ran: the value is written by the writer's rules from now on.
    // While a message is read, the change is reading's own (a media type
    // assumed, say): the bytes read stay what is written while the body is.
    void touch()
    {
        if (ReadingScope::isReading()) {
            adjusted = true;
            return;
        }
        changed = true;
        adjusted = false;
        implied = false;
    }

    // The bytes of the field were read: written as they are until a setter runs.
    void setRead(const ByteSlice &bytes, int fieldStart)
    {
        raw = bytes;
        rawFieldStart = fieldStart;
        changed = false;
        adjusted = false;
        implied = false;
    }

    // The lines before the field that are no field (they have no colon),
    // which go out before it however the field is written.
    ByteSlice linesBefore() const { return raw.mid(0, rawFieldStart); }
    bool isRead() const { return !raw.isEmpty(); }

    QByteArray charset; // for RFC 2047 output; empty until set or read

    // The field as it was read: the lines without a colon before it, its
    // name, colon and value with the folds and line ends as they stood,
    // without the line feed that ends it. Empty for a header made by a
    // program or by the library.
    ByteSlice raw;
    int rawFieldStart = 0;
    bool changed : 1;  // a setter ran since it was read or made
    bool adjusted : 1; // reading set the value; the bytes read still stand
    bool implied : 1;  // made on a read, to answer it: not written until set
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
