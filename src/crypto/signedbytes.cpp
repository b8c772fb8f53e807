// The bytes a signature of a multipart/signed covers (RFC 3156 section 5,
// RFC 8551 section 3.1.1).
#include <ostrel/crypto.h>

#include <ostrel/content.h>

#include "crypto/crlflines_p.h"

namespace Ostrel {
namespace Crypto {

QByteArray signedBytes(Content *signedPart)
{
    if (!signedPart) {
        return QByteArray();
    }
    // The node holds its bytes with "\n" line ends; the signature was made
    // over the same lines ended by CR LF. A bare CR in them stays as it is.
    // The written form of a node that nobody changed is what it was read
    // from: its head and body as read, and for a frozen node its body as
    // one run of bytes, nested delimiter lines and all.
    return Internal::withCrLfLineEnds(signedPart->encodedContent(false));
}

} // namespace Crypto
} // namespace Ostrel
