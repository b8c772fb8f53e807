// The header fields of a raw head, taken apart by whether they are MIME
// fields (names beginning with "Content-", RFC 2045 section 9).
#ifndef OSTREL_CRYPTO_HEADFIELDS_P_H
#define OSTREL_CRYPTO_HEADFIELDS_P_H

#include <QByteArray>

namespace Ostrel {
namespace Crypto {
namespace Internal {

enum class FieldChoice { MimeFields, OtherFields };

// The fields of @p head of the choice, as they stand, continuation lines
// with their field, each line ended by "\n".
QByteArray headFields(const QByteArray &head, FieldChoice choice);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
