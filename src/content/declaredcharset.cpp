// The charset a message declares for its text: the first text part's
// charset parameter. Raw 8-bit header bytes that are no UTF-8 are read in
// it, as mail readers read them (the sender's program wrote both alike).
#include <ostrel/content.h>
#include <ostrel/headers.h>

#include "content/content_p.h"
#include "foundation/headerblock_p.h"
#include "tamber/textcodecs_p.h"

#include <QTextCodec>

#include <memory>

namespace Ostrel {

namespace {

// A charset that can read bytes that are no UTF-8: known, and neither
// US-ASCII (which has no 8-bit bytes) nor UTF-8 (which they are not).
bool readsOtherBytes(const QByteArray &charset)
{
    if (charset.isEmpty()) {
        return false;
    }
    QTextCodec *codec = Tamber::textCodecForName(charset);
    if (!codec) {
        return false;
    }
    const QByteArray name = codec->name().toLower();
    return name != "utf-8" && name != "us-ascii" && name != "ascii";
}

QByteArray textCharsetOf(const Headers::ContentType *type)
{
    if (!type || !type->isText() || type->isEmpty()) {
        return QByteArray();
    }
    const QByteArray charset = type->parameter(QStringLiteral("charset")).toLatin1().trimmed();
    return readsOtherBytes(charset) ? charset : QByteArray();
}

// The charset of a node's Content-Type, read off its field when the header
// is not made yet: a header made while the charset is looked for would
// keep its 8-bit bytes read as ISO-8859-1.
QByteArray textCharsetOf(Content *node)
{
    ContentPrivate *d = ContentPrivate::get(node);
    const int i = d->indexOfHeaderNamed(Headers::ContentType::staticType());
    if (i < 0) {
        return QByteArray();
    }
    if (const Headers::Base *made = d->headers.made(i)) {
        return textCharsetOf(dynamic_cast<const Headers::ContentType *>(made));
    }
    const std::unique_ptr<Headers::Base> reading(makeHeaderOfField(d->readHead(), *d->headers.field(i)));
    return textCharsetOf(dynamic_cast<const Headers::ContentType *>(reading.get()));
}

// Depth first, into encapsulated messages, as Content::textContent() goes.
QByteArray firstTextCharset(Content *node)
{
    const QByteArray own = textCharsetOf(node);
    if (!own.isEmpty()) {
        return own;
    }
    const QVector<Content *> children = node->contents();
    for (Content *child : children) {
        const QByteArray charset = firstTextCharset(child);
        if (!charset.isEmpty()) {
            return charset;
        }
    }
    return QByteArray();
}

} // namespace

QByteArray ContentPrivate::declaredTextCharset(Content *q, bool beforeBody)
{
    if (q->parent() || !beforeBody) {
        return firstTextCharset(q->topLevel()); // the tree as read
    }
    // A header asked for while the head is read, before the body's parts
    // are known (the Content-Type that the body is read by): the message
    // is read once more, its heads in ISO-8859-1, to find its text. This
    // happens only for messages whose headers hold such bytes.
    const ContentPrivate *d = get(q);
    const auto copy = std::make_unique<Message>();
    copy->setContent(d->read.toByteArray());
    copy->parse();
    return firstTextCharset(copy.get());
}

QByteArray ContentPrivate::declaredCharsetOfTree(const void *node)
{
    return declaredTextCharset(static_cast<Content *>(const_cast<void *>(node)), false);
}

QByteArray ContentPrivate::declaredCharsetBeforeBody(const void *node)
{
    return declaredTextCharset(static_cast<Content *>(const_cast<void *>(node)), true);
}

} // namespace Ostrel
