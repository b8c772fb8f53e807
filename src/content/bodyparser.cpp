// The body stage of Content::parse(): multipart bodies become child nodes
// (RFC 2046 section 5.1), message/rfc822 bodies an encapsulated message
// (RFC 2046 section 5.2.1), text bodies are searched for encoded files.
//
// The body is read in one pass, as a streaming parser reads it: each
// nested entity is read from where its part starts, its head up to the
// first empty line and its body up to the next delimiter of any multipart
// it lies in, whose boundaries stay open meanwhile. Every node gets its
// head and body as slices of the parsed bytes, which it shares.
#include <ostrel/content.h>

#include "content/boundarysplitter_p.h"
#include "content/content_p.h"
#include "content/nonmimeparser_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/headerblock_p.h"
#include "foundation/logging_p.h"

namespace Ostrel {

namespace {

void addBodyDefect(Content *q, Defect::Kind kind, const QString &description)
{
    ContentPrivate::get(q)->addDefect(Defect(kind, Defect::Body, -1, QByteArray(), description));
}

// RFC 2046 section 5.2.1 allows a message/rfc822 body only in 7bit, 8bit
// or binary, but mailers send it in base64 or quoted-printable too.
bool hasEncodingThatHidesTheMessage(Content *q)
{
    const Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(false);
    return cte
        && (cte->encoding() == Headers::EncodingBase64 || cte->encoding() == Headers::EncodingQuotedPrintable);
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

// What is wrong with the layout of a multipart body whose boundary is
// @p boundary (which the splitter could not open unless @p opened).
void recordLayoutDefects(Content *q, const QByteArray &boundary, bool opened, const MultipartLayout &layout)
{
    if (!opened) {
        addBodyDefect(q, Defect::MultipartWithoutBoundary,
                      QStringLiteral("the multipart names no boundary that can be read; its body is read as "
                                     "text/plain"));
    } else if (!layout.isSplit) {
        const QString quoted = quotedExcerpt(boundary.constBegin(), boundary.constEnd());
        addBodyDefect(q, Defect::BoundaryNotFound,
                      layout.foundDelimiter
                          ? QStringLiteral("the delimiter lines of the boundary %1 open no part; the body is "
                                           "read as text/plain").arg(quoted)
                          : QStringLiteral("no line of the body is a delimiter of the boundary %1; the body "
                                           "is read as text/plain").arg(quoted));
    } else if (!layout.closed) {
        addBodyDefect(q, Defect::MissingClosingDelimiter,
                      QStringLiteral("the multipart has no closing delimiter line; its last part runs to the "
                                     "end of the body"));
    }
}

// Reads the body of one node and every entity nested in it. Positions are
// indexes into that body.
class EntityReader
{
public:
    EntityReader(const ByteSlice &body, ContentPrivate::ParseState &state)
        : m_bytes(body)
        , m_splitter(body.constData(), body.size())
        , m_state(state)
    {
    }

    /** Reads the whole body into @p q, at nesting depth @p depth. */
    void readWholeBody(Content *q, int depth) { readBody(q, 0, depth); }

private:
    // Where the head of an entity ends, and what ends its bytes when no
    // empty line comes before that.
    struct HeadEnd {
        int emptyLine = -1;
        int headEnd = 0;
        Delimiter end;
    };

    // Reads the entity whose first line starts at @p start into @p q: its
    // head, then its body. Returns the delimiter that ends it.
    Delimiter readEntity(Content *q, int start, int depth);
    HeadEnd findHeadEnd(int start) const;

    // Reads the body that starts at @p bodyStart into @p q: a line start,
    // or, for a node whose bytes end before any body, where they end.
    // Returns the delimiter that ends it.
    Delimiter readBody(Content *q, int bodyStart, int depth);
    Delimiter readMultipart(Content *q, int bodyStart, int depth);
    Delimiter readEncapsulatedMessage(Content *q, int bodyStart, int depth);
    Delimiter readEncodedMessage(Content *q, int bodyStart, int depth);
    // A body that is not taken apart runs to the next delimiter.
    Delimiter readLeaf(Content *q, int bodyStart);
    void readMember(Content *q, int partStart, int depth, Headers::contentCategory category, Delimiter &end);

    ByteSlice slice(int from, int to) const { return m_bytes.mid(from, qMax(to - from, 0)); }

    const ByteSlice m_bytes;
    BoundarySplitter m_splitter;
    ContentPrivate::ParseState &m_state;
};

Delimiter EntityReader::readEntity(Content *q, int start, int depth)
{
    ContentPrivate *d = ContentPrivate::get(q);
    const HeadEnd head = findHeadEnd(start);
    // No empty line: all of the entity is its head, and its body is empty.
    const EntitySplit split = head.emptyLine < 0 ? EntitySplit{head.headEnd - start, head.headEnd - start}
                                                 : splitAtEmptyLine(head.emptyLine - start);
    d->head = slice(start, start + split.headEnd);
    // The head as read, of which the headers are made; the body is known
    // once it is read.
    d->setRead(d->head, split.headEnd, split.headEnd, m_bytes.offset() + start);
    ContentPrivate::readHeaders(q);
    const Delimiter end = readBody(q, start + split.bodyStart, depth);
    d->read = slice(start, m_splitter.endBefore(end));
    d->readBodyStart = split.bodyStart;
    return end;
}

EntityReader::HeadEnd EntityReader::findHeadEnd(int start) const
{
    HeadEnd found;
    for (int line = start; line < m_splitter.size(); line = m_splitter.lineEnd(line) + 1) {
        const Delimiter delimiter = m_splitter.delimiterAt(line);
        if (delimiter.isFound()) {
            found.end = delimiter;
            found.headEnd = qMax(start, m_splitter.endBefore(delimiter));
            return found;
        }
        if (m_splitter.at(line) == '\n') {
            // The line feed of an empty line right before a delimiter
            // belongs to the delimiter: the entity ends before it.
            const Delimiter next = m_splitter.delimiterAt(line + 1);
            if (next.isFound()) {
                found.end = next;
                found.headEnd = line;
            } else {
                found.emptyLine = line;
            }
            return found;
        }
    }
    found.headEnd = m_splitter.size();
    return found;
}

Delimiter EntityReader::readBody(Content *q, int bodyStart, int depth)
{
    // The media type as the field says it, or as its header reads it.
    Headers::MediaKind kind = ContentPrivate::get(q)->readMedia;
    if (kind == Headers::MediaKind::Unknown) {
        const Headers::ContentType *ct = q->contentType(true);
        kind = ct->isMultipart() ? Headers::MediaKind::Multipart
            : q->bodyIsMessage() ? Headers::MediaKind::Message
            : ct->isText()       ? Headers::MediaKind::Text
                                 : Headers::MediaKind::Other;
    }
    Delimiter end;
    if (kind == Headers::MediaKind::Multipart && !isPastNestingLimit(q, depth, m_state)) {
        end = readMultipart(q, bodyStart, depth);
    } else if (kind == Headers::MediaKind::Message && !isPastNestingLimit(q, depth, m_state)) {
        end = hasEncodingThatHidesTheMessage(q) ? readEncodedMessage(q, bodyStart, depth)
                                                : readEncapsulatedMessage(q, bodyStart, depth);
    } else {
        end = readLeaf(q, bodyStart);
        if (kind == Headers::MediaKind::Text) {
            findEncodedFiles(q);
        }
    }
    return end;
}

Delimiter EntityReader::readLeaf(Content *q, int bodyStart)
{
    const Delimiter end = m_splitter.nextDelimiter(bodyStart);
    ContentPrivate::get(q)->body = slice(bodyStart, m_splitter.endBefore(end));
    return end;
}

Delimiter EntityReader::readMultipart(Content *q, int bodyStart, int depth)
{
    ContentPrivate *d = ContentPrivate::get(q);
    Headers::ContentType *ct = q->contentType(true);
    MultipartLayout layout;
    const QByteArray boundary = ct->boundary();
    const bool opened = m_splitter.open(boundary);
    if (opened) {
        // RFC 2046 section 5.1.4: the members of an alternative are
        // versions of one content.
        const Headers::contentCategory memberCategory = ct->isSubtype("alternative")
            ? Headers::CategoryAlternativePart
            : Headers::CategoryMixedPart;
        layout = m_splitter.split(bodyStart, [&](int partStart) {
            Delimiter end;
            readMember(q, partStart, depth, memberCategory, end);
            return end;
        });
    } else {
        layout.end = m_splitter.nextDelimiter(bodyStart);
    }
    recordLayoutDefects(q, boundary, opened, layout);
    if (!layout.isSplit) {
        // RFC 2046 section 5.1.1: a multipart that cannot be split is
        // shown as plain text.
        ct->setMimeType(QByteArrayLiteral("text/plain"));
        ct->setCharset(QByteArrayLiteral("US-ASCII"));
        d->body = slice(bodyStart, m_splitter.endBefore(layout.end));
        return layout.end;
    }
    d->body.clear();
    d->emptyPreambleLine = layout.preambleEnd == bodyStart && bodyStart < m_splitter.size()
        && m_splitter.at(bodyStart) == '\n';
    ContentPrivate::Extras &extras = d->ensureExtras();
    extras.preamble = slice(bodyStart, layout.preambleEnd);
    extras.epilogue = layout.epilogueStart < 0 ? ByteSlice()
                                               : slice(layout.epilogueStart, m_splitter.endBefore(layout.end));
    return layout.end;
}

void EntityReader::readMember(Content *q, int partStart, int depth, Headers::contentCategory category,
                              Delimiter &end)
{
    ContentPrivate *d = ContentPrivate::get(q);
    auto *child = new Content(q); // owned: appended to children below
    ContentPrivate::get(child)->frozen = d->frozen;
    end = readEntity(child, partStart, depth + 1);
    ContentPrivate::get(child)->setMemberCategory(child, category);
    d->children.append(child);
}

Delimiter EntityReader::readEncapsulatedMessage(Content *q, int bodyStart, int depth)
{
    ContentPrivate *d = ContentPrivate::get(q);
    QSharedPointer<Message> message = QSharedPointer<Message>::create();
    ContentPrivate *md = ContentPrivate::get(message.data());
    md->frozen = d->frozen;
    md->parent = q;
    d->ensureExtras().encapsulatedMessage = message;
    d->body.clear();
    return readEntity(message.data(), bodyStart, depth + 1);
}

// A message/rfc822 body in base64 or quoted-printable: decoded, and the
// message in it read from bytes of its own, as mime4j reads it. The node
// keeps the bytes it was read from, so that it is written back as it came
// while nobody changes the message.
Delimiter EntityReader::readEncodedMessage(Content *q, int bodyStart, int depth)
{
    ContentPrivate *d = ContentPrivate::get(q);
    const Delimiter end = readLeaf(q, bodyStart);
    const QByteArray decoded = q->decodedContent();
    d->addDefect(Defect(Defect::InvalidHeaderValue, Defect::Head, -1,
                        QByteArray(Headers::ContentTransferEncoding::staticType()),
                        QStringLiteral("a message/rfc822 part may be sent only as 7bit, 8bit or binary (RFC 2046 "
                                       "section 5.2.1), not as %1; it was decoded and the message in it read")
                            .arg(QString::fromLatin1(q->contentTransferEncoding(false)->token()).toLower())));
    QSharedPointer<Message> message = QSharedPointer<Message>::create();
    ContentPrivate *md = ContentPrivate::get(message.data());
    md->frozen = d->frozen;
    md->parent = q;
    d->ensureExtras().encapsulatedMessage = message;
    d->extras->decodedMessageBytes = decoded;
    d->body.clear();
    EntityReader inner(ByteSlice(decoded, 0, decoded.size()), m_state);
    inner.readEntity(message.data(), 0, depth + 1);
    return end;
}

} // namespace

void ContentPrivate::parseBody(Content *q, int depth, ParseState &state)
{
    // The reader holds the body's bytes: the nodes it makes share them.
    const ByteSlice body = get(q)->body;
    EntityReader reader(body, state);
    reader.readWholeBody(q, depth);
}

} // namespace Ostrel
