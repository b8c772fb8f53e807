/*
 * Turns a content node, in place, into its signed, encrypted, or signed and then encrypted MIME
 * form, using GpgME for OpenPGP and S/MIME. Work runs in two stages: the keys are looked up and
 * the engine runs over the bytes from canonicalEntity(), then an install function empties the node
 * and rebuilds it around the result. The canonical bytes are a separate copy, which is why the
 * node can be emptied before they are put back as a signed member. Failures of the first stage
 * travel up as false with a text in the shared error string.
 */
#include "crypto/composing_p.h"

#include <ostrel/content.h>
#include <ostrel/util.h>

#include "crypto/canonicalform_p.h"
#include "crypto/cryptologging_p.h"
#include "crypto/keylookup_p.h"

#include <gpgme++/encryptionresult.h>
#include <gpgme++/signingresult.h>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

// Carries the result of makeSignature() to installSigned(): the engine's detached signature and
// the value for the "micalg" parameter.
struct Signed {
    QByteArray signature;
    QByteArray micalg;
};

// RFC 3156 section 5: "pgp-" and the OpenPGP hash name in lower case;
// RFC 8551 section 3.5.3.1: the names of its own.
QByteArray micalgFor(Protocol protocol, const char *hashName)
{
    // A null name becomes an empty hash, which gives "unknown" for S/MIME. "SHA256" gives
    // "pgp-sha256" for OpenPGP and "sha-256" for S/MIME.
    const QByteArray hash = QByteArray(hashName ? hashName : "").toLower();
    if (protocol == Protocol::OpenPGP) {
        return "pgp-" + hash;
    }
    static const struct {
        const char *gpgme;
        const char *smime;
    } names[] = {{"md5", "md5"}, {"sha1", "sha-1"}, {"sha224", "sha-224"}, {"sha256", "sha-256"},
                 {"sha384", "sha-384"}, {"sha512", "sha-512"}};
    for (const auto &name : names) {
        if (hash == name.gpgme) {
            return name.smime;
        }
    }
    return "unknown";
}

// A null result means that the error is set, so callers must test the pointer before they use it.
// Each operation gets a context of its own, so signing keys and armour settings do not carry over
// to the next one.
std::unique_ptr<GpgME::Context> contextOrError(Protocol protocol, const EngineSettings &settings, QString &error)
{
    std::unique_ptr<GpgME::Context> context = makeContext(protocol, settings);
    if (!context) {
        error = protocol == Protocol::OpenPGP ? QStringLiteral("gpg cannot be used")
                                              : QStringLiteral("gpgsm cannot be used");
    }
    return context;
}

// An empty error text in the choice is the sign of success; on failure the caller's keys stay
// untouched.
bool chooseKeys(GpgME::Context &context, const QStringList &names, KeyUse use, std::vector<GpgME::Key> &keys,
                QString &error)
{
    KeyChoice choice = findKeys(context, names, use);
    if (!choice.error.isEmpty()) {
        error = choice.error;
        return false;
    }
    keys = choice.keys;
    return true;
}

bool makeSignature(GpgME::Context &context, const std::vector<GpgME::Key> &keys, const QByteArray &canonical,
                   Protocol protocol, Signed &made, QString &error)
{
    for (const GpgME::Key &key : keys) {
        context.addSigningKey(key);
    }
    // OpenPGP signatures travel armoured (RFC 3156 section 5), CMS ones in base64.
    context.setArmor(protocol == Protocol::OpenPGP);
    // The bytes are already canonical, with CR LF line ends, and must be signed exactly as they
    // are, with no text conversion by the engine.
    context.setTextMode(false);
    GpgME::Data signature;
    const GpgME::SigningResult result = context.sign(dataReading(canonical), signature, GpgME::Detached);
    // A run without an error can still yield no signature. Testing for that here also makes the
    // access to signature 0 below valid.
    if (result.error() || result.createdSignatures().empty()) {
        error = QStringLiteral("signing failed: %1")
                    .arg(result.error() ? errorText(result.error()) : QStringLiteral("no signature was made"));
        qCDebug(ostrelCryptoLog) << "Signing failed:" << error;
        return false;
    }
    made.signature = bytesOf(signature);
    made.micalg = micalgFor(protocol, result.createdSignature(0).hashAlgorithmAsString());
    return true;
}

// Encrypts for all the keys in one run. No trust override is passed, so the engine's own judgement
// of a key's validity decides whether it is accepted.
bool makeCipherText(GpgME::Context &context, const std::vector<GpgME::Key> &keys, const QByteArray &canonical,
                    Protocol protocol, QByteArray &cipherText, QString &error)
{
    context.setArmor(protocol == Protocol::OpenPGP);
    GpgME::Data encrypted;
    const GpgME::EncryptionResult result =
        context.encrypt(keys, dataReading(canonical), encrypted, GpgME::Context::None);
    if (result.error()) {
        error = QStringLiteral("encrypting failed: %1").arg(errorText(result.error()));
        // Names each refused key after the general message, as in "encrypting failed: ...
        // (fingerprint: reason)", with "?" where there is no fingerprint.
        for (const GpgME::InvalidRecipient &recipient : result.invalidEncryptionKeys()) {
            error += QStringLiteral(" (%1: %2)")
                         .arg(QString::fromLatin1(recipient.fingerprint() ? recipient.fingerprint() : "?"),
                              errorText(recipient.reason()));
        }
        qCDebug(ostrelCryptoLog) << "Encrypting failed:" << error;
        return false;
    }
    cipherText = bytesOf(encrypted);
    return true;
}

// The node keeps its other headers and loses its MIME fields, body and parts.
void emptyEntity(Content *node)
{
    // The names are copied out first, because removing headers while walking the header list would
    // change the list under the loop.
    QVector<QByteArray> mimeFields;
    for (Headers::Base *header : node->headers()) {
        if (header->isMimeHeader()) {
            mimeFields.append(QByteArray(header->type()));
        }
    }
    for (const QByteArray &name : qAsConst(mimeFields)) {
        // Repeats until nothing is removed, so that a field occurring several times goes
        // completely.
        while (node->removeHeader(name.constData())) {
        }
    }
    // A frozen node is written back as it was read, so the flag has to go before new content can
    // take effect.
    node->setFrozen(false);
    node->clearContents(true);
    node->setBody(QByteArray());
    node->setPreamble(QByteArray());
    node->setEpilogue(QByteArray());
}

// Builds the head of a part but no body: the caller still has to call setSevenBitBody() or
// setBase64Body(), which also set the transfer encoding, and then add the part to a node.
Content *attachedPart(const QByteArray &mimeType, const QString &fileName, const QString &description,
                      Headers::contentDisposition disposition)
{
    auto *part = new Content; // owned by the node that it is added to
    Headers::ContentType *ct = part->contentType();
    ct->setMimeType(mimeType);
    ct->setName(fileName, "us-ascii");
    if (!description.isEmpty()) {
        part->contentDescription()->fromUnicodeString(description, "us-ascii");
    }
    part->contentDisposition()->setDisposition(disposition);
    part->contentDisposition()->setFilename(fileName);
    return part;
}

void setBase64Body(Content *part, const QByteArray &bytes)
{
    Headers::ContentTransferEncoding *cte = part->contentTransferEncoding();
    cte->setEncoding(Headers::EncodingBase64);
    // Marks the body as raw bytes, so that the base64 is made when the part is written.
    // makeLeafSafe() does the opposite, since it stores text that is already encoded.
    cte->setDecoded(true);
    part->setBody(bytes);
}

// Nothing is encoded here, so the text must already be plain ASCII, as armoured data and the
// version line are.
void setSevenBitBody(Content *part, const QByteArray &text)
{
    part->contentTransferEncoding()->setEncoding(Headers::Encoding7Bit);
    part->setBody(CRLFtoLF(text));
}

// The first member of a multipart/signed: the canonical bytes, frozen, so
// that the writer gives back exactly what was signed.
Content *signedMember(const QByteArray &canonical)
{
    auto *member = new Content; // owned by the multipart it is added to
    member->setFrozen(true);
    // The node holds "\n" line ends, while the signature covers CR LF ones; the conversion back to
    // CR LF must therefore happen before the signature is checked.
    member->setContent(CRLFtoLF(canonical));
    member->parse();
    return member;
}

// Emptying comes first, since it removes every MIME field and would take a new Content-Type with
// it. The protocol type must equal the type of the signature part in a multipart/signed, and of
// the control part in a multipart/encrypted.
void becomeMultipart(Content *node, const QByteArray &mimeType, const QByteArray &protocolType)
{
    emptyEntity(node);
    Headers::ContentType *ct = node->contentType();
    ct->setMimeType(mimeType);
    ct->setBoundary(multiPartBoundary());
    ct->setParameter(QStringLiteral("protocol"), QString::fromLatin1(protocolType));
}

// RFC 3156 section 5, RFC 8551 section 3.5.3.
void installSigned(Content *node, const QByteArray &canonical, const Signed &made, Protocol protocol)
{
    const bool openPgp = protocol == Protocol::OpenPGP;
    becomeMultipart(node, "multipart/signed",
                    openPgp ? "application/pgp-signature" : "application/pkcs7-signature");
    node->contentType()->setParameter(QStringLiteral("micalg"), QString::fromLatin1(made.micalg));
    // The order of the parts is fixed by the format: the signed entity first, its signature
    // second.
    node->addContent(signedMember(canonical));
    Content *signature = openPgp ? attachedPart("application/pgp-signature", QStringLiteral("signature.asc"),
                                                QStringLiteral("OpenPGP digital signature"),
                                                Headers::DispositionAttachment)
                                 : attachedPart("application/pkcs7-signature", QStringLiteral("smime.p7s"),
                                                QStringLiteral("S/MIME Cryptographic Signature"),
                                                Headers::DispositionAttachment);
    // An OpenPGP signature was made with armour and is text already; a CMS signature is binary and
    // needs base64.
    if (openPgp) {
        setSevenBitBody(signature, made.signature);
    } else {
        setBase64Body(signature, made.signature);
    }
    node->addContent(signature);
    node->assemble();
}

// RFC 3156 section 4; RFC 8551 section 3.3.
void installEncrypted(Content *node, const QByteArray &cipherText, Protocol protocol)
{
    if (protocol == Protocol::OpenPGP) {
        becomeMultipart(node, "multipart/encrypted", "application/pgp-encrypted");
        auto *control = new Content; // owned by the node from addContent() on
        control->contentType()->setMimeType("application/pgp-encrypted");
        control->contentDescription()->fromUnicodeString(QStringLiteral("PGP/MIME version identification"),
                                                         "us-ascii");
        // RFC 3156 prescribes this control part and its version line; the encrypted data must
        // follow as the second part.
        setSevenBitBody(control, "Version: 1\n");
        node->addContent(control);
        Content *data = attachedPart("application/octet-stream", QStringLiteral("encrypted.asc"),
                                     QStringLiteral("OpenPGP encrypted message"), Headers::DispositionInline);
        setSevenBitBody(data, cipherText);
        node->addContent(data);
    } else {
        // S/MIME needs no multipart: the node itself becomes a single leaf that holds the binary
        // CMS data, and its non-MIME headers stay.
        emptyEntity(node);
        Headers::ContentType *ct = node->contentType();
        ct->setMimeType("application/pkcs7-mime");
        ct->setParameter(QStringLiteral("smime-type"), QStringLiteral("enveloped-data"));
        ct->setName(QStringLiteral("smime.p7m"), "us-ascii");
        node->contentDisposition()->setDisposition(Headers::DispositionAttachment);
        node->contentDisposition()->setFilename(QStringLiteral("smime.p7m"));
        node->contentDescription()->fromUnicodeString(QStringLiteral("S/MIME Encrypted Message"), "us-ascii");
        setBase64Body(node, cipherText);
    }
    node->assemble();
}

// What sign() makes, without touching the node: its canonical bytes and
// their signature.
bool prepareSignature(Content *node, const QStringList &signers, Protocol protocol,
                      const EngineSettings &settings, QByteArray &canonical, Signed &made, QString &error)
{
    std::unique_ptr<GpgME::Context> context = contextOrError(protocol, settings, error);
    std::vector<GpgME::Key> keys;
    if (!context || !chooseKeys(*context, signers, KeyUse::Signing, keys, error)) {
        return false;
    }
    // canonicalEntity() reads what the node writes, so the head and body are assembled first to
    // reflect its current headers.
    node->assemble();
    canonical = canonicalEntity(node);
    return makeSignature(*context, keys, canonical, protocol, made, error);
}

// Takes keys that were found earlier through another context; GpgME keys are reference counted and
// do not depend on the context that listed them.
bool prepareCipherText(const QByteArray &canonical, const std::vector<GpgME::Key> &keys, Protocol protocol,
                       const EngineSettings &settings, QByteArray &cipherText, QString &error)
{
    std::unique_ptr<GpgME::Context> context = contextOrError(protocol, settings, error);
    return context && makeCipherText(*context, keys, canonical, protocol, cipherText, error);
}

bool encryptionKeys(const QStringList &recipients, Protocol protocol, const EngineSettings &settings,
                    std::vector<GpgME::Key> &keys, QString &error)
{
    std::unique_ptr<GpgME::Context> context = contextOrError(protocol, settings, error);
    return context && chooseKeys(*context, recipients, KeyUse::Encryption, keys, error);
}

} // namespace

bool signNode(Content *node, const QStringList &signers, Protocol protocol, const EngineSettings &settings,
              QString &error)
{
    QByteArray canonical;
    Signed made;
    if (!node || !prepareSignature(node, signers, protocol, settings, canonical, made, error)) {
        return false;
    }
    installSigned(node, canonical, made, protocol);
    return true;
}

bool encryptNode(Content *node, const QStringList &recipients, Protocol protocol, const EngineSettings &settings,
                 QString &error)
{
    std::vector<GpgME::Key> keys;
    // The recipients are resolved before any content is prepared, so an unusable name ends the
    // call early.
    if (!node || !encryptionKeys(recipients, protocol, settings, keys, error)) {
        return false;
    }
    node->assemble();
    QByteArray cipherText;
    if (!prepareCipherText(canonicalEntity(node), keys, protocol, settings, cipherText, error)) {
        return false;
    }
    installEncrypted(node, cipherText, protocol);
    return true;
}

bool signAndEncryptNode(Content *node, const QStringList &signers, const QStringList &recipients,
                        Protocol protocol, const EngineSettings &settings, QString &error)
{
    std::vector<GpgME::Key> keys;
    QByteArray canonical;
    Signed made;
    // Recipients are checked before signing, so that a missing encryption key fails before the
    // signing key is used, which may ask for a passphrase.
    if (!node || !encryptionKeys(recipients, protocol, settings, keys, error)
        || !prepareSignature(node, signers, protocol, settings, canonical, made, error)) {
        return false;
    }
    // The signed entity is made apart from the node and encrypted whole;
    // the node changes only when both steps worked.
    Content signedEntity;
    // This entity starts without headers, so what gets encrypted has just the multipart/signed
    // head and its parts; the node's other headers stay outside on the node.
    installSigned(&signedEntity, canonical, made, protocol);
    QByteArray cipherText;
    // The second canonical pass restores the CR LF line ends around and inside the signed member.
    // It re-encodes nothing, because makeTransportSafe() stops at multipart/signed, so the
    // signature still matches.
    if (!prepareCipherText(canonicalEntity(&signedEntity), keys, protocol, settings, cipherText, error)) {
        return false;
    }
    installEncrypted(node, cipherText, protocol);
    return true;
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
