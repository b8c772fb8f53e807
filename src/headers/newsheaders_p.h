// Private data of the date and news headers.
#ifndef OSTREL_HEADERS_NEWSHEADERS_P_H
#define OSTREL_HEADERS_NEWSHEADERS_P_H

#include "headers/addressheaders_p.h"
#include "headers/structured_p.h"

#include <QDateTime>
#include <QVector>

namespace Ostrel {
namespace Headers {

class DatePrivate : public Generics::StructuredPrivate
{
public:
    QDateTime dateTime;
    QByteArray unread; // a value that is no date, written back as it stands
};

class LinesPrivate : public Generics::StructuredPrivate
{
public:
    int lines = -1; // -1: no value
};

class ControlPrivate : public Generics::StructuredPrivate
{
public:
    QByteArray controlType;
    QByteArray parameter;
};

class MailCopiesToPrivate : public Generics::AddressListPrivate
{
public:
    bool alwaysCopy = false;
    bool neverCopy = false;
};

class NewsgroupsPrivate : public Generics::StructuredPrivate
{
public:
    QVector<QByteArray> groups;
};

} // namespace Headers
} // namespace Ostrel

#endif
