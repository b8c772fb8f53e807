/*
 * Holds the data behind a Layer, which is gathered in a plain LayerPrivate before make() wraps it.
 */
#ifndef OSTREL_CRYPTO_LAYER_P_H
#define OSTREL_CRYPTO_LAYER_P_H

#include <ostrel/crypto.h>

#include <QSharedData>

namespace Ostrel {
namespace Crypto {

class LayerPrivate : public QSharedData
{
public:
    Layer::Kind kind = Layer::Signed;
    Protocol protocol = Protocol::OpenPGP;
    // Failed from the start, so a path that sets no outcome cannot pass for a success.
    Layer::Outcome outcome = Layer::Failed;
    QString errorString;
    // Not owned; it points into the caller's message tree.
    Content *node = nullptr;
    ContentIndex index;
    int depth = 1;
    bool insideEncryption = false;
    QVector<Signature> signatures;
    QSharedPointer<Message> content;
    QByteArrayList recipients;

    static Layer make(const LayerPrivate &data);
    static LayerPrivate &of(Layer &layer) { return *layer.d; }
};

} // namespace Crypto
} // namespace Ostrel

#endif
