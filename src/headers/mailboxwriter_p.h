// The wire form of a mailbox inside an address header.
#ifndef OSTREL_HEADERS_MAILBOXWRITER_P_H
#define OSTREL_HEADERS_MAILBOXWRITER_P_H

#include <ostrel/types.h>

#include <QByteArray>
#include <QVector>

namespace Ostrel {
namespace Headers {

// The mailboxes in wire form, joined by ", ".
QByteArray mailboxesToWire(const QVector<Types::Mailbox> &mailboxes, const QByteArray &charset);

} // namespace Headers
} // namespace Ostrel

#endif
