#include "crypto/canonicalform_p.h"

#include <ostrel/content.h>

#include "crypto/crlflines_p.h"
#include "crypto/headfields_p.h"

#include <cstring>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

constexpr int MaximumEncodedLine = 76; // RFC 2045 section 6.7, rule 5

// Whether a line of a wire body would not travel as it stands.
bool isFragileLine(const char *line, int length)
{
    if (length > MaximumEncodedLine) {
        return true;
    }
    if (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t')) {
        return true; // RFC 3156 section 3: trailing white space is stripped
    }
    if (length >= 5 && std::memcmp(line, "From ", 5) == 0) {
        return true; // mbox stores quote it as ">From "
    }
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0x80 || c == 0 || c == '\r') {
            return true;
        }
    }
    return false;
}

bool isFragile(const QByteArray &wire)
{
    const char *begin = wire.constData();
    const char *const end = begin + wire.size();
    while (begin < end) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(begin, '\n', size_t(end - begin)));
        const char *lineEnd = lineFeed ? lineFeed : end;
        if (isFragileLine(begin, int(lineEnd - begin))) {
            return true;
        }
        begin = lineEnd + 1;
    }
    return false;
}

void appendEscaped(QByteArray &out, unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '=';
    out += hex[c >> 4];
    out += hex[c & 0xf];
}

bool mustEscape(unsigned char c, bool atLineStart, bool beforeLineEnd, const char *rest, int restLength)
{
    if (c == '=' || c >= 0x7f || (c < 0x20 && c != '\t')) {
        return true;
    }
    if ((c == ' ' || c == '\t') && beforeLineEnd) {
        return true;
    }
    if (atLineStart && c == '.') {
        return true;
    }
    return atLineStart && c == 'F' && restLength >= 4 && std::memcmp(rest, "rom ", 4) == 0;
}

void makeLeafSafe(Content *leaf)
{
    const QByteArray wire = leaf->encodedBody();
    if (!isFragile(wire)) {
        return;
    }
    Headers::ContentType *ct = leaf->contentType(true);
    if (ct->isText()) {
        const QByteArray data = leaf->decodedContent();
        Headers::ContentTransferEncoding *cte = leaf->contentTransferEncoding(true);
        leaf->setBody(transportSafeQuotedPrintable(data));
        cte->setEncoding(Headers::EncodingQuotedPrintable);
        cte->setDecoded(false);
    } else {
        leaf->changeEncoding(Headers::EncodingBase64);
    }
}

} // namespace

QByteArray transportSafeQuotedPrintable(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 8 + 16);
    const char *const end = data.constData() + data.size();
    for (const char *line = data.constData(); line <= end;) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        const char *const lineEnd = lineFeed ? lineFeed : end;
        int column = 0;
        for (const char *p = line; p < lineEnd; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            const bool escape = mustEscape(c, column == 0, p + 1 == lineEnd, p + 1, int(end - p - 1));
            const int width = escape ? 3 : 1;
            // A soft line break keeps each line within 76 characters, "=" counted.
            if (column + width > MaximumEncodedLine - 1 && p + 1 < lineEnd) {
                out += "=\n";
                column = 0;
            }
            if (escape || (column == 0 && mustEscape(c, true, p + 1 == lineEnd, p + 1, int(end - p - 1)))) {
                appendEscaped(out, c);
                column += 3;
            } else {
                out += char(c);
                column += 1;
            }
        }
        if (!lineFeed) {
            break;
        }
        out += '\n';
        line = lineFeed + 1;
    }
    return out;
}

namespace {

// Every leaf below @p node that a transport could change is re-encoded;
// frozen nodes and signed entities are left as they are.
void makeTransportSafe(Content *node)
{
    const Headers::ContentType *ct = node->contentType(false);
    if (node->isFrozen() || (ct && ct->isMimeType("multipart/signed"))) {
        return;
    }
    const QVector<Content *> children = node->contents();
    if (children.isEmpty()) {
        makeLeafSafe(node);
        return;
    }
    for (Content *child : children) {
        makeTransportSafe(child);
    }
}

// The entity of @p node as it writes it, "\n" line ends.
QByteArray writtenEntity(Content *node)
{
    const QByteArray written = node->encodedContent(false);
    if (!dynamic_cast<Message *>(node)) {
        // A part keeps its whole head; only the empty line after a head
        // that ends the entity is added.
        return written.startsWith('\n') || written.contains("\n\n") ? written : written + '\n';
    }
    int headEnd = -1; // where the empty line after the head starts
    if (written.startsWith('\n')) {
        headEnd = 0;
    } else {
        const int gap = written.indexOf("\n\n");
        headEnd = gap < 0 ? written.size() : gap + 1;
    }
    const QByteArray head = headFields(written.left(headEnd), FieldChoice::MimeFields);
    const QByteArray body = headEnd < written.size() ? written.mid(headEnd + 1) : QByteArray();
    return head + '\n' + body;
}

} // namespace

QByteArray canonicalEntity(Content *node)
{
    // A copy read from what the node writes: what nobody changes in it is
    // written as read, and the node stays as it is whatever follows.
    Content copy;
    copy.setContent(writtenEntity(node));
    copy.parse();
    makeTransportSafe(&copy);
    copy.assemble();
    return withCrLfLineEnds(copy.encodedContent(false));
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
