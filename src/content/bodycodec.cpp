// Writing a node in wire form and decoding its body: content transfer
// encodings (RFC 2045 section 6) and charsets (RFC 2046 section 4.1.2).
#include <ostrel/content.h>

#include <ostrel/util.h>

#include <QTextCodec>

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "content/content_p.h"
#include "content/textcharset_p.h"
#include "foundation/unicodetext_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

namespace Ostrel {

namespace {

// The text codec of the node's charset; when Qt knows none of that name,
// the locale's codec. Reading leaves the charset parameter as it is.
QTextCodec *codecForReading(const Headers::ContentType *ct)
{
    QTextCodec *codec = Tamber::textCodecForName(ct->charset());
    return codec ? codec : QTextCodec::codecForLocale();
}

// As for reading; text written in the locale's codec is then labelled so.
QTextCodec *codecForWriting(Headers::ContentType *ct)
{
    QTextCodec *codec = codecForReading(ct);
    if (!Tamber::textCodecForName(ct->charset())) {
        ct->setCharset(codec->name());
    }
    return codec;
}

QByteArray decodeBase64Stream(const QByteArray &encoded)
{
    const Tamber::Codec *codec = Tamber::Codec::codecForName("base64");
    if (!codec) {
        return Tamber::base64Decode(encoded);
    }
    QByteArray out(codec->maxDecodedSizeFor(encoded.size(), Tamber::NewlineLF), Qt::Uninitialized);
    std::unique_ptr<Tamber::Decoder> decoder(codec->makeDecoder(Tamber::NewlineLF));
    const char *source = encoded.constData();
    char *dest = out.data();
    // A decoder that runs out of room keeps what it wrote.
    decoder->decode(source, encoded.constData() + encoded.size(), dest, out.data() + out.size());
    decoder->finish(dest, out.data() + out.size());
    out.truncate(int(dest - out.constData()));
    return out;
}

// The size of what decodeBase64Stream() gives, decoded a block at a time.
int decodedBase64Size(const ByteSlice &encoded)
{
    const Tamber::Codec *codec = Tamber::Codec::codecForName("base64");
    if (!codec) {
        return Tamber::base64Decode(encoded.view()).size();
    }
    std::unique_ptr<Tamber::Decoder> decoder(codec->makeDecoder(Tamber::NewlineLF));
    std::array<char, 16384> block;
    char *const blockEnd = block.data() + block.size();
    const char *source = encoded.constData();
    const char *const sourceEnd = source + encoded.size();
    int total = 0;
    // A decoder that runs out of room keeps the rest for the next call.
    for (bool done = false; !done;) {
        char *dest = block.data();
        done = decoder->decode(source, sourceEnd, dest, blockEnd);
        total += int(dest - block.data());
    }
    for (bool done = false; !done;) {
        char *dest = block.data();
        done = decoder->finish(dest, blockEnd);
        total += int(dest - block.data());
    }
    return total;
}

} // namespace

// --- wire form ---------------------------------------------------------

namespace {

// The wire form of a tree, gathered as pieces and joined once: writing
// each level's bytes out of its children's would copy the bytes of a deep
// tree once per level. Pieces point into the nodes' bytes, which stay put
// until the join, or into bytes made for the output, kept here.
class WireWriter
{
public:
    void append(const char *data, int size)
    {
        if (size > 0) {
            m_pieces.append({data, size});
        }
    }
    void append(const ByteSlice &bytes) { append(bytes.constData(), bytes.size()); }
    // Bytes that keep() holds, or that outlive the writer.
    void appendKept(const QByteArray &kept) { append(kept.constData(), kept.size()); }
    void appendLiteral(const char *text) { append(text, int(std::strlen(text))); }
    void appendMade(const QByteArray &bytes) { appendKept(keep(bytes)); }
    // Keeps @p bytes until the join; the reference stays valid until then.
    const QByteArray &keep(const QByteArray &bytes)
    {
        m_made.push_back(bytes);
        return m_made.back();
    }

    QByteArray join() const
    {
        qsizetype total = 0;
        for (const Piece &piece : m_pieces) {
            total += piece.size;
        }
        QByteArray out(int(total), Qt::Uninitialized);
        char *to = out.data();
        for (const Piece &piece : m_pieces) {
            std::memcpy(to, piece.data, size_t(piece.size));
            to += piece.size;
        }
        return out;
    }

private:
    struct Piece {
        const char *data;
        int size;
    };
    QVector<Piece> m_pieces;
    std::deque<QByteArray> m_made;
};

void writeContent(Content *q, WireWriter &out);

// A message/rfc822 part read in base64 or quoted-printable (which RFC 2046
// section 5.2.1 forbids, but mailers send) keeps its encoding when the
// message in it changed: its Content-Transfer-Encoding still says so.
void writeEncapsulatedMessage(Content *q, Message *message, WireWriter &out)
{
    const Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(false);
    const Headers::contentEncoding encoding = cte ? cte->encoding() : Headers::Encoding7Bit;
    if (encoding != Headers::EncodingBase64 && encoding != Headers::EncodingQuotedPrintable) {
        writeContent(message, out);
        return;
    }
    WireWriter inner;
    writeContent(message, inner);
    const QByteArray bytes = inner.join();
    if (encoding == Headers::EncodingQuotedPrintable) {
        out.appendMade(Tamber::quotedPrintableEncode(bytes, false));
    } else {
        out.appendMade(Tamber::base64Encode(bytes, true));
        out.appendLiteral("\n");
    }
}

// A multipart whose members are being written: the walk keeps one for
// every level below the top instead of a call, since a tree a program
// built may nest deeper than the call stack goes.
struct OpenMultipart {
    Content *node = nullptr;
    int next = 0;                       // the member written next
    bool betweenReadLines = false;      // the lines around the members as read
    int from = 0;                       // with those: the first byte not yet written
    const QByteArray *boundary = nullptr; // otherwise: the delimiters' boundary, kept by the writer
};

// The body of @p q up to its members; true, with @p open set, when it has
// members, which writeMembers() writes.
bool openBody(Content *q, WireWriter &out, OpenMultipart &open)
{
    const ContentPrivate *d = ContentPrivate::get(q);
    if (d->isRead && (d->frozen || d->bodyAsRead)) {
        out.append(d->readBody());
        return false;
    }
    if (d->frozen) {
        out.append(d->body);
        return false;
    }

    Message *message = d->encapsulatedMessage();
    if (message && q->bodyIsMessage()) {
        writeEncapsulatedMessage(q, message, out);
    } else if (!d->body.isEmpty()) {
        Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(true);
        if (!cte->needToEncode()) {
            out.append(d->body);
        } else if (cte->encoding() == Headers::EncodingQuotedPrintable) {
            out.appendMade(Tamber::quotedPrintableEncode(d->body.view(), false));
        } else {
            out.appendMade(Tamber::base64Encode(d->body.view(), true));
            out.appendLiteral("\n");
        }
    }

    if (d->children.isEmpty()) {
        return false;
    }
    open = OpenMultipart();
    open.node = q;
    if (d->isRead && d->delimitersAsRead) {
        // The members go out by their own plans, the bytes between them as read.
        open.betweenReadLines = true;
        open.from = d->readBodyStart;
        return true;
    }
    // RFC 2046 section 5.1.1: preamble, delimiter lines, closing
    // delimiter, epilogue.
    open.boundary = &out.keep(q->contentType(true)->boundary());
    out.append(d->preamble());
    return true;
}

// The head of @p q and its body up to its members, as openBody().
bool openContent(Content *q, WireWriter &out, OpenMultipart &open)
{
    const ContentPrivate *d = ContentPrivate::get(q);
    if (d->isRead && (d->frozen || (d->headAsRead && d->bodyAsRead))) {
        out.append(d->read);
        return false;
    }
    out.append(d->head);
    if (d->isRead && (d->bodyAsRead || d->delimitersAsRead)) {
        // The body goes out from its first byte as read: so does the line
        // between it and the head.
        out.append(d->readSeparator());
        return openBody(q, out, open);
    }
    // The empty line between head and body (RFC 5322 section 2.1); the
    // body holds exactly the bytes after it (HeaderParsing::
    // extractHeaderAndBody), so that what was read is written back.
    const bool headEndsInEmptyLine = d->head.size() >= 2 && d->head.at(d->head.size() - 2) == '\n'
        && d->head.endsWith('\n');
    if (!headEndsInEmptyLine && !(d->head.endsWith('\n') && d->writtenBodyOpensWithLineFeed(q))) {
        out.appendLiteral("\n");
    }
    return openBody(q, out, open);
}

// The members of @p first and of every multipart among them, depth first,
// each closed after its last member.
void writeMembers(const OpenMultipart &first, WireWriter &out)
{
    std::vector<OpenMultipart> open{first};
    while (!open.empty()) {
        OpenMultipart &level = open.back();
        const ContentPrivate *d = ContentPrivate::get(level.node);
        const char *const base = d->read.constData();
        if (level.next == d->children.size()) {
            if (level.betweenReadLines) {
                out.append(base + level.from, d->read.size() - level.from);
            } else {
                out.appendLiteral("\n--");
                out.appendKept(*level.boundary);
                out.appendLiteral("--\n");
                out.append(d->epilogue());
            }
            open.pop_back();
            continue;
        }
        Content *const child = d->children.at(level.next++);
        if (level.betweenReadLines) {
            const ContentPrivate *cd = ContentPrivate::get(child);
            const int at = cd->readAt - d->readAt;
            out.append(base + level.from, at - level.from);
            level.from = at + cd->read.size();
        } else {
            out.appendLiteral("\n--");
            out.appendKept(*level.boundary);
            out.appendLiteral("\n");
        }
        OpenMultipart below;
        if (openContent(child, out, below)) {
            open.push_back(below); // level is not used past this point
        }
    }
}

void writeContent(Content *q, WireWriter &out)
{
    OpenMultipart open;
    if (openContent(q, out, open)) {
        writeMembers(open, out);
    }
}

void writeBody(Content *q, WireWriter &out)
{
    OpenMultipart open;
    if (openBody(q, out, open)) {
        writeMembers(open, out);
    }
}

} // namespace

QByteArray Content::encodedContent(bool useCrLf)
{
    Q_D(Content);
    ContentPrivate::planWrite(this);
    if (d->isRead && (d->frozen || (d->headAsRead && d->bodyAsRead))) {
        // The bytes read, shared rather than copied where they are all of a buffer.
        const QByteArray asRead = d->read.toByteArray();
        return useCrLf ? LFtoCRLF(asRead) : asRead;
    }
    WireWriter out;
    writeContent(this, out);
    const QByteArray e = out.join();
    return useCrLf ? LFtoCRLF(e) : e;
}

QByteArray Content::encodedBody()
{
    ContentPrivate::planWrite(this);
    WireWriter out;
    writeBody(this, out);
    return out.join();
}

// A multipart body without a preamble is written from the line feed before
// its first delimiter line (RFC 2046 section 5.1.1: that line break belongs
// to the delimiter). It stands for the empty line after the head, unless the
// body was read with an empty line of its own before that delimiter.
bool ContentPrivate::writtenBodyOpensWithLineFeed(const Content *q) const
{
    return !frozen && body.isEmpty() && !children.isEmpty() && preamble().isEmpty() && !emptyPreambleLine
        && !(encapsulatedMessage() && q->bodyIsMessage());
}

// --- decoding ----------------------------------------------------------

QByteArray Content::decodedContent()
{
    Q_D(Content);
    // A message/rfc822 body is the encapsulated message (RFC 2046 section 5.2.1).
    if (Message *message = d->encapsulatedMessage()) {
        return message->encodedContent();
    }
    ContentPrivate::checkBodyOnce(this);
    if (d->body.isEmpty()) {
        return QByteArray();
    }
    Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
    if (cte->isDecoded()) {
        return d->body.toByteArray();
    }

    // The decoders read the body in place and write arrays of their own.
    const QByteArray body = d->body.view();
    QByteArray result;
    switch (cte->encoding()) {
    case Headers::EncodingQuotedPrintable:
        // RFC 2045 section 6.7: an encoded line break is a line break of the
        // data, the last one too.
        result = Tamber::quotedPrintableDecode(body);
        break;
    case Headers::EncodingBase64:
        result = decodeBase64Stream(body);
        break;
    case Headers::EncodingUUEncode:
        Tamber::uudecode(body, result);
        break;
    case Headers::EncodingBinary:
        result = d->body.toByteArray();
        break;
    default:
        result = d->body.mid(0, d->body.size() - (d->body.endsWith('\n') ? 1 : 0)).toByteArray();
        break;
    }
    return result;
}

int Content::decodedSize()
{
    Q_D(Content);
    if (d->body.isEmpty()) {
        return 0;
    }
    // No header: decodedContent() would add one that holds the body decoded.
    Headers::ContentTransferEncoding *cte = contentTransferEncoding(false);
    if (!cte || cte->isDecoded()) {
        return d->body.size();
    }
    switch (cte->encoding()) {
    case Headers::EncodingBase64:
        return decodedBase64Size(d->body);
    case Headers::EncodingBinary:
        return d->body.size();
    case Headers::EncodingQuotedPrintable:
    case Headers::EncodingUUEncode:
        return decodedContent().size();
    default:
        return d->body.size() - (d->body.endsWith('\n') ? 1 : 0);
    }
}

bool ContentPrivate::decodeBodyInPlace(Content *q)
{
    ContentPrivate *d = get(q);
    if (!q->contentType(true)->isText()) {
        return false;
    }
    checkBodyOnce(q);
    Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(true);
    if (cte->isDecoded()) {
        return true;
    }
    switch (cte->encoding()) {
    case Headers::EncodingQuotedPrintable:
        d->body = Tamber::quotedPrintableDecode(d->body.view());
        break;
    case Headers::EncodingUUEncode:
        d->body = Tamber::uudecode(d->body.view());
        break;
    case Headers::EncodingBase64:
        d->body = Tamber::base64Decode(d->body.view());
        break;
    default:
        break;
    }
    // Held as decodedContent() returns it: a text that ends without a line
    // break (a soft line break at the end, RFC 2045 section 6.7) gets none.
    cte->setDecoded(true);
    return true;
}

QString Content::decodedText(bool trimText, bool removeTrailingNewlines)
{
    Q_D(Content);
    if (!ContentPrivate::decodeBodyInPlace(this)) {
        return QString();
    }
    Headers::ContentType *ct = contentType(true);
    const QByteArray body = d->body.view();
    QString text = hasDefaultCharset(ct) && hasEightBitBytes(body) ? decodeUndeclaredEightBitText(body)
                                                                   : Tamber::toUnicode(codecForReading(ct), body);

    if (trimText) {
        int end = text.size();
        while (end > 0 && text.at(end - 1).isSpace()) {
            --end;
        }
        text.truncate(end);
    } else if (removeTrailingNewlines) {
        int end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char('\n')) {
            --end;
        }
        text.truncate(end);
    } else if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

void Content::fromUnicodeString(const QString &s)
{
    Q_D(Content);
    QTextCodec *codec = codecForWriting(contentType(true));
    d->body = fromUnicodeText(codec, s);
    d->bodyCheckPending = false;
    d->bodyChanged = d->bodyChanged || ContentPrivate::isProgramChange();
    contentTransferEncoding(true)->setDecoded(true);
}

void Content::changeEncoding(Headers::contentEncoding e)
{
    Q_D(Content);
    Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
    if (cte->encoding() == e) {
        return;
    }
    d->bodyChanged = d->bodyChanged || ContentPrivate::isProgramChange();
    if (ContentPrivate::decodeBodyInPlace(this)) {
        // Held decoded now; quoted-printable and base64 are applied on output.
        cte->setEncoding(e);
        return;
    }
    // RFC 2045 section 6.2: any octets travel in base64; other encodings
    // are not applied to a non-text body.
    if (e == Headers::EncodingBase64) {
        d->body = Tamber::base64Encode(decodedContent(), true);
        cte->setEncoding(Headers::EncodingBase64);
        cte->setDecoded(false);
    }
}

// --- measures ----------------------------------------------------------

int Content::size()
{
    Q_D(Content);
    const int length = d->body.size();
    // A body read from a message is stored encoded already; only one held
    // decoded grows when it is written.
    const Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
    if (cte->encoding() == Headers::EncodingBase64 && cte->isDecoded()) {
        if (const Tamber::Codec *codec = Tamber::Codec::codecForName("base64")) {
            return codec->maxEncodedSizeFor(length, Tamber::NewlineLF);
        }
    }
    return length;
}

int Content::storageSize() const
{
    Q_D(const Content);
    int total = d->head.size();
    const QVector<Content *> subNodes = contents();
    if (subNodes.isEmpty()) {
        return total + d->body.size();
    }
    for (const Content *c : subNodes) {
        total += c->storageSize();
    }
    return total;
}

int Content::lineCount() const
{
    Q_D(const Content);
    int lines = 0;
    if (!isTopLevel()) {
        lines += d->head.view().count('\n');
    }
    lines += d->body.view().count('\n');
    const QVector<Content *> subNodes = contents();
    for (const Content *c : subNodes) {
        lines += c->lineCount();
    }
    return lines;
}

} // namespace Ostrel
