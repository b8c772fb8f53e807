// Writing mailboxes into address headers (RFC 2822 section 3.4).
#include "headers/mailboxwriter_p.h"

namespace Ostrel {
namespace Headers {

QByteArray mailboxesToWire(const QVector<Types::Mailbox> &mailboxes, const QByteArray &charset)
{
    QByteArray result;
    for (int i = 0; i < mailboxes.size(); ++i) {
        if (i > 0) {
            result += ", ";
        }
        result += mailboxes.at(i).as7BitString(charset);
    }
    return result;
}

} // namespace Headers
} // namespace Ostrel
