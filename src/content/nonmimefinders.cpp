// Rebuilding a text node around the files that the in-body finders found:
// a multipart/mixed of the remaining text and one attachment per file, or
// a message/partial for one piece of a split file (RFC 2046 5.2.2).
#include "content/content_p.h"
#include "content/nonmimeparser_p.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <algorithm>
#include <memory>

#include "content/content_p.h"

namespace Ostrel {

namespace {

enum class FileFormat { UUEncode, YEnc };

QString latin1UpToNul(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

// A uuencoded file's own data lines, framed by a begin and an end line so
// that the codec decodes exactly this file.
QByteArray framedUuencodedFile(const QByteArray &name, const QByteArray &dataLines)
{
    QByteArray framed = QByteArrayLiteral("begin 644 ") + name + '\n' + dataLines;
    if (!framed.endsWith('\n')) {
        framed += '\n';
    }
    framed += QByteArrayLiteral("end\n");
    return framed;
}

void addTextPart(Content *node, const QByteArray &text, const QByteArray &charset)
{
    std::unique_ptr<Content> part(new Content(node));
    Headers::ContentType *type = part->contentType();
    type->setMimeType(QByteArrayLiteral("text/plain"));
    if (!charset.isEmpty()) {
        type->setCharset(charset);
    }
    // The text stays as it was written: 8-bit bytes make it 8bit.
    const bool eightBit = std::any_of(text.cbegin(), text.cend(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    part->contentTransferEncoding()->setEncoding(eightBit ? Headers::Encoding8Bit : Headers::Encoding7Bit);
    part->setBody(text);
    // The text was read from the message: its bytes are checked as any read body's.
    ContentPrivate::get(part.get())->bodyCheckPending = true;
    node->addContent(part.release());
}

void addFilePart(Content *node, const Parser::NonMimeParser &parser, int file, FileFormat format)
{
    std::unique_ptr<Content> part(new Content(node));
    const QString name = latin1UpToNul(parser.fileNames.at(file));
    Headers::ContentType *type = part->contentType();
    type->setMimeType(parser.fileTypes.at(file));
    type->setName(name, QByteArray());
    Headers::ContentDisposition *disposition = part->contentDisposition();
    disposition->setDisposition(Headers::DispositionAttachment);
    disposition->setFilename(name);

    Headers::ContentTransferEncoding *encoding = part->contentTransferEncoding();
    if (format == FileFormat::UUEncode) {
        encoding->setEncoding(Headers::EncodingUUEncode);
        encoding->setDecoded(false);
        part->setBody(framedUuencodedFile(parser.fileNames.at(file), parser.fileData.at(file)));
    } else {
        encoding->setEncoding(Headers::EncodingBinary);
        part->setBody(parser.fileData.at(file));
    }
    part->changeEncoding(Headers::EncodingBase64);
    // The file was read from the message: its bytes are checked as any read body's.
    ContentPrivate::get(part.get())->bodyCheckPending = true;
    node->addContent(part.release());
}

void makeMultipartOfFiles(Content *node, const Parser::NonMimeParser &parser, FileFormat format,
                          const QByteArray &textCharset)
{
    node->setBody(QByteArray());
    Headers::ContentType *type = node->contentType();
    type->setMimeType(QByteArrayLiteral("multipart/mixed"));
    type->setBoundary(multiPartBoundary());
    type->setCategory(Headers::CategoryContainer);
    Headers::ContentTransferEncoding *encoding = node->contentTransferEncoding();
    encoding->setEncoding(Headers::Encoding7Bit);
    encoding->setDecoded(true);

    addTextPart(node, parser.text, textCharset);
    for (int file = 0; file < parser.fileData.size(); ++file) {
        addFilePart(node, parser, file, format);
    }
}

void makePartialMessage(Content *node, const Parser::NonMimeParser &parser, FileFormat format)
{
    Headers::ContentType *type = node->contentType();
    type->setMimeType(QByteArrayLiteral("message/partial"));
    type->setPartialParams(parser.partCount, parser.partNumber);
    if (format == FileFormat::UUEncode) {
        node->contentTransferEncoding()->setEncoding(Headers::Encoding7Bit);
    } else {
        node->contentTransferEncoding()->setEncoding(Headers::EncodingBinary);
        node->changeEncoding(Headers::EncodingBase64);
    }
}

bool rebuildNode(Content *node, Parser::NonMimeParser &parser, FileFormat format)
{
    if (!parser.parse()) {
        return false;
    }
    // The parser read the body in place: what it kept of it gets bytes of
    // its own before the body goes.
    parser.text.detach();
    for (QByteArray &data : parser.fileData) {
        data.detach();
    }
    for (QByteArray &name : parser.fileNames) {
        name.detach();
    }
    Headers::ContentType *type = node->contentType();
    // The remaining text keeps the charset its bytes are written in.
    const QByteArray textCharset =
        type->hasParameter(QStringLiteral("charset")) ? type->charset() : QByteArray();
    type->clear();

    const bool completeFiles = parser.partNumber < 0 || parser.partCount < 0 || parser.partCount == 1;
    if (completeFiles) {
        makeMultipartOfFiles(node, parser, format, textCharset);
    } else {
        makePartialMessage(node, parser, format);
    }
    return true;
}

} // namespace

namespace {

// The Subject as it stands in the head read, unfolded: it may number the
// pieces of a file that was split (RFC 2046 section 5.2.2).
QByteArray subjectAsRead(const ContentPrivate *d)
{
    const int at = d->indexOfHeaderNamed(Headers::Subject::staticType());
    const HeaderField *field = at >= 0 ? d->headers.field(at) : nullptr;
    if (!field) {
        return at >= 0 ? extractHeader(d->head.view(), QByteArrayLiteral("Subject")) : QByteArray();
    }
    const char *const value = d->read.constData() + field->valueStart;
    const int length = qMax(field->end - field->valueStart, 0);
    return field->folded ? unfoldHeader(value, uint(length)) : QByteArray(value, length);
}

} // namespace

bool findEncodedFiles(Content *node)
{
    const ContentPrivate *d = ContentPrivate::get(node);
    if (!Parser::UUEncoded::mayHoldFiles(d->body.constData(), d->body.size())) {
        return false;
    }
    Parser::UUEncoded parser(d->body.view(), subjectAsRead(d));
    if (rebuildNode(node, parser, FileFormat::UUEncode)) {
        return true;
    }
    // "=ybegin " holds "begin ", which the text then holds as well: a text
    // without it is not searched a second time.
    return parser.mayHoldYenc() && findYencFiles(node);
}

bool findYencFiles(Content *node)
{
    Parser::YENCEncoded parser(ContentPrivate::get(node)->body.view());
    return rebuildNode(node, parser, FileFormat::YEnc);
}

} // namespace Ostrel
