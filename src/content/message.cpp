// The root node of an e-mail message (RFC 5322) and its header shortcuts.
#include <ostrel/content.h>

namespace Ostrel {

// Completes the headers of a message when its head is written, finds its main body part, and gives
// typed access to its headers. Both writing and searching can add headers: assembleHeaders() asks
// for Date, From and MIME-Version, and mainBodyPart() asks for a content type on the nodes it
// looks at. The shortcuts hand their create flag to header<T>() unchanged.
Message::Message()
    : Content(nullptr)
{
}

Message::~Message() = default;

QByteArray Message::assembleHeaders()
{
    // RFC 5322 section 3.6: Date and From are required; they are written
    // once the caller has given them a value. RFC 2045 section 4: the
    // only MIME version is 1.0.
    header<Headers::Date>(true);
    header<Headers::From>(true);
    // The value is set at each call, so a different version that was read or set before is
    // replaced.
    header<Headers::MIMEVersion>(true)->from7BitString(QByteArrayLiteral("1.0"));
    // Comes last, so that the headers requested above are in place when the head is put together.
    return Content::assembleHeaders();
}

Content *Message::mainBodyPart(const QByteArray &type)
{
    Content *c = this;
    while (c) {
        Headers::ContentType *ct = c->contentType(true);
        if (!ct->isMediatype("multipart")) {
            // With an empty type, whatever leaf the descent reaches is accepted.
            return (type.isEmpty() || ct->mimeType() == type) ? c : nullptr;
        }
        const QVector<Content *> subNodes = c->contents();
        if (subNodes.isEmpty()) {
            return nullptr;
        }
        // RFC 2046 section 5.1.4: pick the wanted version of an alternative.
        if (ct->subType() == "alternative") {
            if (type.isEmpty()) {
                return subNodes.first();
            }
            for (Content *alternative : subNodes) {
                // Only direct children are compared: text/html inside a multipart/related
                // alternative is not found.
                if (alternative->contentType(true)->mimeType() == type) {
                    return alternative;
                }
            }
            return nullptr;
        }
        // Outside an alternative only the first child is followed: in a multipart/mixed of a text
        // and a PDF, asking for application/pdf gives null.
        c = subNodes.first();
    }
    return nullptr;
}

QString Message::mimeType()
{
    // Fixed, whatever the Content-Type header says; mainBodyPart() compares the type from that
    // header instead.
    return QStringLiteral("message/rfc822");
}

Headers::Date *Message::date(bool create)
{
    return header<Headers::Date>(create);
}

Headers::From *Message::from(bool create)
{
    return header<Headers::From>(create);
}

Headers::MessageID *Message::messageID(bool create)
{
    return header<Headers::MessageID>(create);
}

Headers::Subject *Message::subject(bool create)
{
    return header<Headers::Subject>(create);
}

Headers::Organization *Message::organization(bool create)
{
    return header<Headers::Organization>(create);
}

Headers::ReplyTo *Message::replyTo(bool create)
{
    return header<Headers::ReplyTo>(create);
}

Headers::To *Message::to(bool create)
{
    return header<Headers::To>(create);
}

Headers::Cc *Message::cc(bool create)
{
    return header<Headers::Cc>(create);
}

Headers::Bcc *Message::bcc(bool create)
{
    return header<Headers::Bcc>(create);
}

Headers::References *Message::references(bool create)
{
    return header<Headers::References>(create);
}

Headers::UserAgent *Message::userAgent(bool create)
{
    return header<Headers::UserAgent>(create);
}

Headers::InReplyTo *Message::inReplyTo(bool create)
{
    return header<Headers::InReplyTo>(create);
}

Headers::Sender *Message::sender(bool create)
{
    return header<Headers::Sender>(create);
}

} // namespace Ostrel
