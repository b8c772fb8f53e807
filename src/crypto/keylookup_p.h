// Finding the keys that a program names for signing or encrypting, in the
// local keyring only.
#ifndef OSTREL_CRYPTO_KEYLOOKUP_P_H
#define OSTREL_CRYPTO_KEYLOOKUP_P_H

#include <gpgme++/context.h>
#include <gpgme++/key.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace Ostrel {
namespace Crypto {
namespace Internal {

enum class KeyUse { Signing, Encryption };

struct KeyChoice {
    std::vector<GpgME::Key> keys;
    QString error; // empty when every name found a usable key
};

/**
 * One usable key for each of @p names: a fingerprint (hex, "0x" or colons
 * allowed) or an e-mail address; for signing the key must have its secret
 * part here. A name with no usable key makes the choice fail.
 */
KeyChoice findKeys(GpgME::Context &context, const QStringList &names, KeyUse use);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
