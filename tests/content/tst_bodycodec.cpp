// Writing nodes in wire form and decoding bodies: transfer encodings
// (RFC 2045 section 6) and charsets.
#include <QTest>
#include <QTextCodec>

#include <ostrel/content.h>
#include <ostrel/headers.h>

#include "tamber/tamber.h"

#include <memory>

using namespace Ostrel;

namespace {

// Builds message nodes, from raw bytes or field by field, and compares the held body, decoded
// bytes, text, sizes, line counts and wire form with fixed expectations. This helper hands the
// bytes to a new node, parses them and gives the caller ownership. Reading the text can replace
// the held body with its decoded form, which the transfer encoding header then reports through
// isDecoded(), so the order of calls within a test is part of what it checks. Where a test writes
// the node again, assemble() comes before encodedContent(), and a second parse shows whether the
// content survived.
std::unique_ptr<Content> parsedContent(const QByteArray &bytes)
{
    std::unique_ptr<Content> c(new Content);
    c->setContent(bytes);
    c->parse();
    return c;
}

// The "=" before the line feed is a soft break, so both lines decode to one. "=E9" is the single
// ISO-8859-1 byte of "é". The two final line feeds let a test see that the text loses one of them
// while the body keeps both.
const QByteArray quotedPrintableText = "Content-Type: text/plain; charset=iso-8859-1\n"
                                       "Content-Transfer-Encoding: quoted-printable\n\n"
                                       "caf=E9 au lait =\nsoft break\n\n";

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class BodyCodecTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quotedPrintableTextDecodesInPlace();
    void decodedTextFlags_data();
    void decodedTextFlags();
    void unknownCharsetFallsBackToLocale();
    void readingTextKeepsDecodedBytes_data();
    void readingTextKeepsDecodedBytes();
    void decodedTextOfImageIsEmpty();
    void decodedContent_data();
    void decodedContent();
    void decodedSizeAddsNoHeader();
    void base64TextRoundTrip();
    void changeEncodingOfNonText();
    void changeEncodingOfText();
    void fromUnicodeString();
    void encodedContentWithCrLf();
    void separator_data();
    void separator();
    void bodyAfterEmptyLines_data();
    void bodyAfterEmptyLines();
    void lineCount();
    void sizeOfBase64Body();
    void storageSize();
};

void BodyCodecTest::quotedPrintableTextDecodesInPlace()
{
    auto c = parsedContent(quotedPrintableText);
    // Must come before the text is read: it shows that parsing alone leaves the input bytes as
    // they were.
    QCOMPARE(c->encodedContent(), quotedPrintableText);

    // This call decodes the body in place, and the checks below depend on it having run. The text
    // ends in one line feed, the body in two.
    QCOMPARE(c->decodedText(), QString::fromUtf8("café au lait soft break\n"));
    QCOMPARE(c->body(), QByteArray("caf\xe9 au lait soft break\n\n"));
    Headers::ContentTransferEncoding *cte = c->contentTransferEncoding(false);
    QCOMPARE(cte->encoding(), Headers::EncodingQuotedPrintable);
    // Both flags hold at once: the body is now stored decoded, and it has to be encoded again when
    // the node is written.
    QVERIFY(cte->isDecoded());
    QVERIFY(cte->needToEncode());

    // Written again, the body is quoted-printable and decodes to the same text.
    c->assemble();
    auto reread = parsedContent(c->encodedContent());
    // Looks for the escaped byte instead of comparing the whole body, so the test does not fix
    // where the encoder puts its soft breaks.
    QVERIFY(reread->body().contains("caf=E9"));
    QCOMPARE(reread->decodedText(), c->decodedText());
}

void BodyCodecTest::decodedTextFlags_data()
{
    QTest::addColumn<bool>("trimText");
    QTest::addColumn<bool>("removeTrailingNewlines");
    QTest::addColumn<QString>("expected");
    // The body ends in three line feeds, after a space and a tab. Dropping one leaves two, and the
    // blanks before them stay.
    QTest::newRow("default drops the one final line feed") << false << false << QStringLiteral("text \t\n\n");
    QTest::newRow("trim drops every trailing space, tab and line feed") << true << false << QStringLiteral("text");
    // All three line feeds go, and removal stops at the tab, the first character from the end that
    // is no line feed.
    QTest::newRow("newline removal keeps the space before the line feeds") << false << true << QStringLiteral("text \t");
    QTest::newRow("trim wins over newline removal") << true << true << QStringLiteral("text");
}

void BodyCodecTest::decodedTextFlags()
{
    QFETCH(bool, trimText);
    QFETCH(bool, removeTrailingNewlines);
    QFETCH(QString, expected);
    auto c = parsedContent("Content-Type: text/plain\n\ntext \t\n\n\n");
    QCOMPARE(c->decodedText(trimText, removeTrailingNewlines), expected);
}

void BodyCodecTest::unknownCharsetFallsBackToLocale()
{
    // Reading the text changes nothing of the message.
    auto c = parsedContent("Content-Type: text/plain; charset=x-no-such-charset\n\nplain words\n");
    c->assemble();
    // Taken after a first assemble(), so that a later difference can come only from reading the
    // text and not from the assembling itself.
    const QByteArray before = c->encodedContent();
    // The words are plain ASCII, so the expected text does not depend on which ASCII-compatible
    // charset the locale uses.
    QCOMPARE(c->decodedText(), QStringLiteral("plain words"));
    QCOMPARE(c->contentType(false)->charset(), QByteArray("x-no-such-charset"));
    c->assemble();
    QCOMPARE(c->encodedContent(), before);
    // Text written in the locale's charset is labelled so.
    c->fromUnicodeString(QStringLiteral("other words"));
    QCOMPARE(c->contentType(false)->charset(), QTextCodec::codecForLocale()->name());
}

void BodyCodecTest::readingTextKeepsDecodedBytes_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("decoded");
    // The last "=" and its line feed vanish in decoding, so the decoded bytes end without a line
    // break. Writing the node again must not add one to them.
    QTest::newRow("quoted-printable ending in a soft line break")
        << QByteArray("quoted-printable") << QByteArray("hello\n--b-=\n") << QByteArray("hello\n--b-");
    QTest::newRow("quoted-printable ending in a line break")
        << QByteArray("quoted-printable") << QByteArray("hello=\nworld\n") << QByteArray("helloworld\n");
    // Five bytes give eight characters with one "=". The next row's sixth byte, the line feed,
    // fills the group and needs no padding. The line feed after the base64 characters is no part
    // of the data in either row.
    QTest::newRow("base64 of text without a final line break")
        << QByteArray("base64") << QByteArray("aGVsbG8=\n") << QByteArray("hello");
    QTest::newRow("base64 of text with a final line break")
        << QByteArray("base64") << QByteArray("aGVsbG8K\n") << QByteArray("hello\n");
}

void BodyCodecTest::readingTextKeepsDecodedBytes()
{
    // Reading the text decodes the body in place; its bytes stay the same,
    // and so do those read back after writing.
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, decoded);
    auto c = parsedContent("Content-Type: text/plain\nContent-Transfer-Encoding: " + encoding + "\n\n" + body);
    QCOMPARE(c->decodedContent(), decoded);
    const QString text = c->decodedText();
    // The same question as before decodedText(), now answered from a body that may already be held
    // decoded.
    QCOMPARE(c->decodedContent(), decoded);
    c->assemble();
    auto reread = parsedContent(c->encodedContent());
    // Compares bytes as well as text, because the text drops a final line feed and would hide one
    // lost or added in writing.
    QCOMPARE(reread->decodedContent(), decoded);
    QCOMPARE(reread->decodedText(), text);
}

void BodyCodecTest::decodedTextOfImageIsEmpty()
{
    const QByteArray body = "iVBORw0KGgo=\n";
    auto c = parsedContent("Content-Type: image/png\nContent-Transfer-Encoding: base64\n\n" + body);
    QVERIFY(c->decodedText().isEmpty());
    // For a type that is not text, decodedText() returns before it changes anything: the body is
    // still base64 and its header still says so.
    QCOMPARE(c->body(), body);
    QVERIFY(!c->contentTransferEncoding(false)->isDecoded());
}

void BodyCodecTest::decodedContent_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("decoded");
    // The length 4 is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("base64 keeps every byte") << QByteArray("base64")
                                            << QByteArray("AAEC/w==\n") << QByteArray("\x00\x01\x02\xff", 4);
    QTest::newRow("base64 of text ending in a line feed keeps it") << QByteArray("base64")
                                            << QByteArray("bGluZQo=\n") << QByteArray("line\n");
    QTest::newRow("quoted-printable keeps the final line break") << QByteArray("quoted-printable")
                                            << QByteArray("a=3Db\n\n") << QByteArray("a=b\n\n");
    QTest::newRow("quoted-printable soft break at the end leaves no line break")
                                            << QByteArray("quoted-printable")
                                            << QByteArray("a=3Db=\n") << QByteArray("a=b");
    QTest::newRow("7bit is held decoded and comes back as it is") << QByteArray("7bit")
                                            << QByteArray("plain\n\n") << QByteArray("plain\n\n");
    QTest::newRow("binary stays as it is") << QByteArray("binary")
                                            << QByteArray("raw\n") << QByteArray("raw\n");
    QTest::newRow("a body that starts with an empty line keeps it") << QByteArray("binary")
                                            << QByteArray("\nraw\n") << QByteArray("\nraw\n");
    // "#" is 35 - 32 = 3 bytes. The characters "86)C" stand for 24, 22, 9 and 35, whose 24 bits
    // are the bytes of "abc". The "`" line has length zero and adds nothing, and "end" closes the
    // data.
    QTest::newRow("x-uuencode decodes the data lines") << QByteArray("x-uuencode")
                                            << QByteArray("begin 644 f\n#86)C\n`\nend\n") << QByteArray("abc");
    // 100001 is two more than a multiple of three, so the base64 form ends in one "=" and the
    // padding is covered too.
    QByteArray large(100001, '\0');
    for (int i = 0; i < large.size(); ++i) {
        // 31 is odd, so the low eight bits run through all 256 byte values before they repeat.
        large[i] = char(i * 31);
    }
    QByteArray lines;
    const QByteArray encoded = large.toBase64();
    for (int i = 0; i < encoded.size(); i += 57) {
        // 57 is no multiple of four (14 * 4 + 1), so groups of four characters run across line
        // breaks and the decoder has to carry a part of a group from line to line.
        lines += encoded.mid(i, 57) + '\n';
    }
    QTest::newRow("base64 of more than a decoding block, in odd lines") << QByteArray("base64") << lines << large;
}

void BodyCodecTest::decodedContent()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, decoded);
    auto c = parsedContent("Content-Type: application/octet-stream\nContent-Transfer-Encoding: " + encoding
                           + "\n\n" + body);
    // Asked before decodedContent(), so the size must be right without a decoded copy having been
    // requested first.
    QCOMPARE(c->decodedSize(), decoded.size());
    QCOMPARE(c->decodedContent(), decoded);
    QCOMPARE(c->body(), body); // the node does not change
}

void BodyCodecTest::decodedSizeAddsNoHeader()
{
    auto c = parsedContent("Content-Type: text/plain\n\nno transfer encoding\n");
    QCOMPARE(c->decodedSize(), 21);
    // The argument false asks for the header without creating it, so null proves that
    // decodedSize() added none. With true, the check itself could add the header it looks for.
    QVERIFY(!c->contentTransferEncoding(false));
    QCOMPARE(c->decodedContent().size(), 21);
}

void BodyCodecTest::base64TextRoundTrip()
{
    const QString text = QString::fromUtf8("Grüße aus Köln\nzweite Zeile");
    // The added line feed is the one that decodedText() drops, so the text read back equals the
    // original, inner line break included.
    const QByteArray encoded = Tamber::base64Encode(text.toUtf8() + '\n', true);
    auto c = parsedContent("Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                           + encoded + '\n');
    QCOMPARE(c->decodedText(), text);
    QVERIFY(c->contentTransferEncoding(false)->needToEncode());
    // Reading the text left the body decoded, so this encodes it afresh and must arrive at the
    // same characters and the same final line feed.
    QCOMPARE(c->encodedBody(), encoded + '\n');
}

void BodyCodecTest::changeEncodingOfNonText()
{
    // Ten bytes, with the length given because one of them is zero. Carriage returns, line feeds
    // and a byte above 0x7F show up any treatment as text.
    const QByteArray binary("\x89PNG\r\n\x1a\n\x00\xff", 10);
    Content c;
    c.contentType()->setMimeType("image/png");
    c.contentTransferEncoding()->setEncoding(Headers::EncodingBinary);
    c.setBody(binary);

    // Quoted-printable is refused for a body that is not text: neither the bytes nor the header
    // change.
    c.changeEncoding(Headers::EncodingQuotedPrintable);
    QCOMPARE(c.body(), binary);
    QCOMPARE(c.contentTransferEncoding(false)->encoding(), Headers::EncodingBinary);

    c.changeEncoding(Headers::EncodingBase64);
    // Unlike text, this body is encoded at once and held in that form, so isDecoded() is false
    // below and decodedContent() has to decode it.
    QCOMPARE(c.body(), Tamber::base64Encode(binary, true));
    QCOMPARE(c.contentTransferEncoding(false)->encoding(), Headers::EncodingBase64);
    QVERIFY(!c.contentTransferEncoding(false)->isDecoded());
    QCOMPARE(c.decodedContent(), binary);
}

void BodyCodecTest::changeEncodingOfText()
{
    auto c = parsedContent(quotedPrintableText);
    c->changeEncoding(Headers::EncodingBase64);
    QCOMPARE(c->contentTransferEncoding(false)->encoding(), Headers::EncodingBase64);
    QVERIFY(c->contentTransferEncoding(false)->isDecoded());
    // The body was held as quoted-printable, so the change decodes it first. The new encoding is
    // applied only when encodedBody() is asked for, which also adds a final line feed.
    QCOMPARE(c->body(), QByteArray("caf\xe9 au lait soft break\n\n"));
    QCOMPARE(c->encodedBody(), Tamber::base64Encode(c->body(), true) + '\n');

    // The same encoding again changes nothing.
    const QByteArray before = c->body();
    c->changeEncoding(Headers::EncodingBase64);
    QCOMPARE(c->body(), before);
}

void BodyCodecTest::fromUnicodeString()
{
    Content c;
    c.contentType()->setMimeType("text/plain");
    c.contentType()->setCharset("utf-8");
    c.contentTransferEncoding()->setEncoding(Headers::EncodingQuotedPrintable);
    // Set to false beforehand, so that the true value checked below must come from
    // fromUnicodeString().
    c.contentTransferEncoding()->setDecoded(false);
    c.fromUnicodeString(QString::fromUtf8("naïve\n"));
    // The charset set above decides the bytes: "ï" is the two bytes C3 AF in UTF-8. They are held
    // unescaped until encodedBody() writes them.
    QCOMPARE(c.body(), QByteArray("na\xc3\xafve\n"));
    QVERIFY(c.contentTransferEncoding(false)->isDecoded());
    QCOMPARE(c.encodedBody(), Tamber::quotedPrintableEncode("na\xc3\xafve\n", false));
    QCOMPARE(c.decodedText(), QString::fromUtf8("naïve"));
}

void BodyCodecTest::encodedContentWithCrLf()
{
    auto c = parsedContent("Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\none\ntwo\n--b--\n");
    const QByteArray crlf = c->encodedContent(true);
    // The line feeds of the head, the delimiters and the part are all converted, not just those
    // between head and body.
    QCOMPARE(crlf, QByteArray("Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                              "--b\r\n\r\none\r\ntwo\r\n--b--\r\n"));
    // Equal counts mean that no line feed stands without a carriage return before it.
    QCOMPARE(crlf.count('\n'), crlf.count("\r\n"));
}

void BodyCodecTest::separator_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("one empty line") << QByteArray("Subject: s\n\nbody\n");
    QTest::newRow("two empty lines") << QByteArray("Subject: s\n\n\nbody\n");
    QTest::newRow("three empty lines") << QByteArray("Subject: s\n\n\n\nbody\n");
    // The input starts with the empty line that ends a head, so the head is empty and that line
    // must still be written back.
    QTest::newRow("no head") << QByteArray("\nbody\n");
    QTest::newRow("no body") << QByteArray("Subject: s\n\n");
    QTest::newRow("multipart opening with its delimiter")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b--\n");
    QTest::newRow("multipart with an empty line before its delimiter")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n\n--b\n\none\n--b--\n");
    QTest::newRow("multipart with a preamble after an empty line")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n\npre\n--b\n\none\n--b--\n");
    // The part's head ends at the first empty line after "A: 1"; the second one belongs to its
    // body.
    QTest::newRow("part whose body starts with an empty line")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\nA: 1\n\n\none\n--b--\n");
    QTest::newRow("encapsulated message without a head")
        << QByteArray("Content-Type: message/rfc822\n\n\nbody\n");
}

void BodyCodecTest::separator()
{
    QFETCH(QByteArray, raw);
    auto c = parsedContent(raw);
    // There is no assemble() here: parsing splits the head from the body, and joining them must
    // give back the exact number of empty lines.
    QCOMPARE(c->encodedContent(), raw);
}

// The bytes after the empty line that ends a head are the body, however
// many empty lines follow it (RFC 5322 section 2.1).
void BodyCodecTest::bodyAfterEmptyLines_data()
{
    QTest::addColumn<QByteArray>("raw");
    // An empty path means the message itself; "1" is its first child.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("message") << QByteArray("Subject: s\n\n\nbody\n") << QString() << QByteArray("\nbody\n");
    // Of the line feeds after the part's header, one ends the line and one is the empty line,
    // which leaves two for the body. The line feed before "--b--" belongs to the delimiter, so
    // "data" ends without one.
    QTest::newRow("multipart member")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\n"
                      "Content-Type: application/octet-stream\n\n\n\ndata\n--b--\n")
        << QStringLiteral("1") << QByteArray("\n\ndata");
    QTest::newRow("encapsulated message")
        << QByteArray("Content-Type: message/rfc822\n\nSubject: inner\n\n\ninner body\n")
        << QStringLiteral("1") << QByteArray("\ninner body\n");
}

void BodyCodecTest::bodyAfterEmptyLines()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, path);
    QFETCH(QByteArray, decoded);
    auto c = parsedContent(raw);
    Content *node = path.isEmpty() ? c.get() : c->content(ContentIndex(path));
    // Stops the test if the path leads to no node, before the pointer is used.
    QVERIFY(node);
    QCOMPARE(node->body(), decoded);
    QCOMPARE(node->decodedContent(), decoded);
    // Reading the body of a node, even a nested one, must leave the written message unchanged.
    QCOMPARE(c->encodedContent(), raw);
}

void BodyCodecTest::lineCount()
{
    auto top = parsedContent("Subject: s\nX-Other: o\n\none\ntwo\nthree\n");
    // Counts the three line feeds of the body; the two header lines are left out.
    QCOMPARE(top->lineCount(), 3);

    auto multi = parsedContent("Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n"
                               "--b\nContent-Type: text/plain\n\none\ntwo\n--b--\n");
    Content *child = multi->contents().at(0);
    QCOMPARE(child->lineCount(), 1 + 1); // its head line and one line feed in "one\ntwo"
    // A multipart counts the lines of its children: 2 here, without its own head or the delimiter
    // lines.
    QCOMPARE(multi->lineCount(), child->lineCount());
}

void BodyCodecTest::sizeOfBase64Body()
{
    Content c;
    c.contentTransferEncoding()->setEncoding(Headers::EncodingBase64);
    c.setBody(QByteArray(300, 'x'));
    // The node is asked for its size before anything is encoded, so the expected value is the
    // codec's upper bound for 300 bytes.
    const int expected = Tamber::Codec::codecForName("base64")->maxEncodedSizeFor(300);
    QCOMPARE(c.size(), expected);
    // Guards the comparison above, which would also pass if both sides gave the unencoded size.
    QVERIFY(c.size() != 300);

    Content plain;
    plain.setBody("12345");
    QCOMPARE(plain.size(), 5);

    // Read from a message, the body is stored as it travels: its size is
    // the size on the wire already.
    auto read = parsedContent("Content-Type: application/octet-stream\n"
                              "Content-Transfer-Encoding: base64\n\neHh4eHh4\n");
    // The eight characters decode to six bytes; applying the encoder's growth to them again would
    // give too large a size.
    QCOMPARE(read->size(), read->body().size());
}

void BodyCodecTest::storageSize()
{
    const QByteArray head = "Content-Type: multipart/mixed; boundary=b\n";
    auto c = parsedContent(head + "\npre\n--b\nA: 1\n\nxy\n--b--\n");
    Content *child = c->contents().at(0);
    // "A: 1" with its line feed is 5 bytes and "xy" is 2, so 7. The empty line between them and
    // the line feed before the delimiter are not counted.
    QCOMPARE(child->storageSize(), int(qstrlen("A: 1\n") + 2));
    // The multipart adds its own head to the child's size, 42 + 7 = 49; the preamble and the
    // delimiter lines do not count.
    QCOMPARE(c->storageSize(), head.size() + child->storageSize());
}

// Runs the tests with a core application object, so no display is needed. The moc output is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(BodyCodecTest)
#include "tst_bodycodec.moc"
