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
 * The entity that @p node stands for, in the form in which it is signed
 * or encrypted: for a message only its MIME header fields ("Content-"),
 * for a part all of its head, and the body, as the node writes them; every
 * leaf whose wire form a transport could change given a transfer encoding
 * that keeps it (quoted-printable for text, base64 for other data); CR LF
 * line ends. What lies inside a multipart/signed stays as it is, its
 * signature depends on it. The node itself is not changed.
 */
QByteArray canonicalEntity(Content *node);

// Quoted-printable (RFC 2045 section 6.7) that no transport changes: lines
// of at most 76 characters, no white space at a line end, no "From " or
// "." at a line start (RFC 3156 section 3).
QByteArray transportSafeQuotedPrintable(const QByteArray &data);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
