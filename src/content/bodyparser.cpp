// The body stage of Content::parse(): multipart bodies become child nodes
// (RFC 2046 section 5.1), message/rfc822 bodies an encapsulated message
// (RFC 2046 section 5.2.1), text bodies are searched for encoded files.
#include <ostrel/content.h>

#include <ostrel/headerparsing.h>

#include "content/boundarysplitter_p.h"
#include "content/content_p.h"
#include "content/nonmimeparser_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"

namespace Ostrel {

namespace {

void addBodyDefect(Content *q, Defect::Kind kind, const QString &description)
{
    ContentPrivate::get(q)->defects.append(Defect(kind, Defect::Body, -1, QByteArray(), description));
}

// True when the node at @p depth may not be taken apart any further; the
// first such node of a parse is logged, every one is a defect.
bool isPastNestingLimit(Content *q, int depth, ContentPrivate::ParseState &state)
{
    if (depth < MaximumNestingDepth) {
        return false;
    }
    addBodyDefect(q, Defect::NestingTooDeep,
                  QStringLiteral("the body is nested more than %1 levels deep; it is kept unparsed")
                      .arg(MaximumNestingDepth));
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
        if (isPastNestingLimit(q, depth, state)) {
            return;
        }
        if (!parseMultipart(q, depth, state)) {
            // RFC 2046 section 5.1.1: a multipart that cannot be split is
            // shown as plain text.
            ct->setMimeType(QByteArrayLiteral("text/plain"));
            ct->setCharset(QByteArrayLiteral("US-ASCII"));
        }
    } else if (q->bodyIsMessage()) {
        if (isPastNestingLimit(q, depth, state)) {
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
        addBodyDefect(q, Defect::MultipartWithoutBoundary,
                      QStringLiteral("the multipart names no boundary that can be read; its body is read as "
                                     "text/plain"));
        return false;
    }

    BoundarySplitter splitter(d->body, boundary);
    if (!splitter.split()) {
        const QString quoted = quotedExcerpt(boundary.constBegin(), boundary.constEnd());
        addBodyDefect(q, Defect::BoundaryNotFound,
                      splitter.foundDelimiter
                          ? QStringLiteral("the delimiter lines of the boundary %1 open no part; the body is "
                                           "read as text/plain").arg(quoted)
                          : QStringLiteral("no line of the body is a delimiter of the boundary %1; the body "
                                           "is read as text/plain").arg(quoted));
        return false;
    }
    if (!splitter.closed) {
        addBodyDefect(q, Defect::MissingClosingDelimiter,
                      QStringLiteral("the multipart has no closing delimiter line; its last part runs to the "
                                     "end of the body"));
    }
    d->preamble = splitter.preamble;
    d->epilogue = splitter.epilogue;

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
