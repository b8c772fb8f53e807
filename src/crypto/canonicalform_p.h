// The form in which an entity is signed or encrypted: every line ended by
// CR LF, and nothing in it that a 7bit transport would change (RFC 3156
// section 3, RFC 8551 section 3.1.1).
#ifndef OSTREL_CRYPTO_CANONICALFORM_P_H
#define OSTREL_CRYPTO_CANONICALFORM_P_H

#include <QByteArray>

namespace Ostrel {

class Content;

namespace Crypto {
namespace Internal {

/**
 * Gives every leaf below @p node (itself too) whose wire form a transport
 * could change a transfer encoding that keeps it: quoted-printable for
 * text, base64 for other data. Frozen nodes are left as they are: they
 * are written as read.
 */
void makeTransportSafe(Content *node);

/**
 * The entity that @p node stands for, as it writes it, CR LF line ends:
 * for a message only its MIME header fields ("Content-"), for a part all
 * of its head, and the body.
 */
QByteArray entityBytes(Content *node);

// Quoted-printable (RFC 2045 section 6.7) that no transport changes: lines
// of at most 76 characters, no white space at a line end, no "From " or
// "." at a line start (RFC 3156 section 3).
QByteArray transportSafeQuotedPrintable(const QByteArray &data);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
