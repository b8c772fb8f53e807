// Writing a node in wire form and decoding its body: content transfer
// encodings (RFC 2045 section 6) and charsets (RFC 2046 section 4.1.2).
#include <ostrel/content.h>

#include <ostrel/util.h>

#include <QTextCodec>

#include <memory>

#include "content/content_p.h"
#include "content/textcharset_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

namespace Ostrel {

namespace {

// The text codec of the node's charset; when Qt knows none of that name,
// the locale's codec, whose name then replaces the charset parameter.
QTextCodec *codecForBody(Headers::ContentType *ct)
{
    QTextCodec *codec = Tamber::textCodecForName(ct->charset());
    if (!codec) {
        codec = QTextCodec::codecForLocale();
        ct->setCharset(codec->name());
    }
    return codec;
}

// Whether a line feed is the one byte 0x0A in the charset: not so in
// UTF-16 and UTF-32, where a lone byte would break the last character.
bool lineFeedIsOneByte(const QByteArray &charset)
{
    const QTextCodec *codec = Tamber::textCodecForName(charset);
    if (!codec) {
        return true;
    }
    const QChar lineFeed(QLatin1Char('\n'));
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(&lineFeed, 1, &state) == "\n";
}

void chopOneFinalLineFeed(QByteArray &bytes)
{
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
    }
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

} // namespace

// --- wire form ---------------------------------------------------------

QByteArray Content::encodedContent(bool useCrLf)
{
    Q_D(Content);
    QByteArray e = d->head;
    const QByteArray b = encodedBody();

    // The empty line between head and body (RFC 5322 section 2.1); the
    // body holds exactly the bytes after it (HeaderParsing::
    // extractHeaderAndBody), so that what was read is written back.
    if (!e.endsWith("\n\n") && !(e.endsWith('\n') && d->writtenBodyOpensWithLineFeed(this))) {
        e += '\n';
    }
    e += b;
    return useCrLf ? LFtoCRLF(e) : e;
}

QByteArray Content::encodedBody()
{
    Q_D(Content);
    QByteArray out;
    if (d->frozen) {
        out += d->parsedBody.isEmpty() ? d->body : d->parsedBody;
        return out;
    }

    if (bodyIsMessage() && d->encapsulatedMessage) {
        out += d->encapsulatedMessage->encodedContent(false);
    } else if (!d->body.isEmpty()) {
        Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
        if (!cte->needToEncode()) {
            out += d->body;
        } else if (cte->encoding() == Headers::EncodingQuotedPrintable) {
            out += Tamber::quotedPrintableEncode(d->body, false);
        } else {
            out += Tamber::base64Encode(d->body, true);
            out += '\n';
        }
    }

    if (!d->children.isEmpty()) {
        // RFC 2046 section 5.1.1: preamble, delimiter lines, closing
        // delimiter, epilogue.
        const QByteArray boundary = contentType(true)->boundary();
        if (!d->preamble.isEmpty()) {
            out += d->preamble;
        }
        for (Content *child : qAsConst(d->children)) {
            out += "\n--";
            out += boundary;
            out += '\n';
            out += child->encodedContent(false);
        }
        out += "\n--";
        out += boundary;
        out += "--\n";
        if (!d->epilogue.isEmpty()) {
            out += d->epilogue;
        }
    }
    return out;
}

// A multipart body without a preamble is written from the line feed before
// its first delimiter line (RFC 2046 section 5.1.1: that line break belongs
// to the delimiter). It stands for the empty line after the head, unless the
// body was read with an empty line of its own before that delimiter.
bool ContentPrivate::writtenBodyOpensWithLineFeed(const Content *q) const
{
    return !frozen && body.isEmpty() && !children.isEmpty() && preamble.isEmpty() && !emptyPreambleLine
        && !(encapsulatedMessage && q->bodyIsMessage());
}

// --- decoding ----------------------------------------------------------

QByteArray Content::decodedContent()
{
    Q_D(Content);
    if (d->body.isEmpty()) {
        return QByteArray();
    }
    Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
    if (cte->isDecoded()) {
        return d->body;
    }

    QByteArray result;
    switch (cte->encoding()) {
    case Headers::EncodingQuotedPrintable:
        // RFC 2045 section 6.7: an encoded line break is a line break of the
        // data, the last one too.
        result = Tamber::quotedPrintableDecode(d->body);
        break;
    case Headers::EncodingBase64:
        result = decodeBase64Stream(d->body);
        break;
    case Headers::EncodingUUEncode:
        Tamber::uudecode(d->body, result);
        break;
    case Headers::EncodingBinary:
        result = d->body;
        break;
    default:
        result = d->body;
        chopOneFinalLineFeed(result);
        break;
    }
    return result;
}

bool ContentPrivate::decodeBodyInPlace(Content *q)
{
    ContentPrivate *d = get(q);
    if (!q->contentType(true)->isText()) {
        return false;
    }
    Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(true);
    if (cte->isDecoded()) {
        return true;
    }
    switch (cte->encoding()) {
    case Headers::EncodingQuotedPrintable:
        d->body = Tamber::quotedPrintableDecode(d->body);
        break;
    case Headers::EncodingUUEncode:
        d->body = Tamber::uudecode(d->body);
        break;
    case Headers::EncodingBase64:
        d->body = Tamber::base64Decode(d->body);
        break;
    default:
        break;
    }
    if (!d->body.endsWith('\n') && lineFeedIsOneByte(q->contentType()->charset())) {
        d->body += '\n';
    }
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
    QString text = hasDefaultCharset(ct) && hasEightBitBytes(d->body) ? decodeUndeclaredEightBitText(d->body)
                                                                       : codecForBody(ct)->toUnicode(d->body);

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
    QTextCodec *codec = codecForBody(contentType(true));
    d->body = codec->fromUnicode(s);
    contentTransferEncoding(true)->setDecoded(true);
}

void Content::changeEncoding(Headers::contentEncoding e)
{
    Q_D(Content);
    Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
    if (cte->encoding() == e) {
        return;
    }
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
        lines += d->head.count('\n');
    }
    lines += d->body.count('\n');
    const QVector<Content *> subNodes = contents();
    for (const Content *c : subNodes) {
        lines += c->lineCount();
    }
    return lines;
}

} // namespace Ostrel
