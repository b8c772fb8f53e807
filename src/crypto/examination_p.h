#ifndef OSTREL_CRYPTO_EXAMINATION_P_H
#define OSTREL_CRYPTO_EXAMINATION_P_H

#include "crypto/engine_p.h"

namespace Ostrel {
namespace Crypto {
namespace Internal {

// Context::examine(): every layer of @p message, down to maximumLayerDepth().
Report examineMessage(Message *message, const EngineSettings &settings);

// The From addresses that @p node travelled under: those of the nearest
// message at or above it.
QVector<QByteArray> sendersAbove(Content *node);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
