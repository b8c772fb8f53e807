// The content node: storage, tree operations, the header list, parse() and
// assemble().
#include <ostrel/content.h>

#include <ostrel/headerparsing.h>
#include <ostrel/util.h>

#include <cstring>
#include <new>

#include "content/content_p.h"
#include "foundation/headercharset_p.h"
#include "content/headerlinesafety_p.h"
#include "foundation/charsetcache_p.h"
#include "foundation/headerblock_p.h"
#include "foundation/logging_p.h"
#include "foundation/readingscope_p.h"
#include "foundation/singularheaders_p.h"
#include "headers/base_p.h"
#include "headers/factory_p.h"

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
bool holdsSinglePart(ContentPrivate *d)
{
    if (!d->body.isEmpty() || d->encapsulatedMessage()) {
        return true;
    }
    d->makeAllHeaders();
    for (int i = 0; i < d->headers.size(); ++i) {
        const Headers::Base *h = d->headers.made(i);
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

bool ContentPrivate::isProgramChange()
{
    return !ReadingScope::isReading();
}

void ContentPrivate::setRead(const ByteSlice &entity, int headSize, int bodyStart, int at)
{
    read = entity;
    readAt = at < 0 ? entity.offset() : at;
    readHeadSize = headSize;
    readBodyStart = bodyStart;
    readPending = false;
    isRead = true;
    headersChanged = false;
    bodyChanged = false;
    membersChanged = false;
    layoutChanged = false;
}

void ContentPrivate::dropPendingEntity()
{
    readPending = false;
    if (extras && extras->hasPendingEntity) {
        extras->hasPendingEntity = false;
        extras->pendingEntity = QByteArray();
    }
}

void ContentPrivate::forgetRead()
{
    dropPendingEntity();
    read.clear();
    readHeadSize = 0;
    readBodyStart = 0;
    isRead = false;
}

Headers::Base *ContentPrivate::headerAt(int i)
{
    Headers::Base *h = headers.made(i);
    if (h) {
        return h;
    }
    {
        // Made as reading makes it: the value read, the bytes kept, raw
        // 8-bit bytes that are no UTF-8 in the charset of the message's text.
        const ReadingScope reading;
        const HeaderCharsetScope charsets(&ContentPrivate::declaredCharsetOfTree, q_ptr);
        h = makeHeaderOfField(readHead(), *headers.field(i));
    }
    headers.setMade(i, h);
    if (hasMemberCategory) {
        // The category that reading gave the Content-Type it did not make.
        if (auto *type = dynamic_cast<Headers::ContentType *>(h)) {
            hasMemberCategory = false;
            type->setCategory(static_cast<Headers::contentCategory>(memberCategory));
        }
    }
    return h;
}

int ContentPrivate::indexOfHeaderNamed(const char *type, int from) const
{
    const char *const head = read.constData();
    const int typeLength = type ? int(std::strlen(type)) : 0;
    for (int i = from; i < headers.size(); ++i) {
        if (const Headers::Base *made = headers.made(i)) {
            const char *const name = made->type();
            // Names of another first letter are passed over without a
            // comparison of the whole name.
            if (name == type || (name && type && (name[0] | 0x20) == (type[0] | 0x20) && made->is(type))) {
                return i;
            }
        } else if (fieldHasName(head, *headers.field(i), type, typeLength)) {
            return i;
        }
    }
    return -1;
}

void ContentPrivate::setMemberCategory(Content *q, Headers::contentCategory category)
{
    if (readMedia != Headers::MediaKind::Unknown) {
        hasMemberCategory = true;
        memberCategory = unsigned(category);
        return;
    }
    q->contentType(true)->setCategory(category);
}

void ContentPrivate::makeAllHeaders()
{
    for (int i = 0; headers.unmadeCount() > 0 && i < headers.size(); ++i) {
        headerAt(i);
    }
}

Headers::Base *ContentPrivate::nextHeaderNamed(const char *type, int &from)
{
    const int found = indexOfHeaderNamed(type, from);
    if (found < 0) {
        from = headers.size();
        return nullptr;
    }
    from = found;
    return headerAt(found);
}

bool ContentPrivate::isReadMimeHeaderAt(int i) const
{
    if (const Headers::Base *made = headers.made(i)) {
        return made->isMimeHeader() && Headers::BasePrivate::get(made)->isRead();
    }
    const HeaderField &field = *headers.field(i);
    return field.nameLength >= 8 && qstrnicmp(read.constData() + field.nameStart, "Content-", 8) == 0;
}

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
        extras->decodedMessageBytes.clear(); // what the message was read from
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

namespace {

// The block that Content::operator new allocated last on this thread, for
// the constructor that runs in it; any other construction finds none.
struct NodeBlock {
    void *node = nullptr;
    std::size_t nodeSize = 0;
};
#if defined(__GNUC__) || defined(__clang__)
thread_local NodeBlock pendingBlock __attribute__((tls_model("initial-exec")));
#else
thread_local NodeBlock pendingBlock;
#endif

constexpr std::size_t privateOffset(std::size_t nodeSize)
{
    return (nodeSize + alignof(ContentPrivate) - 1) / alignof(ContentPrivate) * alignof(ContentPrivate);
}

} // namespace

void *Content::operator new(std::size_t size)
{
    void *block = ::operator new(privateOffset(size) + sizeof(ContentPrivate));
    pendingBlock = {block, size};
    return block;
}

void Content::operator delete(void *block)
{
    ::operator delete(block);
}

ContentPrivate *ContentPrivate::make(Content *q)
{
    // A node whose first bytes are the block (Content its first base)
    // takes the room behind it.
    if (pendingBlock.node != q) {
        return new ContentPrivate;
    }
    void *room = reinterpret_cast<char *>(q) + privateOffset(pendingBlock.nodeSize);
    pendingBlock = NodeBlock();
    auto *d = new (room) ContentPrivate;
    d->inNodeBlock = true;
    return d;
}

void ContentPrivate::destroy(ContentPrivate *d)
{
    if (d->inNodeBlock) {
        d->~ContentPrivate(); // the node's operator delete frees the block
    } else {
        delete d;
    }
}

Content::Content(Content *parent)
    : d_ptr(ContentPrivate::make(this))
{
    d_ptr->q_ptr = this;
    d_ptr->parent = parent;
}

Content::~Content()
{
    Q_D(Content);
    d->headers.deleteAll();
    // The members of all levels are deleted from one list, each with no
    // members left to delete in turn, so that a tree a program built deeper
    // than the call stack goes too.
    QVector<Content *> members;
    members.swap(d->children);
    while (!members.isEmpty()) {
        Content *member = members.takeLast();
        ContentPrivate *md = ContentPrivate::get(member);
        members += md->children;
        md->children.clear();
        delete member;
    }
    d->releaseEncapsulatedMessage();
    ContentPrivate::destroy(d_ptr);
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
    // What parse() reads from these bytes is what was read. Until then the
    // headers and defects of the bytes read before stay, read from them,
    // and the node writes its new head and body.
    if (d->isRead) {
        ContentPrivate::Extras &extras = d->ensureExtras();
        extras.pendingEntity = s;
        extras.pendingHeadSize = split.headEnd;
        extras.pendingBodyStart = split.bodyStart;
        extras.hasPendingEntity = true;
        d->headersChanged = true;
        d->bodyChanged = true;
        return;
    }
    d->forgetRead();
    d->read = s;
    d->readHeadSize = split.headEnd;
    d->readBodyStart = split.bodyStart;
    d->readPending = true;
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
    d->dropPendingEntity();
    if (ContentPrivate::isProgramChange()) {
        d->headersChanged = true;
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
    d->dropPendingEntity();
    if (ContentPrivate::isProgramChange()) {
        d->bodyCheckPending = false; // a program's body, not one read
        d->bodyChanged = true;
    }
}

QByteArray Content::preamble() const
{
    return d_func()->preamble().toByteArray();
}

void Content::setPreamble(const QByteArray &preamble)
{
    Q_D(Content);
    d->ensureExtras().preamble = preamble;
    d->layoutChanged = d->layoutChanged || ContentPrivate::isProgramChange();
}

QByteArray Content::epilogue() const
{
    return d_func()->epilogue().toByteArray();
}

void Content::setEpilogue(const QByteArray &epilogue)
{
    Q_D(Content);
    d->ensureExtras().epilogue = epilogue;
    d->layoutChanged = d->layoutChanged || ContentPrivate::isProgramChange();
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
    const ReadingScope reading;
    qDeleteAll(d->children);
    d->children.clear();
    d->releaseEncapsulatedMessage();
    d->emptyPreambleLine = false;
    d->recordEntityAsRead();
    // Raw 8-bit header bytes that are no UTF-8 are read in the charset the
    // message declares, looked for only when such a header is met.
    const HeaderCharsetScope charsets(&ContentPrivate::declaredCharsetBeforeBody, this);
    ContentPrivate::readHeaders(this);
    ContentPrivate::ParseState state;
    ContentPrivate::parseBody(this, ancestorCount(this), state);
}

void ContentPrivate::recordEntityAsRead()
{
    if (extras && extras->hasPendingEntity) {
        extras->hasPendingEntity = false;
        setRead(extras->pendingEntity, extras->pendingHeadSize, extras->pendingBodyStart);
        extras->pendingEntity = QByteArray();
        return;
    }
    if (readPending) {
        // The bytes of setContent(), which head and body were cut from.
        setRead(read, readHeadSize, readBodyStart);
        return;
    }
    // A head and a body set apart are joined as the writer joins them.
    QByteArray joined = head.toByteArray();
    const int headSize = joined.size();
    if (!body.isEmpty()) {
        joined += '\n';
        joined += body.toByteArray();
    }
    setRead(joined, headSize, body.isEmpty() ? headSize : headSize + 1);
}

void ContentPrivate::readHeaders(Content *q)
{
    ContentPrivate *d = get(q);
    readHead(q);
    d->bodyCheckPending = true;
    d->hasMemberCategory = false;

    // What the body stage needs of a plain Content-Type field is read off
    // the field; a header is made of it when it is asked for. A multipart
    // needs its boundary, and a value that does not read needs the
    // default: they are made now.
    d->readMedia = Headers::MediaKind::Unknown;
    const int typeField = d->indexOfHeaderNamed(Headers::ContentType::staticType());
    // readHead() has just cut the head: no header is made yet.
    const HeaderField *field = typeField >= 0 ? d->headers.field(typeField) : nullptr;
    if (field && !field->folded) {
        const char *const head = d->read.constData();
        const Headers::MediaKind kind = Headers::mediaKindOfValue(head + field->valueStart, head + field->end);
        if (kind != Headers::MediaKind::Multipart) {
            d->readMedia = kind;
        }
    }
    if (d->readMedia != Headers::MediaKind::Unknown) {
        return;
    }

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
        // What RFC 2045 has a reader assume is written only when set.
        Headers::BasePrivate *hd = Headers::BasePrivate::get(ct);
        hd->implied = !hd->isRead();
        hd->adjusted = hd->isRead();
    }
}

QByteArray Content::assembleHeaders()
{
    Q_D(Content);
    if (!d->planned) {
        ContentPrivate::planWrite(this);
    }
    QByteArray newHead;
    // Lines that are no field stay where they stood: before the field
    // they preceded, after the last field, or first in a head of none.
    // Every one of them is a whole line.
    const auto appendLines = [&newHead](const ByteSlice &lines) {
        newHead += lines.view();
        if (!lines.isEmpty() && !lines.endsWith('\n')) {
            newHead += '\n';
        }
    };
    const bool linesFirst = d->extras && d->extras->headLinesFirst;
    if (linesFirst) {
        appendLines(d->extras->headLinesAfter);
    }
    // Every field read goes out as it was read. Of a header that may stand
    // once (RFC 5322 section 3.6), a second one written by the rules is
    // left out: the library reads the first.
    quint32 singularMet = 0;
    for (int i = 0; i < d->headers.size(); ++i) {
        const Headers::Base *h = d->headers.made(i);
        if (!h) {
            // Never asked for, so unchanged: its bytes as read.
            const HeaderField &field = *d->headers.field(i);
            newHead.append(d->read.constData() + field.start, field.end - field.start);
            newHead += '\n';
            const char *const type = Headers::headerTypeOfName(d->read.constData() + field.nameStart,
                                                               field.nameLength);
            const int singular = type ? singularHeaderIndex(type) : -1;
            singularMet |= singular >= 0 ? 1u << singular : 0;
            continue;
        }
        const Headers::BasePrivate *hd = Headers::BasePrivate::get(h);
        const ContentPrivate::HeaderOutput output = ContentPrivate::headerOutput(h, d->bodyAsRead);
        const int singular = singularHeaderIndex(h->type());
        const quint32 bit = singular >= 0 ? 1u << singular : 0;
        if (output == ContentPrivate::HeaderOutput::AsRead) {
            newHead += hd->raw.view();
            newHead += '\n';
            singularMet |= bit;
            continue;
        }
        appendLines(hd->linesBefore());
        if (output == ContentPrivate::HeaderOutput::Nothing || (singularMet & bit)) {
            continue;
        }
        singularMet |= bit;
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
    if (d->extras && !linesFirst) {
        appendLines(d->extras->headLinesAfter);
    }
    return newHead;
}

// --- clearing ----------------------------------------------------------

void Content::clear()
{
    Q_D(Content);
    d->headers.deleteAll();
    d->headDefectsPending = false;
    clearContents(true);
    d->head.clear();
    d->body.clear();
    d->emptyPreambleLine = false;
    d->clearDefects();
    d->bodyCheckPending = false;
    d->forgetRead();
    d->headersChanged = false;
    d->bodyChanged = false;
    d->membersChanged = false;
    d->layoutChanged = false;
}

void Content::clearContents(bool del)
{
    Q_D(Content);
    if (del) {
        qDeleteAll(d->children);
    }
    d->noteMembersChanged();
    d->children.clear();
    d->releaseEncapsulatedMessage();
}

// --- header list -------------------------------------------------------

QVector<Headers::Base *> Content::headers() const
{
    // The node stays as it was; only the objects of its fields are made.
    ContentPrivate *d = const_cast<ContentPrivate *>(d_func());
    d->makeAllHeaders();
    return d->headers.objects();
}

Headers::Base *Content::headerByType(const char *type) const
{
    int from = 0;
    return const_cast<ContentPrivate *>(d_func())->nextHeaderNamed(type, from);
}

QVector<Headers::Base *> Content::headersByType(const char *type) const
{
    ContentPrivate *d = const_cast<ContentPrivate *>(d_func());
    QVector<Headers::Base *> found;
    for (int from = 0; Headers::Base *h = d->nextHeaderNamed(type, from); ++from) {
        found.append(h);
    }
    return found;
}

Headers::Base *Content::nextHeaderNamed(const char *type, int &from) const
{
    return const_cast<ContentPrivate *>(d_func())->nextHeaderNamed(type, from);
}

bool Content::hasHeader(const char *type) const
{
    return headerByType(type) != nullptr;
}

void Content::appendHeader(Headers::Base *h)
{
    Q_D(Content);
    d->headers.append(h);
    d->noteHeadersChanged();
}

void Content::appendCreatedHeader(Headers::Base *h)
{
    // Made to answer a read (create true): the head written stays as it
    // was until the program gives the header a value.
    Headers::BasePrivate::get(h)->implied = true;
    d_func()->headers.append(h);
}

bool Content::removeHeader(const char *type)
{
    Q_D(Content);
    int at = 0;
    if (!d->nextHeaderNamed(type, at)) {
        return false;
    }
    d->makeAllHeaders();
    delete d->headers.takeAt(at);
    d->noteHeadersChanged();
    return true;
}

void Content::setHeader(Headers::Base *h)
{
    Q_D(Content);
    d->makeAllHeaders();
    // A header that is already ours only moves to the end; deleting it as
    // "the old one" would leave a dangling pointer in the list.
    const int at = d->headers.indexOf(h);
    if (at >= 0) {
        d->headers.append(d->headers.takeAt(at));
        d->noteHeadersChanged();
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

QString Content::fileName() const
{
    const auto *disposition =
        dynamic_cast<const Headers::ContentDisposition *>(headerByType(Headers::ContentDisposition::staticType()));
    if (disposition && !disposition->filename().isEmpty()) {
        return disposition->filename();
    }
    const auto *type = dynamic_cast<const Headers::ContentType *>(headerByType(Headers::ContentType::staticType()));
    return type ? type->name() : QString();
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
        d->makeAllHeaders();
        for (int i = 0; i < d->headers.size();) {
            if (d->headers.made(i)->isMimeHeader()) {
                former->setHeader(d->headers.takeAt(i));
            } else {
                ++i;
            }
        }
        former->contentType(true)->setCategory(Headers::CategoryMixedPart);
        fd->body = d->body;
        d->body.clear();
        // An encapsulated message goes along with its Content-Type, or it
        // would hide the new members and be written in their place.
        fd->adoptEncapsulatedMessage(former, d);
        d->children.append(former);
        d->noteHeadersChanged();
        d->bodyChanged = d->bodyChanged || ContentPrivate::isProgramChange();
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
    d->noteMembersChanged();
    if (content->parent() != this) {
        // Out of its former parent, and into this node, which holds it
        // already: setParent() would look for it among the members.
        if (Content *former = content->parent()) {
            if (former->contents().contains(content)) {
                former->removeContent(content, false);
            }
        }
        ContentPrivate::get(content)->parent = this;
    }
}

void Content::removeContent(Content *content, bool del)
{
    Q_D(Content);
    if (!d->children.contains(content)) {
        return;
    }
    d->children.removeAll(content);
    d->noteMembersChanged();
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
    ld->makeAllHeaders();
    const QVector<Headers::Base *> moved = ld->headers.objects();
    ld->headers.releaseAll();
    for (Headers::Base *h : moved) {
        setHeader(h);
    }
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
    // The member's body takes the place of this node's: its lines are
    // written anew around what was kept of the member.
    if (ContentPrivate::isProgramChange()) {
        d->bodyChanged = true;
        d->layoutChanged = true;
    }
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
    d->noteMembersChanged();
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
