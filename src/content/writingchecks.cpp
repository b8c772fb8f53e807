// What assemble() settles before a node is written: a transfer encoding
// that can carry its body (RFC 2045 section 6, RFC 5322 section 2.1.1),
// and a boundary that no part of a multipart holds (RFC 2046 section 5.1.1).
#include <ostrel/content.h>

#include <ostrel/util.h>

#include "content/content_p.h"
#include "tamber/tamber.h"

#include <cstring>

namespace Ostrel {

namespace {

// Whether a line of @p text starts with "--" and @p boundary. RFC 2046
// section 5.1.1 has readers compare the boundary with the beginning of
// each line, so such a line is a delimiter whatever follows it.
bool holdsDelimiterLine(const QByteArray &text, const QByteArray &boundary)
{
    const QByteArray delimiter = QByteArrayLiteral("--") + boundary;
    const char *const begin = text.constData();
    const char *const end = begin + text.size();
    const auto length = size_t(delimiter.size());
    for (const char *line = begin; line < end;) {
        if (size_t(end - line) >= length && std::memcmp(line, delimiter.constData(), length) == 0) {
            return true;
        }
        const void *lineFeed = std::memchr(line, '\n', size_t(end - line));
        if (!lineFeed) {
            break;
        }
        line = static_cast<const char *>(lineFeed) + 1;
    }
    return false;
}

bool holdsDelimiterLine(const ByteSlice &text, const QByteArray &boundary)
{
    return holdsDelimiterLine(text.view(), boundary);
}

bool isSevenOrEightBit(const Headers::ContentTransferEncoding *cte)
{
    if (!cte || cte->token().isEmpty()) {
        return true;
    }
    return qstricmp(cte->token().constData(), "7bit") == 0 || qstricmp(cte->token().constData(), "8bit") == 0;
}

} // namespace

void ContentPrivate::chooseTransferEncoding(Content *q)
{
    ContentPrivate *d = get(q);
    if (d->body.isEmpty() || !d->children.isEmpty() || d->encapsulatedMessage()) {
        return;
    }
    // A body held in its transfer encoding, or under a word the library
    // does not know, is written as it stands.
    const Headers::ContentTransferEncoding *current = q->contentTransferEncoding(false);
    if ((current && !current->isDecoded()) || !isSevenOrEightBit(current)) {
        return;
    }
    const Headers::contentEncoding encoding = current ? current->encoding() : Headers::Encoding7Bit;
    const QVector<Headers::contentEncoding> fitting = encodingsForData(d->body.view());
    if (fitting.contains(encoding)) {
        return;
    }
    // 8-bit text goes as quoted-printable or base64, whichever the bytes
    // suit better; any other data that 7bit or 8bit cannot carry as base64.
    Headers::contentEncoding chosen = Headers::EncodingBase64;
    const Headers::ContentType *type = q->contentType(false);
    if (!type || type->isText()) {
        for (const Headers::contentEncoding candidate : fitting) {
            if (candidate == Headers::EncodingQuotedPrintable || candidate == Headers::EncodingBase64) {
                chosen = candidate;
                break;
            }
        }
    }
    Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(true);
    cte->setEncoding(chosen);
    cte->setDecoded(true);
}

namespace {

// The body of a leaf as encodedBody() writes it, as far as its lines can
// start with "--": base64 never writes a "-".
QByteArray writtenLeafBody(Content *leaf, const ByteSlice &body)
{
    const Headers::ContentTransferEncoding *cte = leaf->contentTransferEncoding(false);
    if (!cte || !cte->needToEncode()) {
        return body.view();
    }
    if (cte->encoding() == Headers::EncodingQuotedPrintable) {
        return Tamber::quotedPrintableEncode(body.view(), false);
    }
    return QByteArray();
}

// Whether the written form of @p root, its head, bodies, preambles,
// epilogues and the delimiter lines of multiparts below it, has a line
// that starts with "--" and @p boundary. Every piece is looked at once, in
// its stored form, so that the cost stays linear in the tree; the start of
// a piece counts as a line start.
bool writesDelimiterLine(Content *root, const QByteArray &boundary)
{
    QVector<Content *> pending{root};
    while (!pending.isEmpty()) {
        Content *node = pending.takeLast();
        const ContentPrivate *d = ContentPrivate::get(node);
        if (holdsDelimiterLine(d->head, boundary)) {
            return true;
        }
        if (d->frozen) {
            const bool hasFrozenBody = d->extras && !d->extras->frozenBody.isEmpty();
            if (holdsDelimiterLine(hasFrozenBody ? d->extras->frozenBody : d->body, boundary)) {
                return true;
            }
            continue;
        }
        if (node->bodyIsMessage() && d->encapsulatedMessage()) {
            pending.append(d->encapsulatedMessage());
            continue;
        }
        if (!d->body.isEmpty() && holdsDelimiterLine(writtenLeafBody(node, d->body), boundary)) {
            return true;
        }
        if (d->children.isEmpty()) {
            continue;
        }
        const Headers::ContentType *type = node->contentType(false);
        if ((type && type->boundary().startsWith(boundary)) || holdsDelimiterLine(d->preamble(), boundary)
            || holdsDelimiterLine(d->epilogue(), boundary)) {
            return true;
        }
        pending += d->children;
    }
    return false;
}

} // namespace

void ContentPrivate::chooseUnusedBoundary(Content *q)
{
    ContentPrivate *d = get(q);
    if (d->children.isEmpty()) {
        return;
    }
    const auto isUsed = [d](const QByteArray &candidate) {
        if (holdsDelimiterLine(d->preamble(), candidate)) {
            return true;
        }
        for (Content *child : qAsConst(d->children)) {
            if (writesDelimiterLine(child, candidate)) {
                return true;
            }
        }
        return false;
    };
    Headers::ContentType *type = q->contentType(true);
    QByteArray boundary = type->boundary();
    if (!boundary.isEmpty() && !isUsed(boundary)) {
        return;
    }
    do {
        boundary = multiPartBoundary();
    } while (isUsed(boundary));
    type->setBoundary(boundary);
}

} // namespace Ostrel
