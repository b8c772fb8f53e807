/*
 * Turns GPGME's verification result into the library's signatures. For each one, readSignatures()
 * first settles the status from the result alone, then looks the key up to add user ids, signer
 * and addresses. The addresses are compared with the senders, and an error text is added last when
 * the status is not valid. A missing key therefore leaves fields empty but does not change the
 * status.
 */
#include "crypto/signaturereading_p.h"

#include "crypto/engine_p.h"
#include "crypto/signature_p.h"

#include <gpgme++/key.h>

#include <gpg-error.h>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

// What a good signature of a key that is otherwise sound is worth: the
// key must be known to be its owner's (full or ultimate validity; for
// S/MIME a chain to a trusted root).
Signature::Status statusOfGoodSignature(const GpgME::Signature &signature)
{
    // The summary is a set of flags and several can be set at once, so the order decides: a key
    // both revoked and expired is reported as revoked.
    const unsigned int summary = signature.summary();
    if (summary & GpgME::Signature::KeyRevoked) {
        return Signature::KeyRevoked;
    }
    if (summary & GpgME::Signature::KeyExpired) {
        return Signature::KeyExpired;
    }
    if (summary & GpgME::Signature::SigExpired) {
        return Signature::SignatureExpired;
    }
    const GpgME::Signature::Validity validity = signature.validity();
    // Either sign is enough: the summary's Valid flag, or full or ultimate validity without it.
    // Marginal validity alone ends as KeyNotTrusted.
    if ((summary & GpgME::Signature::Valid)
        || validity == GpgME::Signature::Full || validity == GpgME::Signature::Ultimate) {
        return Signature::Valid;
    }
    return Signature::KeyNotTrusted;
}

Signature::Status statusOf(const GpgME::Signature &signature)
{
    // The error code decides first. Even without an error the signature is not yet valid, as its
    // key still has to pass statusOfGoodSignature().
    const GpgME::Error error = signature.status();
    switch (error.code()) {
    case GPG_ERR_NO_ERROR:
        return statusOfGoodSignature(signature);
    case GPG_ERR_BAD_SIGNATURE:
        return Signature::Bad;
    case GPG_ERR_NO_PUBKEY:
        return Signature::NoPublicKey;
    case GPG_ERR_KEY_EXPIRED:
    case GPG_ERR_CERT_EXPIRED:
        return Signature::KeyExpired;
    case GPG_ERR_CERT_REVOKED:
        return Signature::KeyRevoked;
    case GPG_ERR_SIG_EXPIRED:
        return Signature::SignatureExpired;
    default:
        break;
    }
    // Codes not listed above are judged by the summary flags; with neither flag set the result is
    // Error, never Valid.
    const unsigned int summary = signature.summary();
    if (summary & GpgME::Signature::KeyMissing) {
        return Signature::NoPublicKey;
    }
    if (summary & GpgME::Signature::Red) {
        return Signature::Bad;
    }
    return Signature::Error;
}

// The CN of an X.509 subject as gpgsm writes it ("...,O=...,CN=Bob Example").
QString commonNameOf(const QString &subject)
{
    // The first part starting with CN= is taken: "O=Org,CN=Bob Example" gives "Bob Example".
    for (const QString &part : subject.split(QLatin1Char(','))) {
        if (part.trimmed().startsWith(QLatin1String("CN="))) {
            return part.trimmed().mid(3);
        }
    }
    return QString();
}

// A certificate's subject is a distinguished name, its addresses further
// user ids: the signer is shown as "CN <address>".
QString signerOf(const GpgME::Key &key, const QStringList &userIds, const QVector<QByteArray> &addresses)
{
    // Outside S/MIME the first user id is shown as it stands.
    if (key.protocol() != GpgME::CMS || userIds.isEmpty()) {
        return userIds.isEmpty() ? QString() : userIds.first();
    }
    const QString name = commonNameOf(userIds.first());
    if (addresses.isEmpty()) {
        return name.isEmpty() ? userIds.first() : name;
    }
    const QString address = QString::fromUtf8(addresses.first());
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name is not
    // replaced.
    return name.isEmpty() ? address : QStringLiteral("%1 <%2>").arg(name, address);
}

QByteArray upperHex(const char *text)
{
    // QByteArray's toUpper() gives fingerprints one spelling, and null becomes empty.
    return QByteArray(text ? text : "").toUpper();
}

void readKey(const GpgME::Key &key, SignaturePrivate &data, QVector<QByteArray> &addresses)
{
    // With no key found, the fingerprint taken from the signature stays and the signer remains
    // empty.
    if (key.isNull()) {
        return;
    }
    // Replaces the signature's own fingerprint, which may be that of a signing subkey, with the
    // primary key's.
    if (key.primaryFingerprint()) {
        data.fingerprint = upperHex(key.primaryFingerprint());
    }
    for (const GpgME::UserID &uid : key.userIDs()) {
        const QByteArray id(uid.id() ? uid.id() : "");
        if (id.isEmpty()) {
            continue;
        }
        data.userIds.append(QString::fromUtf8(id));
        // The separate e-mail field is preferred, and the whole id is parsed only when that field
        // is null or empty.
        const QByteArray address = addressOfUserId(uid.email() && *uid.email() ? QByteArray(uid.email()) : id);
        if (!address.isEmpty()) {
            addresses.append(address);
        }
    }
    data.signer = signerOf(key, data.userIds, addresses);
}

} // namespace

QByteArray addressOfUserId(const QByteArray &userId)
{
    QByteArray text = userId.trimmed();
    const int open = text.lastIndexOf('<');
    // For "Name <A@B>" open is 5 and close is 9, so three bytes from position 6 are taken and
    // lowered to "a@b". Without a closing bracket the length -1 takes the rest.
    if (open >= 0) {
        const int close = text.indexOf('>', open);
        text = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    text = text.trimmed().toLower();
    // Text without an at sign, such as a bare name, or with a space inside gives an empty result,
    // which readKey() leaves out.
    return text.contains('@') && !text.contains(' ') ? text : QByteArray();
}

QVector<Signature> readSignatures(const GpgME::VerificationResult &result, const QVector<QByteArray> &senders,
                                  GpgME::Context &keys)
{
    QVector<Signature> signatures;
    for (const GpgME::Signature &signature : result.signatures()) {
        SignaturePrivate data;
        data.status = statusOf(signature);
        data.fingerprint = upperHex(signature.fingerprint());
        // A time of zero leaves creationTime an invalid QDateTime.
        if (signature.creationTime() > 0) {
            data.creationTime = QDateTime::fromSecsSinceEpoch(qint64(signature.creationTime()), Qt::UTC);
        }
        if (signature.hashAlgorithmAsString()) {
            data.hashAlgorithm = QString::fromLatin1(signature.hashAlgorithmAsString());
        }
        QVector<QByteArray> keyAddresses;
        // The key as the local keyring has it (never looked for elsewhere).
        if (signature.fingerprint() && *signature.fingerprint()) {
            // The last argument asks for the public key. A failed lookup is not reported, as
            // readKey() returns at once on a null key.
            GpgME::Error lookupError;
            readKey(keys.key(signature.fingerprint(), lookupError, false), data, keyAddresses);
        }
        // One matching sender is enough. The bytes are compared exactly, which works because both
        // sides are in lower case. The status plays no part here.
        for (const QByteArray &sender : senders) {
            if (keyAddresses.contains(sender)) {
                data.senderListed = true;
                break;
            }
        }
        if (data.status != Signature::Valid) {
            data.errorString = errorText(signature.status());
            // Without a GPGME error its text would explain nothing, so the status name is used,
            // for example "key not trusted".
            if (signature.status().code() == GPG_ERR_NO_ERROR) {
                data.errorString = Signature::statusName(data.status);
            }
        }
        signatures.append(SignaturePrivate::make(data));
    }
    return signatures;
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
