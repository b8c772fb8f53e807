// Internal helpers around the address values.
#ifndef OSTREL_TYPES_P_H
#define OSTREL_TYPES_P_H

#include <ostrel/types.h>

namespace Ostrel {

// Sets the display name of `mbox`, then reads `address` as an angle address
// or an addr-spec into it. False (with a warning) when it is no address;
// the name stays set.
bool stringToMailbox(const QByteArray &address, const QString &displayName, Types::Mailbox &mbox);

} // namespace Ostrel

#endif
