// Checking or opening one layer: the engine's part of Context::verify(),
// Context::decrypt() and Context::examine().
#ifndef OSTREL_CRYPTO_OPENING_P_H
#define OSTREL_CRYPTO_OPENING_P_H

#include "crypto/engine_p.h"
#include "crypto/layer_p.h"
#include "crypto/layershape_p.h"

namespace Ostrel {
namespace Crypto {
namespace Internal {

/**
 * Checks or opens the layer @p node of the shape @p shape: its kind,
 * protocol, outcome, signatures, content and recipients; the node's place
 * (index, depth) is the caller's to set. @p senders are the From
 * addresses (lower case) that the node travelled under.
 */
LayerPrivate openLayer(Content *node, const LayerShape &shape, const EngineSettings &settings,
                       const QVector<QByteArray> &senders);

// Whether the layer @p node of the shape @p shape signs or encrypts, told
// without opening it.
Layer::Kind layerKindOf(Content *node, const LayerShape &shape);

// The addresses of the From header of @p message, in lower case.
QVector<QByteArray> senderAddresses(Message *message);

// The entity of decrypted or unwrapped bytes, frozen as read.
QSharedPointer<Message> parseEntity(const QByteArray &bytes);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
