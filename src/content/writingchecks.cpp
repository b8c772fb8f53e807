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

// Appends the lines of @p text that start with "--", without those two
// bytes and the line feed; the start of the text counts as a line start.
void appendDashLines(const QByteArray &text, QVector<QByteArray> &lines)
{
    const char *const begin = text.constData();
    const char *const end = begin + text.size();
    for (const char *line = begin; line < end;) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        const char *const lineEnd = lineFeed ? lineFeed : end;
        if (lineEnd - line >= 2 && line[0] == '-' && line[1] == '-') {
            lines.append(QByteArray(line + 2, int(lineEnd - line - 2)));
        }
        if (!lineFeed) {
            break;
        }
        line = lineFeed + 1;
    }
}

void appendDashLines(const ByteSlice &text, QVector<QByteArray> &lines)
{
    appendDashLines(text.view(), lines);
}

// The lines that the written form of an assembled node adds to those of
// its members: its head, its body as a leaf, and as a multipart its
// delimiter lines, preamble and epilogue.
void appendOwnDashLines(Content *q, QVector<QByteArray> &lines)
{
    const ContentPrivate *d = ContentPrivate::get(q);
    appendDashLines(d->head, lines);
    if (q->bodyIsMessage() && d->encapsulatedMessage()) {
        return;
    }
    if (!d->body.isEmpty()) {
        appendDashLines(writtenLeafBody(q, d->body), lines);
    }
    if (d->children.isEmpty()) {
        return;
    }
    if (const Headers::ContentType *type = q->contentType(false)) {
        lines.append(type->boundary());
    }
    appendDashLines(d->preamble(), lines);
    appendDashLines(d->epilogue(), lines);
}

} // namespace

void ContentPrivate::assembleTree(Content *q, QVector<QByteArray> &dashLines)
{
    ContentPrivate *d = get(q);
    if (d->frozen) {
        // Written as it was read.
        appendDashLines(d->head, dashLines);
        const bool hasFrozenBody = d->extras && !d->extras->frozenBody.isEmpty();
        if (hasFrozenBody) {
            appendDashLines(d->extras->frozenBody, dashLines);
        } else {
            appendDashLines(d->body, dashLines);
        }
        return;
    }
    // The members first: the boundary is chosen after what they hold.
    const int firstOfMembers = dashLines.size();
    const QVector<Content *> members = q->contents();
    for (Content *member : members) {
        assembleTree(member, dashLines);
    }
    chooseTransferEncoding(q);
    chooseUnusedBoundary(q, dashLines, firstOfMembers);
    d->head = q->assembleHeaders();
    appendOwnDashLines(q, dashLines);
}

void ContentPrivate::chooseUnusedBoundary(Content *q, const QVector<QByteArray> &dashLines, int firstOfMembers)
{
    ContentPrivate *d = get(q);
    if (d->children.isEmpty()) {
        return;
    }
    const auto isUsed = [&](const QByteArray &candidate) {
        if (holdsDelimiterLine(d->preamble(), candidate)) {
            return true;
        }
        for (int i = firstOfMembers; i < dashLines.size(); ++i) {
            if (dashLines.at(i).startsWith(candidate)) {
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
