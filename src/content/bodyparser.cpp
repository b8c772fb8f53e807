// The body stage of Content::parse(): multipart bodies become child nodes
// (RFC 2046 section 5.1), message/rfc822 bodies an encapsulated message
// (RFC 2046 section 5.2.1), text bodies are searched for encoded files.
#include <ostrel/content.h>

#include <ostrel/headerparsing.h>

#include "content/boundarysplitter_p.h"
#include "content/content_p.h"
#include "content/nonmimeparser_p.h"
#include "foundation/logging_p.h"

namespace Ostrel {

namespace {

// True when the node at @p depth may not be taken apart any further; the
// first such node of a parse is reported.
bool isPastNestingLimit(int depth, ContentPrivate::ParseState &state)
{
    if (depth < MaximumNestingDepth) {
        return false;
    }
    if (!state.depthLimitNoted) {
        state.depthLimitNoted = true;
        qCWarning(OSTREL_LOG) << "Body nested more than" << MaximumNestingDepth
                              << "levels deep; the deeper bodies are kept unparsed";
    }
    return true;
}

} // namespace

void ContentPrivate::parseBody(Content *q, int depth, ParseState &state)
{
    Headers::ContentType *ct = q->contentType(true);
    if (ct->isText()) {
        if (!findUuencodedFiles(q)) {
            findYencFiles(q);
        }
    } else if (ct->isMultipart()) {
        if (isPastNestingLimit(depth, state)) {
            return;
        }
        if (!parseMultipart(q, depth, state)) {
            // RFC 2046 section 5.1.1: a multipart that cannot be split is
            // shown as plain text.
            ct->setMimeType(QByteArrayLiteral("text/plain"));
            ct->setCharset(QByteArrayLiteral("US-ASCII"));
        }
    } else if (q->bodyIsMessage()) {
        if (isPastNestingLimit(depth, state)) {
            return;
        }
        parseEncapsulatedMessage(q, depth, state);
    }
}

bool ContentPrivate::parseMultipart(Content *q, int depth, ParseState &state)
{
    ContentPrivate *d = get(q);
    Headers::ContentType *ct = q->contentType(true);
    const QByteArray boundary = ct->boundary();
    if (boundary.isEmpty()) {
        return false;
    }

    BoundarySplitter splitter(d->body, boundary);
    if (!splitter.split()) {
        return false;
    }
    d->preamble = splitter.preamble;
    d->epilogue = splitter.epilogue;
    d->emptyPreambleLine = splitter.preamble.isEmpty() && d->body.startsWith('\n');

    // RFC 2046 section 5.1.4: the members of an alternative are versions
    // of one content.
    const Headers::contentCategory memberCategory = ct->isSubtype("alternative")
        ? Headers::CategoryAlternativePart
        : Headers::CategoryMixedPart;

    d->body.clear();
    splitter.source.clear();
    d->children.reserve(splitter.parts.size());
    for (QByteArray &part : splitter.parts) {
        auto *child = new Content(q); // owned: appended to children below
        ContentPrivate *cd = get(child);
        HeaderParsing::extractHeaderAndBody(part, cd->head, cd->body);
        part.clear();
        cd->frozen = d->frozen;
        parseAtDepth(child, depth + 1, state);
        child->contentType(true)->setCategory(memberCategory);
        d->children.append(child);
    }
    return true;
}

void ContentPrivate::parseEncapsulatedMessage(Content *q, int depth, ParseState &state)
{
    ContentPrivate *d = get(q);
    d->encapsulatedMessage = QSharedPointer<Message>::create();
    Message *message = d->encapsulatedMessage.data();
    ContentPrivate *md = get(message);
    HeaderParsing::extractHeaderAndBody(d->body, md->head, md->body);
    d->body.clear();
    md->frozen = d->frozen;
    md->parent = q;
    parseAtDepth(message, depth + 1, state);
}

} // namespace Ostrel
