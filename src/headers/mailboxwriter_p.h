// The wire form of a mailbox inside an address header.
#ifndef OSTREL_HEADERS_MAILBOXWRITER_P_H
#define OSTREL_HEADERS_MAILBOXWRITER_P_H

#include <ostrel/types.h>

#include <QByteArray>
#include <QVector>

namespace Ostrel {
namespace Headers {

// Types::Mailbox::as7BitString, except that a display name holding CR or
// LF always goes into encoded-words: a raw line break would end the header.
QByteArray mailboxToWire(const Types::Mailbox &mailbox, const QByteArray &charset);

// The mailboxes in wire form, joined by ", ".
QByteArray mailboxesToWire(const QVector<Types::Mailbox> &mailboxes, const QByteArray &charset);

} // namespace Headers
} // namespace Ostrel

#endif
