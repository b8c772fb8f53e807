// A signature's verdict as GPGME gives it, in the library's terms.
#ifndef OSTREL_CRYPTO_SIGNATUREREADING_P_H
#define OSTREL_CRYPTO_SIGNATUREREADING_P_H

#include <ostrel/crypto.h>

#include <gpgme++/context.h>
#include <gpgme++/verificationresult.h>

#include <QVector>

namespace Ostrel {
namespace Crypto {
namespace Internal {

/**
 * The signatures of one verification. @p senders are the addresses of the
 * From header that the signed part travelled under (lower case), checked
 * against the addresses of the signing key's user ids, which @p keys (a
 * context on the same home, idle) looks up in the local keyring.
 */
QVector<Signature> readSignatures(const GpgME::VerificationResult &result, const QVector<QByteArray> &senders,
                                  GpgME::Context &keys);

// The addr-spec of a user id or a certificate's e-mail name, in lower case
// ("Name <a@b>", "<a@b>" or "a@b"); empty when it names none.
QByteArray addressOfUserId(const QByteArray &userId);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
