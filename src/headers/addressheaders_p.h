// Private data of the address headers.
#ifndef OSTREL_HEADERS_ADDRESSHEADERS_P_H
#define OSTREL_HEADERS_ADDRESSHEADERS_P_H

#include "headers/structured_p.h"

#include <ostrel/types.h>

#include <QVector>

namespace Ostrel {
namespace Headers {
namespace Generics {

class MailboxListPrivate : public AddressPrivate
{
public:
    QVector<Types::Mailbox> mailboxes;
    QByteArray unread; // a value without a mailbox, written back as it stands
};

class AddressListPrivate : public AddressPrivate
{
public:
    QVector<Types::Address> entries; // single mailboxes have an empty groupName
    QByteArray unread; // a value without an address, written back as it stands
};

} // namespace Generics

class ReturnPathPrivate : public Generics::AddressPrivate
{
public:
    Types::Mailbox path;
    bool isNullPath = false; // "<>": no address, but a header to keep
};

} // namespace Headers
} // namespace Ostrel

#endif
