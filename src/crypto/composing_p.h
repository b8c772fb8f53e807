// Context::sign(), encrypt() and signAndEncrypt(): the engine's part, and
// the nodes that hold what it made.
#ifndef OSTREL_CRYPTO_COMPOSING_P_H
#define OSTREL_CRYPTO_COMPOSING_P_H

#include "crypto/engine_p.h"

namespace Ostrel {
namespace Crypto {
namespace Internal {

// Each returns false with @p error set, the node left as it was.
bool signNode(Content *node, const QStringList &signers, Protocol protocol, const EngineSettings &settings,
              QString &error);
bool encryptNode(Content *node, const QStringList &recipients, Protocol protocol, const EngineSettings &settings,
                 QString &error);
bool signAndEncryptNode(Content *node, const QStringList &signers, const QStringList &recipients,
                        Protocol protocol, const EngineSettings &settings, QString &error);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
