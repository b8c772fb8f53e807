/*
 * Gives read access to the outcome of one signature check. make() turns a filled-in record into a
 * Signature, and the accessors then hand out its fields. Only one status counts as valid; a
 * default-constructed Signature has the status Error and so does not.
 */
#include <ostrel/crypto.h>

#include "crypto/signature_p.h"

namespace Ostrel {
namespace Crypto {

Signature SignaturePrivate::make(const SignaturePrivate &data)
{
    Signature signature;
    // The copy starts with a reference count of its own, as QSharedData does not copy the count,
    // so a caller may pass a local record.
    signature.d = new SignaturePrivate(data);
    return signature;
}

Signature::Signature()
    : d(new SignaturePrivate)
{
}

Signature::Signature(const Signature &other) = default;
Signature &Signature::operator=(const Signature &other) = default;
Signature::~Signature() = default;

Signature::Status Signature::status() const
{
    return d->status;
}

bool Signature::isValid() const
{
    return d->status == Valid;
}

QString Signature::statusName(Status status)
{
    switch (status) {
    case Valid:
        return QStringLiteral("valid");
    case Bad:
        return QStringLiteral("bad");
    case NoPublicKey:
        return QStringLiteral("no public key");
    case KeyExpired:
        return QStringLiteral("expired key");
    case KeyRevoked:
        return QStringLiteral("revoked key");
    case KeyNotTrusted:
        return QStringLiteral("key not trusted");
    case SignatureExpired:
        return QStringLiteral("expired signature");
    case Error:
        break;
    }
    // Error ends here, as would a value outside the enumeration.
    return QStringLiteral("error");
}

QByteArray Signature::fingerprint() const
{
    return d->fingerprint;
}

QStringList Signature::userIds() const
{
    return d->userIds;
}

QString Signature::signer() const
{
    // Falls back from the prepared name to the first user id, then to the fingerprint, which is
    // all there is when the key was not found.
    if (!d->signer.isEmpty()) {
        return d->signer;
    }
    return d->userIds.isEmpty() ? QString::fromLatin1(d->fingerprint) : d->userIds.first();
}

QDateTime Signature::creationTime() const
{
    return d->creationTime;
}

QString Signature::hashAlgorithm() const
{
    return d->hashAlgorithm;
}

bool Signature::isSenderListed() const
{
    return d->senderListed;
}

QString Signature::errorString() const
{
    return d->errorString;
}

} // namespace Crypto
} // namespace Ostrel
