/*
 * Decides from the Content-Type of a node whether it is a signed or encrypted layer, and of which
 * protocol. Nothing is decoded: whether a pkcs7-mime body is signed or encrypted stays open here.
 * A multipart of an unknown protocol still counts as a layer, but is marked as not supported.
 */
#include "crypto/layershape_p.h"

#include <ostrel/content.h>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

bool isPkcs7Signature(const QByteArray &type)
{
    return type == "application/pkcs7-signature" || type == "application/x-pkcs7-signature";
}

bool isPkcs7Mime(const QByteArray &type)
{
    return type == "application/pkcs7-mime" || type == "application/x-pkcs7-mime";
}

QByteArray lowerMimeType(Content *node)
{
    const Headers::ContentType *ct = node->contentType(false);
    // A member without a Content-Type gives an empty array, which matches none of the known
    // protocols.
    return ct ? ct->mimeType().toLower() : QByteArray();
}

// RFC 1847 section 2.1: the protocol parameter names the type of the
// second member; where it is missing, that member's own type says it.
LayerShape signedShape(Content *node, Headers::ContentType *ct)
{
    LayerShape shape;
    shape.form = LayerShape::MultipartSigned;
    QByteArray protocol = ct->parameter(QStringLiteral("protocol")).toLatin1().toLower().trimmed();
    const QVector<Content *> members = node->contents();
    // Only an absent or blank parameter falls back on the member. One that names an unknown
    // protocol stands, even if the second member is a known signature type.
    if (protocol.isEmpty() && members.size() >= 2) {
        protocol = lowerMimeType(members.at(1));
    }
    if (protocol == "application/pgp-signature") {
        shape.protocol = Protocol::OpenPGP;
    } else if (isPkcs7Signature(protocol)) {
        shape.protocol = Protocol::SMime;
    } else {
        // shape.protocol keeps its OpenPGP default here, so it means nothing until supported has
        // been looked at.
        shape.supported = false;
    }
    return shape;
}

LayerShape encryptedShape(Headers::ContentType *ct)
{
    LayerShape shape;
    shape.form = LayerShape::MultipartEncrypted;
    const QByteArray protocol = ct->parameter(QStringLiteral("protocol")).toLatin1().toLower().trimmed();
    shape.protocol = Protocol::OpenPGP;
    // There is no fallback as for signatures: a missing parameter makes the layer unsupported.
    shape.supported = protocol == "application/pgp-encrypted";
    return shape;
}

} // namespace

LayerShape layerShapeOf(Content *node)
{
    // A null node ends as "not a layer", which Context::verify() and decrypt() then report as
    // NotSupported.
    Headers::ContentType *ct = node ? node->contentType(false) : nullptr;
    if (!ct || ct->isEmpty()) {
        return LayerShape();
    }
    if (ct->isMimeType("multipart/signed")) {
        return signedShape(node, ct);
    }
    if (ct->isMimeType("multipart/encrypted")) {
        return encryptedShape(ct);
    }
    if (isPkcs7Mime(ct->mimeType().toLower())) {
        LayerShape shape;
        shape.form = LayerShape::Pkcs7Mime;
        shape.protocol = Protocol::SMime;
        return shape;
    }
    return LayerShape();
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
