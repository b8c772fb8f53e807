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

// The readable text of the message that the parts of one walk belong to,
// looked up once for the whole walk: asking the top-level node for every
// part would make a walk over many parts quadratic. Looking it up creates
// only empty Content-Type headers, which do not change the answer.
class MessageText
{
public:
    bool isTextOf(Content *content)
    {
        if (!content->parent()) {
            return false;
        }
        if (!m_known) {
            Content *top = content->topLevel();
            m_text = top ? top->textContent() : nullptr;
            m_known = true;
        }
        return m_text == content;
    }

private:
    Content *m_text = nullptr;
    bool m_known = false;
};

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

namespace {

bool isEncapsulatedMessageType(const Headers::ContentType *type)
{
    return type->isMimeType("message/rfc822") || type->isMimeType("message/global");
}

// The parts of a multipart/related (RFC 2387) belong to its root and are
// not searched.
bool isSearchedForAttachments(Content *content)
{
    Headers::ContentType *type = lookUpContentType(content);
    return type && type->isMultipart() && !type->isSubtype("related");
}

// Whether the parts above @p content let it be an attachment of its own:
// inside a multipart/related it belongs to the root, inside a forwarded
// message to that attachment. So isAttachment() answers for a part what
// attachments() of its message finds; the searches below go down through
// no such part, and need not look up.
bool standsAmongAttachments(Content *content)
{
    for (Content *above = content->parent(); above; above = above->parent()) {
        Headers::ContentType *type = lookUpContentType(above);
        if (!type) {
            return false;
        }
        if (isEncapsulatedMessageType(type) || (type->isMultipart() && type->isSubtype("related"))) {
            return false;
        }
    }
    return true;
}

// A leaf of a multipart/mixed (RFC 2046 section 5.1.3) that is no text:
// what every mail reader and unpacker saves, named or not.
bool isUnnamedFileOfMixed(Content *content, const Headers::ContentType *type)
{
    // No Content-Type, or an empty one, is text/plain (RFC 2045 section 5.2).
    Content *parent = content->parent();
    if (!parent || !type || type->isEmpty() || type->isText() || !content->contents().isEmpty()) {
        return false;
    }
    const Headers::ContentType *parentType = lookUpContentType(parent);
    return parentType && parentType->isMultipart() && parentType->isSubtype("mixed");
}

// Whether @p content is an attachment where it stands among its siblings.
bool isAttachmentOf(Content *content, MessageText &messageText)
{
    if (!content) {
        return false;
    }
    Headers::ContentType *type = lookUpContentType(content);
    if (type && type->isMultipart()) {
        return false;
    }
    if (type && isEncapsulatedMessageType(type)) {
        return true;
    }
    if (messageText.isTextOf(content) || isCryptoPart(content)) {
        return false;
    }
    Headers::ContentDisposition *disposition = lookUpContentDisposition(content);
    if (disposition && !disposition->filename().isEmpty()) {
        return true;
    }
    if (type && !type->name().isEmpty()) {
        return true;
    }
    if (disposition && disposition->disposition() == Headers::DispositionAttachment) {
        return true;
    }
    return isUnnamedFileOfMixed(content, type);
}

bool hasAttachmentOf(Content *content, MessageText &messageText)
{
    if (!content) {
        return false;
    }
    if (isAttachmentOf(content, messageText)) {
        return true;
    }
    if (!isSearchedForAttachments(content)) {
        return false;
    }
    const QVector<Content *> children = content->contents();
    for (Content *child : children) {
        if (hasAttachmentOf(child, messageText)) {
            return true;
        }
    }
    return false;
}

void collectAttachments(Content *content, MessageText &messageText, QVector<Content *> &result)
{
    if (!isSearchedForAttachments(content)) {
        return;
    }
    const QVector<Content *> children = content->contents();
    for (Content *child : children) {
        if (isAttachmentOf(child, messageText)) {
            result.append(child);
        } else {
            collectAttachments(child, messageText, result);
        }
    }
}

} // namespace

bool isAttachment(Content *content)
{
    MessageText messageText;
    return isAttachmentOf(content, messageText) && standsAmongAttachments(content);
}

bool hasAttachment(Content *content)
{
    MessageText messageText;
    return hasAttachmentOf(content, messageText);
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
    MessageText messageText;
    // A message that is a file as a whole (Content-Type: application/pdf;
    // name=...), or a forwarded message as a whole, is its own attachment.
    if (isAttachmentOf(this, messageText)) {
        result.append(this);
        return result;
    }
    collectAttachments(this, messageText, result);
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
