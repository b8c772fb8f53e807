// Classification of parts: attachments, crypto parts (RFC 1847, RFC 3156,
// RFC 8551), calendar invitations (RFC 6047) and the readable text.
//
// Two ways of reaching a Content-Type are used on purpose: looking it up
// (a node without one has none) and asking for it with creation (a node
// without one gets an empty header, which counts as text/plain).
#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

namespace Ostrel {

namespace {

Headers::ContentType *lookUpContentType(Content *content)
{
    return content->header<Headers::ContentType>(false);
}

Headers::ContentDisposition *lookUpContentDisposition(Content *content)
{
    return content->header<Headers::ContentDisposition>(false);
}

bool isSignatureOrEncryptedSubtype(const QByteArray &subType)
{
    // RFC 3156 (PGP/MIME) and RFC 8551 with the older x- names (S/MIME)
    return subType == "pgp-encrypted" || subType == "pgp-signature" || subType == "pkcs7-mime"
        || subType == "x-pkcs7-mime" || subType == "pkcs7-signature" || subType == "x-pkcs7-signature";
}

// The names some clients give inline PGP payloads sent as octet streams.
bool hasPgpPayloadFileName(Content *content)
{
    Headers::ContentDisposition *disposition = lookUpContentDisposition(content);
    if (!disposition) {
        return false;
    }
    const QString name = disposition->filename().toLower();
    return name == QLatin1String("msg.asc") || name == QLatin1String("encrypted.asc");
}

bool isTextOfItsMessage(Content *content)
{
    if (!content->parent()) {
        return false;
    }
    Content *top = content->topLevel();
    return top && top->textContent() == content;
}

bool hasSubtypeIn(Message *message, std::initializer_list<const char *> subTypes)
{
    const QByteArray subType = message->contentType(true)->subType().toLower();
    for (const char *candidate : subTypes) {
        if (subType == candidate) {
            return true;
        }
    }
    return false;
}

bool hasMainBodyPartOf(Message *message, std::initializer_list<const char *> types)
{
    for (const char *type : types) {
        if (message->mainBodyPart(QByteArray(type))) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isCryptoPart(Content *content)
{
    if (!content) {
        return false;
    }
    Headers::ContentType *type = lookUpContentType(content);
    if (!type || !type->isMediatype("application")) {
        return false;
    }
    const QByteArray subType = type->subType().toLower();
    if (isSignatureOrEncryptedSubtype(subType)) {
        return true;
    }
    return subType == "octet-stream" && hasPgpPayloadFileName(content);
}

bool isAttachment(Content *content)
{
    if (!content) {
        return false;
    }
    Headers::ContentType *type = lookUpContentType(content);
    if (type) {
        if (type->isMultipart()) {
            return false;
        }
        if (type->isMimeType("message/rfc822")) {
            return true;
        }
    }
    if (isTextOfItsMessage(content) || isCryptoPart(content)) {
        return false;
    }
    Headers::ContentDisposition *disposition = lookUpContentDisposition(content);
    if (disposition && !disposition->filename().isEmpty()) {
        return true;
    }
    if (type && !type->name().isEmpty()) {
        return true;
    }
    return disposition && disposition->disposition() == Headers::DispositionAttachment;
}

bool hasAttachment(Content *content)
{
    if (!content) {
        return false;
    }
    if (isAttachment(content)) {
        return true;
    }
    Headers::ContentType *type = lookUpContentType(content);
    // The parts of a multipart/related (RFC 2387) belong to its root.
    if (!type || !type->isMultipart() || type->isSubtype("related")) {
        return false;
    }
    const QVector<Content *> children = content->contents();
    for (Content *child : children) {
        if (hasAttachment(child)) {
            return true;
        }
    }
    return false;
}

bool isInvitation(Content *content)
{
    if (!content) {
        return false;
    }
    Headers::ContentType *type = lookUpContentType(content);
    return type && type->isMediatype("text") && type->isSubtype("calendar");
}

bool hasInvitation(Content *content)
{
    if (!content) {
        return false;
    }
    if (isInvitation(content)) {
        return true;
    }
    if (!content->contentType(true)->isMultipart()) {
        return false;
    }
    const QVector<Content *> children = content->contents();
    for (Content *child : children) {
        if (hasInvitation(child)) {
            return true;
        }
    }
    return false;
}

bool isSigned(Message *message)
{
    if (!message) {
        return false;
    }
    // RFC 1847 multipart/signed, RFC 3156 and RFC 8551 signatures
    return hasSubtypeIn(message, {"signed", "pgp-signature", "pkcs7-signature", "x-pkcs7-signature"})
        || hasMainBodyPartOf(message, {"multipart/signed", "application/pgp-signature",
                                       "application/pkcs7-signature", "application/x-pkcs7-signature"});
}

bool isEncrypted(Message *message)
{
    if (!message) {
        return false;
    }
    // RFC 1847 multipart/encrypted, RFC 3156 and RFC 8551 enveloped data
    return hasSubtypeIn(message, {"encrypted", "pgp-encrypted", "pkcs7-mime", "x-pkcs7-mime"})
        || hasMainBodyPartOf(message, {"multipart/encrypted", "application/pgp-encrypted",
                                       "application/pkcs7-mime", "application/x-pkcs7-mime"});
}

QVector<Content *> Content::attachments()
{
    QVector<Content *> result;
    Headers::ContentType *type = lookUpContentType(this);
    if (!type || !type->isMultipart() || type->isSubtype("related")) {
        return result;
    }
    const QVector<Content *> children = contents();
    for (Content *child : children) {
        if (isAttachment(child)) {
            result.append(child);
        } else {
            result += child->attachments();
        }
    }
    return result;
}

Content *Content::textContent()
{
    if (contentType(true)->isText()) {
        return this;
    }
    const QVector<Content *> children = contents();
    for (Content *child : children) {
        if (Content *text = child->textContent()) {
            return text;
        }
    }
    return nullptr;
}

} // namespace Ostrel
