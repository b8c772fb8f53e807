// Writing mailboxes into address headers (RFC 2822 section 3.4).
#include "headers/mailboxwriter_p.h"

namespace Ostrel {
namespace Headers {

QByteArray mailboxesToWire(const QVector<Types::Mailbox> &mailboxes, const QByteArray &charset)
{
    QByteArray result;
    for (const Types::Mailbox &mailbox : mailboxes) {
        // A mailbox of nothing (read from "@[]") writes nothing, and no comma.
        const QByteArray written = mailbox.as7BitString(charset);
        if (written.isEmpty()) {
            continue;
        }
        if (!result.isEmpty()) {
            result += ", ";
        }
        result += written;
    }
    return result;
}

} // namespace Headers
} // namespace Ostrel
