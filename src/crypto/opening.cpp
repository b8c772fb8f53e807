/*
 * Opens one signed or encrypted layer and returns the result as a LayerPrivate. openLayer()
 * chooses the way by shape: a multipart/signed is checked against its detached signature, a
 * multipart/encrypted and enveloped CMS data meet in decryptBytes(), and signed CMS data yields
 * its content while it is verified. Signatures found on these ways go through takeVerification(),
 * and extracted content is parsed by parseEntity() into a new message, where a caller can look for
 * further layers. Failures come back as an outcome with an error string, set by fail().
 */
#include "crypto/opening_p.h"

#include <ostrel/content.h>
#include <ostrel/util.h>

#include "crypto/cryptologging_p.h"
#include "crypto/signaturereading_p.h"

#include <gpgme++/decryptionresult.h>
#include <gpgme++/verificationresult.h>

#include <gpg-error.h>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

LayerPrivate layerOf(Content *node, Layer::Kind kind, Protocol protocol)
{
    LayerPrivate layer;
    layer.node = node;
    layer.kind = kind;
    layer.protocol = protocol;
    return layer;
}

// Hands back the layer it was given, so that a caller can fail and return in one statement; the
// caller's return by value makes the copy.
LayerPrivate &fail(LayerPrivate &layer, Layer::Outcome outcome, const QString &why)
{
    layer.outcome = outcome;
    layer.errorString = why;
    qCDebug(ostrelCryptoLog) << "A layer could not be opened:" << why;
    return layer;
}

// A verification that gave no signature at all failed as a whole.
void takeVerification(LayerPrivate &layer, const GpgME::VerificationResult &result,
                      const QVector<QByteArray> &senders, const EngineSettings &settings)
{
    // A context apart from the one that did the verification. If none can be made, the signature
    // list stays empty and a Signed layer fails below.
    std::unique_ptr<GpgME::Context> keys = makeContext(layer.protocol, settings);
    if (keys) {
        layer.signatures = readSignatures(result, senders, *keys);
    }
    if (layer.kind == Layer::Encrypted) {
        return; // the signatures inside an encryption are extra
    }
    if (layer.signatures.isEmpty()) {
        fail(layer, Layer::Failed,
             result.error() ? errorText(result.error()) : QStringLiteral("the signature holds no signature"));
    } else {
        // Done means that at least one signature was read, not that it is good; that has to be
        // seen from the signatures themselves.
        layer.outcome = Layer::Done;
    }
}

LayerPrivate verifyDetached(Content *node, Protocol protocol, const EngineSettings &settings,
                            const QVector<QByteArray> &senders)
{
    LayerPrivate layer = layerOf(node, Layer::Signed, protocol);
    const QVector<Content *> members = node->contents();
    if (members.size() != 2) {
        return fail(layer, Layer::Malformed,
                    QStringLiteral("a multipart/signed has two parts, this one %1").arg(members.size()));
    }
    std::unique_ptr<GpgME::Context> context = makeContext(protocol, settings);
    if (!context) {
        return fail(layer, Layer::Failed, QStringLiteral("the engine cannot be used"));
    }
    // The signed bytes first: the signature part's decoding cannot touch them.
    const QByteArray signedText = signedBytes(members.at(0));
    // Both arrays are named locals because dataReading() does not copy: they have to live until
    // the verification has ended.
    const QByteArray signature = members.at(1)->decodedContent();
    const GpgME::VerificationResult result =
        context->verifyDetachedSignature(dataReading(signature), dataReading(signedText));
    takeVerification(layer, result, senders, settings);
    return layer;
}

LayerPrivate decryptBytes(LayerPrivate layer, const QByteArray &cipherText, const EngineSettings &settings,
                          const QVector<QByteArray> &senders);

// RFC 3156 section 4: the first member holds "Version: 1", the second the
// OpenPGP message.
LayerPrivate decryptMultipart(Content *node, const EngineSettings &settings, const QVector<QByteArray> &senders)
{
    LayerPrivate layer = layerOf(node, Layer::Encrypted, Protocol::OpenPGP);
    const QVector<Content *> members = node->contents();
    if (members.size() != 2) {
        return fail(layer, Layer::Malformed,
                    QStringLiteral("a multipart/encrypted has two parts, this one %1").arg(members.size()));
    }
    // The temporary from decodedContent() lives until decryptBytes() has returned, long enough for
    // the data object that reads it without a copy.
    return decryptBytes(layer, members.at(1)->decodedContent(), settings, senders);
}

// Tells a missing key from other failures. If two recipients are listed and both have the status
// GPG_ERR_NO_SECKEY, the answer is true whatever the overall error. If one has another status, or
// none is listed, the overall error code decides.
bool allRecipientsLackKeys(const GpgME::DecryptionResult &result)
{
    const std::vector<GpgME::DecryptionResult::Recipient> recipients = result.recipients();
    if (recipients.empty()) {
        return result.error().code() == GPG_ERR_NO_SECKEY;
    }
    for (const GpgME::DecryptionResult::Recipient &recipient : recipients) {
        if (recipient.status().code() != GPG_ERR_NO_SECKEY) {
            return result.error().code() == GPG_ERR_NO_SECKEY;
        }
    }
    return true;
}

// Takes the layer by value and returns it completed, with kind, node and protocol as the caller
// set them; the protocol also selects the engine.
LayerPrivate decryptBytes(LayerPrivate layer, const QByteArray &cipherText, const EngineSettings &settings,
                          const QVector<QByteArray> &senders)
{
    std::unique_ptr<GpgME::Context> context = makeContext(layer.protocol, settings);
    if (!context) {
        return fail(layer, Layer::Failed, QStringLiteral("the engine cannot be used"));
    }
    GpgME::Data plain;
    GpgME::DecryptionResult result;
    GpgME::VerificationResult verification;
    if (layer.protocol == Protocol::OpenPGP) {
        // RFC 3156 section 6.2: signed and encrypted in one OpenPGP message.
        std::tie(result, verification) = context->decryptAndVerify(dataReading(cipherText), plain);
    } else {
        // A signature inside enveloped CMS data is not checked at this point. It appears as a
        // signed node in the parsed content and forms a layer of its own.
        result = context->decrypt(dataReading(cipherText), plain);
    }
    // Collected before the error check, so that a failed decryption still tells which keys the
    // message was encrypted to.
    for (const GpgME::DecryptionResult::Recipient &recipient : result.recipients()) {
        if (recipient.keyID()) {
            layer.recipients.append(QByteArray(recipient.keyID()).toUpper());
        }
    }
    if (result.error()) {
        if (allRecipientsLackKeys(result)) {
            return fail(layer, Layer::NoSecretKey,
                        QStringLiteral("no secret key of the recipients is in the keyring"));
        }
        // No encrypted data in the input is the fault of the message, hence Malformed; other
        // errors, such as a wrong passphrase, count as Failed.
        return fail(layer, result.error().code() == GPG_ERR_NO_DATA ? Layer::Malformed : Layer::Failed,
                    errorText(result.error()));
    }
    layer.content = parseEntity(bytesOf(plain));
    // Set before the signatures are read, since takeVerification() leaves the outcome of an
    // Encrypted layer alone. A bad signature inside therefore does not turn a working decryption
    // into a failure.
    layer.outcome = Layer::Done;
    if (!verification.isNull() && verification.numSignatures() > 0) {
        takeVerification(layer, verification, senders, settings);
    }
    return layer;
}

// RFC 8551 section 3.2.2: smime-type says what the CMS data is; where it
// is missing, the data says it itself.
QByteArray declaredSmimeType(Content *node)
{
    // Needs a node of the form Pkcs7Mime: layerShapeOf() gives that form only where a Content-Type
    // exists, so ct is not tested here.
    const Headers::ContentType *ct = node->contentType(false);
    return ct->parameter(QStringLiteral("smime-type")).toLatin1().toLower().trimmed();
}

QByteArray smimeTypeOfData(const QByteArray &der)
{
    GpgME::Data data = dataReading(der);
    const GpgME::Data::Type type = data.type();
    // Any other type of data, also one that GPGME does not recognise, gives an empty array, which
    // openPkcs7() reports as no known kind.
    return type == GpgME::Data::CMSSigned ? "signed-data"
        : type == GpgME::Data::CMSEncrypted ? "enveloped-data"
                                            : QByteArray();
}

QByteArray smimeTypeOf(Content *node, const QByteArray &der)
{
    const QByteArray declared = declaredSmimeType(node);
    // The parameter wins over the data: a body declared as signed-data goes to verification
    // whatever it holds.
    return declared.isEmpty() ? smimeTypeOfData(der) : declared;
}

bool isEnvelopedType(const QByteArray &smimeType)
{
    // The second name can come from the parameter only, as smimeTypeOfData() does not return it.
    return smimeType == "enveloped-data" || smimeType == "authenveloped-data";
}

LayerPrivate openPkcs7(Content *node, const EngineSettings &settings, const QVector<QByteArray> &senders)
{
    const QByteArray der = node->decodedContent();
    const QByteArray smimeType = smimeTypeOf(node, der);
    if (isEnvelopedType(smimeType)) {
        return decryptBytes(layerOf(node, Layer::Encrypted, Protocol::SMime), der, settings, senders);
    }
    // A declared "certs-only", for example, ends here as NotSupported with its name in the
    // message. The kind is Signed, the same that layerKindOf() gives for such a node.
    if (smimeType != "signed-data") {
        LayerPrivate layer = layerOf(node, Layer::Signed, Protocol::SMime);
        return fail(layer, Layer::NotSupported,
                    smimeType.isEmpty() ? QStringLiteral("the application/pkcs7-mime data is of no known kind")
                                        : QStringLiteral("CMS data of the type %1 is not handled")
                                              .arg(QString::fromLatin1(smimeType)));
    }
    // RFC 8551 section 3.5.2: the signed content travels inside the signature.
    LayerPrivate layer = layerOf(node, Layer::Signed, Protocol::SMime);
    std::unique_ptr<GpgME::Context> context = makeContext(Protocol::SMime, settings);
    if (!context) {
        return fail(layer, Layer::Failed, QStringLiteral("the engine cannot be used"));
    }
    GpgME::Data plain;
    const GpgME::VerificationResult result = context->verifyOpaqueSignature(dataReading(der), plain);
    takeVerification(layer, result, senders, settings);
    // The content is taken whatever the verification said, so having content does not mean that a
    // signature was good. With no output, content stays null.
    const QByteArray content = bytesOf(plain);
    if (!content.isEmpty()) {
        layer.content = parseEntity(content);
    }
    return layer;
}

} // namespace

// Finds the kind without opening the layer. It has to agree with the choice in openPkcs7(),
// because Context::verify() and decrypt() rely on it to turn away nodes of the other kind.
Layer::Kind layerKindOf(Content *node, const LayerShape &shape)
{
    switch (shape.form) {
    case LayerShape::MultipartEncrypted:
        return Layer::Encrypted;
    case LayerShape::Pkcs7Mime: {
        // The body is decoded only where the parameter does not say.
        const QByteArray declared = declaredSmimeType(node);
        const QByteArray smimeType = declared.isEmpty() ? smimeTypeOfData(node->decodedContent()) : declared;
        return isEnvelopedType(smimeType) ? Layer::Encrypted : Layer::Signed;
    }
    default:
        // A shape of the form None also ends here, so isLayer() has to be asked first.
        return Layer::Signed;
    }
}

QVector<QByteArray> senderAddresses(Message *message)
{
    QVector<QByteArray> addresses;
    // A null message and a missing From both give an empty list, which the walk in Examination
    // takes as a reason to keep the outer senders.
    const Headers::From *from = message ? message->from(false) : nullptr;
    if (from) {
        for (const QByteArray &address : from->addresses()) {
            // The whole address is lowered, local part included, so whatever is compared with it
            // must be in lower case too.
            addresses.append(address.toLower());
        }
    }
    return addresses;
}

QSharedPointer<Message> parseEntity(const QByteArray &bytes)
{
    QSharedPointer<Message> entity = QSharedPointer<Message>::create();
    // Frozen before parse(): every node keeps the bytes it was read from,
    // so that a signature inside can be checked over them.
    entity->setFrozen(true);
    // Mail travels with CR LF line ends, while the message is given bare line feeds; this has to
    // happen before parse() reads the content.
    entity->setContent(CRLFtoLF(bytes));
    entity->parse();
    return entity;
}

LayerPrivate openLayer(Content *node, const LayerShape &shape, const EngineSettings &settings,
                       const QVector<QByteArray> &senders)
{
    switch (shape.form) {
    case LayerShape::MultipartSigned:
        // Tested before an engine is asked for, because the protocol in an unsupported shape is
        // only a default.
        if (!shape.supported) {
            LayerPrivate layer = layerOf(node, Layer::Signed, shape.protocol);
            return fail(layer, Layer::NotSupported, QStringLiteral("the signature protocol is not handled"));
        }
        return verifyDetached(node, shape.protocol, settings, senders);
    case LayerShape::MultipartEncrypted:
        if (!shape.supported) {
            LayerPrivate layer = layerOf(node, Layer::Encrypted, shape.protocol);
            return fail(layer, Layer::NotSupported, QStringLiteral("the encryption protocol is not handled"));
        }
        return decryptMultipart(node, settings, senders);
    case LayerShape::Pkcs7Mime:
        return openPkcs7(node, settings, senders);
    case LayerShape::None:
        break;
    }
    // Only the form None gets here. Signed and OpenPGP are mere fillers, and the outcome is what
    // counts.
    LayerPrivate layer = layerOf(node, Layer::Signed, Protocol::OpenPGP);
    return fail(layer, Layer::NotSupported, QStringLiteral("the node is neither signed nor encrypted"));
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
