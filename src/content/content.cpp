// The content node: storage, tree operations, the header list, parse() and
// assemble().
#include <ostrel/content.h>

#include <ostrel/headerparsing.h>
#include <ostrel/util.h>

#include "content/content_p.h"
#include "content/headerlinesafety_p.h"
#include "foundation/charsetcache_p.h"
#include "foundation/headerblock_p.h"
#include "foundation/logging_p.h"
#include "foundation/singularheaders_p.h"

namespace Ostrel {

namespace {

// The number of nodes above @p node, counted up to the nesting limit.
int ancestorCount(const Content *node)
{
    int depth = 0;
    for (const Content *p = node->parent(); p && depth < MaximumNestingDepth; p = p->parent()) {
        ++depth;
    }
    return depth;
}

// Whether a node that is to become a container has a single part to keep:
// a body, an encapsulated message, or a MIME header with a value. A fresh
// node has none, and gets no empty first member.
bool holdsSinglePart(const ContentPrivate *d)
{
    if (!d->body.isEmpty() || d->encapsulatedMessage()) {
        return true;
    }
    for (const Headers::Base *h : d->headers) {
        if (h->isMimeHeader() && !h->isEmpty()) {
            return true;
        }
    }
    return false;
}

// Whether @p node is a member of a multipart/digest.
bool isDigestMember(Content *node)
{
    Content *parent = node->parent();
    const Headers::ContentType *ct = parent ? parent->contentType(false) : nullptr;
    return ct && ct->isMultipart() && ct->isSubtype("digest");
}

} // namespace

ContentPrivate::Extras &ContentPrivate::ensureExtras()
{
    if (!extras) {
        extras.reset(new Extras);
    }
    return *extras;
}

void ContentPrivate::releaseEncapsulatedMessage()
{
    if (Message *message = encapsulatedMessage()) {
        // Another holder may keep the message alive; it must not point back
        // at a node that no longer holds it.
        ContentPrivate::get(message)->parent = nullptr;
        extras->encapsulatedMessage.reset();
    }
}

void ContentPrivate::adoptEncapsulatedMessage(Content *q, ContentPrivate *from)
{
    if (Message *message = from->encapsulatedMessage()) {
        ensureExtras().encapsulatedMessage = from->extras->encapsulatedMessage;
        ContentPrivate::get(message)->parent = q;
        from->extras->encapsulatedMessage.reset();
    }
}

Content::Content(Content *parent)
    : d_ptr(new ContentPrivate)
{
    d_ptr->parent = parent;
}

Content::~Content()
{
    Q_D(Content);
    qDeleteAll(d->headers);
    d->headers.clear();
    qDeleteAll(d->children);
    d->children.clear();
    d->releaseEncapsulatedMessage();
    delete d_ptr;
}

// --- raw parts ---------------------------------------------------------

bool Content::hasContent() const
{
    Q_D(const Content);
    return !d->head.isEmpty() || !d->body.isEmpty() || !contents().isEmpty();
}

void Content::setContent(const QByteArray &s)
{
    Q_D(Content);
    // Head and body share the bytes of s; so do the nodes that parse() makes.
    const EntitySplit split = splitEntity(s.constData(), s.size());
    d->head = ByteSlice(s, 0, split.headEnd);
    d->body = ByteSlice(s, split.bodyStart, s.size() - split.bodyStart);
}

QByteArray Content::head() const
{
    return d_func()->head.toByteArray();
}

void Content::setHead(const QByteArray &head)
{
    Q_D(Content);
    if (head.endsWith('\n')) {
        d->head = head;
    } else {
        d->head = head + '\n';
    }
}

QByteArray Content::body() const
{
    return d_func()->body.toByteArray();
}

void Content::setBody(const QByteArray &body)
{
    Q_D(Content);
    d->body = body;
    d->bodyCheckPending = false; // a program's body, not one read
}

QByteArray Content::preamble() const
{
    return d_func()->preamble().toByteArray();
}

void Content::setPreamble(const QByteArray &preamble)
{
    d_func()->ensureExtras().preamble = preamble;
}

QByteArray Content::epilogue() const
{
    return d_func()->epilogue().toByteArray();
}

void Content::setEpilogue(const QByteArray &epilogue)
{
    d_func()->ensureExtras().epilogue = epilogue;
}

// --- frozen state ------------------------------------------------------

bool Content::isFrozen() const
{
    return d_func()->frozen;
}

void Content::setFrozen(bool frozen)
{
    d_func()->frozen = frozen;
}

// --- parse and assemble ------------------------------------------------

void Content::parse()
{
    Q_D(Content);
    qDeleteAll(d->children);
    d->children.clear();
    d->releaseEncapsulatedMessage();
    d->emptyPreambleLine = false;
    ContentPrivate::readHeaders(this);
    ContentPrivate::ParseState state;
    ContentPrivate::parseBody(this, ancestorCount(this), state);
}

void ContentPrivate::readHeaders(Content *q)
{
    ContentPrivate *d = get(q);
    qDeleteAll(d->headers);
    readHead(q);
    // A list that grew one header at a time holds room for more.
    d->headers.squeeze();
    d->bodyCheckPending = true;

    // RFC 2045 section 5.2: no Content-Type means text/plain; charset=us-ascii,
    // except in a digest (RFC 2046 section 5.1.5), where it means message/rfc822.
    Headers::ContentType *ct = q->contentType(true);
    if (ct->isEmpty()) {
        if (isDigestMember(q)) {
            ct->setMimeType(QByteArrayLiteral("message/rfc822"));
        } else {
            ct->setMimeType(QByteArrayLiteral("text/plain"));
            ct->setCharset(QByteArrayLiteral("us-ascii"));
        }
    }
}

void Content::assemble()
{
    QVector<QByteArray> dashLines;
    ContentPrivate::assembleTree(this, dashLines);
}

QByteArray Content::assembleHeaders()
{
    Q_D(Content);
    QByteArray newHead;
    // Of a header that may stand once (RFC 5322 section 3.6), only the
    // first goes out, the one the library reads: a second one is a
    // defect, and should the first be empty, the second would be read in
    // its place.
    quint32 singularMet = 0;
    for (const Headers::Base *h : qAsConst(d->headers)) {
        const int singular = singularHeaderIndex(h->type());
        if (singular >= 0) {
            const quint32 bit = 1u << singular;
            if (singularMet & bit) {
                continue;
            }
            singularMet |= bit;
        }
        if (h->isEmpty()) {
            continue;
        }
        const QByteArray lines = limitLineLengths(confineToHeaderLines(foldHeader(h->as7BitString(true))));
        // A value that holds a control character its header cannot encode
        // (a token, an identifier) is refused rather than written raw.
        if (holdsRawControlByte(lines)) {
            qCWarning(OSTREL_LOG) << "The" << h->type() << "header holds a control character that it cannot "
                                  << "encode; it is not written";
            continue;
        }
        newHead += lines;
        newHead += '\n';
    }
    return newHead;
}

// --- clearing ----------------------------------------------------------

void Content::clear()
{
    Q_D(Content);
    qDeleteAll(d->headers);
    d->headers.clear();
    clearContents(true);
    d->head.clear();
    d->body.clear();
    d->emptyPreambleLine = false;
    d->clearDefects();
    d->bodyCheckPending = false;
}

void Content::clearContents(bool del)
{
    Q_D(Content);
    if (del) {
        qDeleteAll(d->children);
    }
    d->children.clear();
    d->releaseEncapsulatedMessage();
}

// --- header list -------------------------------------------------------

QVector<Headers::Base *> Content::headers() const
{
    return d_func()->headers;
}

Headers::Base *Content::headerByType(const char *type) const
{
    Q_D(const Content);
    for (Headers::Base *h : d->headers) {
        if (h->is(type)) {
            return h;
        }
    }
    return nullptr;
}

QVector<Headers::Base *> Content::headersByType(const char *type) const
{
    Q_D(const Content);
    QVector<Headers::Base *> found;
    for (Headers::Base *h : d->headers) {
        if (h->is(type)) {
            found.append(h);
        }
    }
    return found;
}

bool Content::hasHeader(const char *type) const
{
    return headerByType(type) != nullptr;
}

void Content::appendHeader(Headers::Base *h)
{
    d_func()->headers.append(h);
}

bool Content::removeHeader(const char *type)
{
    Q_D(Content);
    for (auto it = d->headers.begin(); it != d->headers.end(); ++it) {
        if ((*it)->is(type)) {
            delete *it;
            d->headers.erase(it);
            return true;
        }
    }
    return false;
}

void Content::setHeader(Headers::Base *h)
{
    Q_D(Content);
    // A header that is already ours only moves to the end; deleting it as
    // "the old one" would leave a dangling pointer in the list.
    if (d->headers.removeOne(h)) {
        d->headers.append(h);
        return;
    }
    removeHeader(h->type());
    appendHeader(h);
}

Headers::ContentType *Content::contentType(bool create)
{
    return header<Headers::ContentType>(create);
}

Headers::ContentTransferEncoding *Content::contentTransferEncoding(bool create)
{
    return header<Headers::ContentTransferEncoding>(create);
}

Headers::ContentDisposition *Content::contentDisposition(bool create)
{
    return header<Headers::ContentDisposition>(create);
}

Headers::ContentDescription *Content::contentDescription(bool create)
{
    return header<Headers::ContentDescription>(create);
}

Headers::ContentLocation *Content::contentLocation(bool create)
{
    return header<Headers::ContentLocation>(create);
}

Headers::ContentID *Content::contentID(bool create)
{
    return header<Headers::ContentID>(create);
}

// --- tree --------------------------------------------------------------

QVector<Content *> Content::contents() const
{
    Q_D(const Content);
    if (Message *message = d->encapsulatedMessage()) {
        return {message};
    }
    return d->children;
}

bool Content::isTopLevel() const
{
    return d_func()->parent == nullptr;
}

Content *Content::parent() const
{
    return d_func()->parent;
}

Content *Content::topLevel() const
{
    const Content *top = this;
    while (top->parent()) {
        top = top->parent();
    }
    return const_cast<Content *>(top);
}

void Content::setParent(Content *parent)
{
    Q_D(Content);
    if (d->parent) {
        const QVector<Content *> siblings = d->parent->contents();
        if (!siblings.isEmpty() && siblings.contains(this)) {
            d->parent->removeContent(this, false);
        }
    }
    d->parent = parent;
    if (parent) {
        const QVector<Content *> siblings = parent->contents();
        if (!siblings.isEmpty() && !siblings.contains(this)) {
            parent->addContent(this, false);
        }
    }
}

void Content::addContent(Content *content, bool prepend)
{
    Q_D(Content);
    const bool becomesContainer = d->children.isEmpty() && !contentType(true)->isMultipart();
    if (becomesContainer && holdsSinglePart(d)) {
        // Promote this single part to a multipart/mixed container whose
        // first member carries the former MIME headers and body.
        Content *former = new Content(this);
        ContentPrivate *fd = ContentPrivate::get(former);
        for (auto it = d->headers.begin(); it != d->headers.end();) {
            if ((*it)->isMimeHeader()) {
                former->setHeader(*it);
                it = d->headers.erase(it);
            } else {
                ++it;
            }
        }
        former->contentType(true)->setCategory(Headers::CategoryMixedPart);
        fd->body = d->body;
        d->body.clear();
        // An encapsulated message goes along with its Content-Type, or it
        // would hide the new members and be written in their place.
        fd->adoptEncapsulatedMessage(former, d);
        d->children.append(former);
    }
    if (becomesContainer) {
        Headers::ContentType *ct = contentType(true);
        ct->setMimeType(QByteArrayLiteral("multipart/mixed"));
        ct->setBoundary(multiPartBoundary());
        ct->setCategory(Headers::CategoryContainer);
        Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
        cte->setEncoding(Headers::Encoding7Bit);
        cte->setDecoded(true);
    }

    if (prepend) {
        d->children.prepend(content);
    } else {
        d->children.append(content);
    }
    if (content->parent() != this) {
        content->setParent(this);
    }
}

void Content::removeContent(Content *content, bool del)
{
    Q_D(Content);
    if (!d->children.contains(content)) {
        return;
    }
    d->children.removeAll(content);
    if (del) {
        delete content;
    } else {
        ContentPrivate::get(content)->parent = nullptr;
    }

    if (d->children.count() != 1) {
        return;
    }

    // One member left: this node becomes that member. Its sub-parts,
    // preamble, epilogue and encapsulated message move along with its
    // headers and body, so that nothing below it is lost.
    Content *last = d->children.takeFirst();
    ContentPrivate *ld = ContentPrivate::get(last);
    for (Headers::Base *h : qAsConst(ld->headers)) {
        setHeader(h);
    }
    ld->headers.clear();
    d->body = ld->body;
    d->emptyPreambleLine = ld->emptyPreambleLine;
    if (d->extras || ld->extras) {
        ContentPrivate::Extras &extras = d->ensureExtras();
        extras.preamble = ld->preamble();
        extras.epilogue = ld->epilogue();
    }
    d->children = ld->children;
    ld->children.clear();
    for (Content *c : qAsConst(d->children)) {
        ContentPrivate::get(c)->parent = this;
    }
    d->adoptEncapsulatedMessage(this, ld);
    delete last;
}

void Content::replaceContent(Content *oldContent, Content *newContent)
{
    Q_D(Content);
    if (oldContent == newContent || !d->children.contains(oldContent)) {
        return;
    }
    d->children.removeAll(oldContent);
    delete oldContent;
    d->children.append(newContent);
    if (newContent->parent() != this) {
        newContent->setParent(this);
    }
}

// --- encapsulated messages ---------------------------------------------

bool Content::bodyIsMessage() const
{
    // Only a real Content-Type object counts: a Generic header may carry
    // the same name.
    const auto *ct = dynamic_cast<const Headers::ContentType *>(
        headerByType(Headers::ContentType::staticType()));
    // RFC 6532 section 3.7: message/global is a message/rfc822 that may
    // carry UTF-8 in its header fields.
    return ct && (ct->isMimeType("message/rfc822") || ct->isMimeType("message/global"));
}

QSharedPointer<Message> Content::bodyAsMessage() const
{
    Q_D(const Content);
    if (bodyIsMessage()) {
        return d->sharedEncapsulatedMessage();
    }
    return {};
}

QByteArray Content::defaultCharset()
{
    return defaultCharsetName();
}

} // namespace Ostrel
