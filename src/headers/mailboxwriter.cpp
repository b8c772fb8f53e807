// Writing mailboxes into address headers (RFC 2822 section 3.4).
#include "headers/mailboxwriter_p.h"

#include "foundation/encoders_p.h"

namespace Ostrel {
namespace Headers {
namespace {

bool holdsLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

} // namespace

QByteArray mailboxToWire(const Types::Mailbox &mailbox, const QByteArray &charset)
{
    const QString name = mailbox.name();
    if (!holdsLineBreak(name)) {
        return mailbox.as7BitString(charset);
    }
    // RFC 2047 section 5 (3): an encoded-word may stand for a display name.
    QByteArray result = toEncodedWords(name, charset, true, false);
    if (mailbox.hasAddress()) {
        result += " <";
        result += mailbox.address();
        result += '>';
    }
    return result;
}

QByteArray mailboxesToWire(const QVector<Types::Mailbox> &mailboxes, const QByteArray &charset)
{
    QByteArray result;
    for (int i = 0; i < mailboxes.size(); ++i) {
        if (i > 0) {
            result += ", ";
        }
        result += mailboxToWire(mailboxes.at(i), charset);
    }
    return result;
}

} // namespace Headers
} // namespace Ostrel
