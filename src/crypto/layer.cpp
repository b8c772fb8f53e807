/*
 * Gives read access to the data of a Layer. The code that opens a layer fills in a LayerPrivate
 * and wraps it with make(); from then on the getters only return what was stored.
 */
#include <ostrel/crypto.h>

#include <ostrel/content.h>

#include "crypto/layer_p.h"

namespace Ostrel {
namespace Crypto {

Layer LayerPrivate::make(const LayerPrivate &data)
{
    Layer layer;
    // The copy starts with a reference count of its own, so the caller's LayerPrivate may be a
    // local variable.
    layer.d = new LayerPrivate(data);
    return layer;
}

Layer::Layer()
    : d(new LayerPrivate)
{
}

Layer::Layer(const Layer &other) = default;
Layer &Layer::operator=(const Layer &other) = default;
Layer::~Layer() = default;

Layer::Kind Layer::kind() const
{
    return d->kind;
}

Protocol Layer::protocol() const
{
    return d->protocol;
}

Layer::Outcome Layer::outcome() const
{
    return d->outcome;
}

QString Layer::errorString() const
{
    return d->errorString;
}

Content *Layer::node() const
{
    return d->node;
}

ContentIndex Layer::index() const
{
    return d->index;
}

int Layer::depth() const
{
    return d->depth;
}

bool Layer::isInsideEncryption() const
{
    return d->insideEncryption;
}

QVector<Signature> Layer::signatures() const
{
    return d->signatures;
}

QSharedPointer<Message> Layer::content() const
{
    return d->content;
}

QByteArrayList Layer::recipients() const
{
    return d->recipients;
}

} // namespace Crypto
} // namespace Ostrel
