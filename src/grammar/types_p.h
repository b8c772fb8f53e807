// Internal helpers around the address values.
#ifndef OSTREL_TYPES_P_H
#define OSTREL_TYPES_P_H

#include <ostrel/types.h>

namespace Ostrel {
namespace Types {

// The wire form of an addr-spec whose domain stood in a domain literal,
// brackets and all (RFC 5322 section 3.4.1): the local part, "@" and
// "[" domain "]", whether or not the domain would read as a dot-atom.
QString addrSpecWithDomainLiteral(const AddrSpec &addrSpec);

} // namespace Types

// Sets the display name of `mbox`, then reads `address` as an angle address
// or an addr-spec into it. False (with a warning) when it is no address;
// the name stays set.
bool stringToMailbox(const QByteArray &address, const QString &displayName, Types::Mailbox &mbox);

} // namespace Ostrel

#endif
