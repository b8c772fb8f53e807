/*
 * Carries out the cryptographic operations on messages and nodes by handing them, with one shared
 * set of engine settings, to the Internal functions. Reading operations put their outcome into the
 * Report or Layer they return; signing and encrypting return a bool and leave the reason for a
 * failure in the error string. The home directory is fixed at construction, while the passphrase
 * provider has to be set before the operation that needs it.
 */
#include <ostrel/crypto.h>

#include <ostrel/content.h>

#include "crypto/composing_p.h"
#include "crypto/engine_p.h"
#include "crypto/examination_p.h"
#include "crypto/opening_p.h"

namespace Ostrel {
namespace Crypto {

class ContextPrivate
{
public:
    Internal::EngineSettings settings;
    QString errorString;

    // A success clears what an earlier failure left. examine(), verify() and decrypt() do not pass
    // through here, so they leave the error string as it was.
    bool finish(bool done, const QString &error)
    {
        errorString = done ? QString() : error;
        return done;
    }
};

namespace {

// The layer @p node, opened only when it is of the kind @p kind.
Layer openOne(Content *node, Layer::Kind kind, const Internal::EngineSettings &settings)
{
    const Internal::LayerShape shape = Internal::layerShapeOf(node);
    // The kind is settled before anything is opened, so verify() on an encrypted node ends as
    // NotSupported with no decryption tried.
    if (!shape.isLayer() || Internal::layerKindOf(node, shape) != kind) {
        LayerPrivate layer;
        layer.node = node;
        layer.kind = kind;
        layer.outcome = Layer::NotSupported;
        layer.errorString = kind == Layer::Signed ? QStringLiteral("the node is not signed")
                                                  : QStringLiteral("the node is not encrypted");
        return LayerPrivate::make(layer);
    }
    LayerPrivate layer = Internal::openLayer(node, shape, settings, Internal::sendersAbove(node));
    // Only the index is filled in; depth stays 1 and insideEncryption false, whatever surrounds
    // the node.
    layer.index = node->index();
    return LayerPrivate::make(layer);
}

} // namespace

Context::Context()
    : Context(QString())
{
}

Context::Context(const QString &homeDirectory)
    : d(new ContextPrivate)
{
    d->settings.homeDirectory = homeDirectory;
}

Context::~Context() = default;

QString Context::homeDirectory() const
{
    return d->settings.homeDirectory;
}

bool Context::isAvailable(Protocol protocol)
{
    return Internal::engineAvailable(protocol);
}

void Context::setPassphraseProvider(const PassphraseProvider &provider)
{
    // Without a provider the bridge is null, and makeContext() then leaves the engine's own way of
    // asking in place.
    d->settings.passphrase = provider ? std::make_shared<Internal::PassphraseBridge>(provider) : nullptr;
}

Report Context::examine(Message *message)
{
    return Internal::examineMessage(message, d->settings);
}

Layer Context::verify(Content *node)
{
    return openOne(node, Layer::Signed, d->settings);
}

Layer Context::decrypt(Content *node)
{
    return openOne(node, Layer::Encrypted, d->settings);
}

bool Context::sign(Content *node, const QStringList &signers, Protocol protocol)
{
    QString error;
    // finish() takes the error by reference, so it reads what signNode() wrote, whichever argument
    // is evaluated first.
    return d->finish(Internal::signNode(node, signers, protocol, d->settings, error), error);
}

bool Context::encrypt(Content *node, const QStringList &recipients, Protocol protocol)
{
    QString error;
    return d->finish(Internal::encryptNode(node, recipients, protocol, d->settings, error), error);
}

bool Context::signAndEncrypt(Content *node, const QStringList &signers, const QStringList &recipients,
                             Protocol protocol)
{
    QString error;
    return d->finish(Internal::signAndEncryptNode(node, signers, recipients, protocol, d->settings, error), error);
}

QString Context::errorString() const
{
    return d->errorString;
}

} // namespace Crypto
} // namespace Ostrel
