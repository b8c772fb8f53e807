// Content-Type, Content-Disposition and Content-Transfer-Encoding.
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/defect.h>
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include "foundation/defectsink_p.h"
#include "headers/messagecapture.h"

#include <algorithm>

using namespace Ostrel;
using namespace Ostrel::Headers;

// Checks how Content-Type, Content-Disposition and Content-Transfer-Encoding values are read,
// queried and written, with most weight on parameters: quoting, RFC 2231 charsets and
// continuations, control characters and broken input. Values enter through parse(),
// from7BitString() or setters, leave through as7BitString(), and are often read into a second
// header that must return the same text. Two tests also look at the defects that reading reports.
// The Outlook switch is shared by all headers, so cleanup() turns it off after each test. The
// metatype declarations let the enums travel through data columns.
Q_DECLARE_METATYPE(Ostrel::Headers::contentEncoding)
Q_DECLARE_METATYPE(Ostrel::Headers::contentCategory)
Q_DECLARE_METATYPE(Ostrel::Headers::contentDisposition)

namespace {

// The header written, folded and read back as a header block would do it.
template <typename Header>
void readBackFolded(const Header &written, Header &back)
{
    // The name is put in front before folding because its length counts toward the first line. The
    // same length plus 2, for the colon and the space, is cut off after unfolding, since
    // from7BitString() takes the value alone. For Content-Disposition that is 19 + 2 = 21 bytes.
    const QByteArray line = written.as7BitString(false);
    back.from7BitString(unfoldHeader(foldHeader(QByteArray(written.type()) + ": " + line).mid(int(qstrlen(written.type())) + 2)));
}

// Builds a name of exactly 300 characters. The piece has 9, so the loop stops after 33 rounds at
// 297, the cut leaves 296, and ".pdf" adds 4. The piece has no surrogate pairs, so the cut cannot
// split a character. Each of the 296 takes three UTF-8 bytes, or nine characters once
// percent-encoded.
QString longJapaneseName()
{
    const QString piece = QString::fromUtf8("日本語のファイル名");
    QString name;
    while (name.size() < 296) {
        name += piece;
    }
    name.truncate(296);
    return name + QStringLiteral(".pdf");
}

// Counts bytes between line feeds, so the white space that opens a folded line counts too, as
// would a CR before the line feed. Empty text gives 0.
int longestLine(const QByteArray &text)
{
    int longest = 0;
    for (const QByteArray &line : text.split('\n')) {
        longest = qMax(longest, line.size());
    }
    return longest;
}

} // namespace

// QtTest runs the private slots as tests, apart from those it knows by name: cleanup() and the
// _data slots. Each test makes its own headers, so none needs another to run first.
class ContentHeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void contentTypeParse_data();
    void contentTypeParse();
    void brokenParameterIsADefect_data();
    void brokenParameterIsADefect();
    void contentTypeRejects_data();
    void contentTypeRejects();
    void parametersInNameOrder();
    void nonAsciiParameter();
    void extendedValueCharset_data();
    void extendedValueCharset();
    void outlookParameter();
    void newContentType();
    void mediaTypeTests_data();
    void mediaTypeTests();
    void partialParameters();
    void setMimeTypeSetsCategory();
    void transferEncoding_data();
    void transferEncoding();
    void setEncoding_data();
    void setEncoding();
    void disposition_data();
    void disposition();
    void dispositionNoneWritesNothing();

    void controlCharactersInValues_data();
    void controlCharactersInValues();
    void longValuesBecomeContinuations_data();
    void longValuesBecomeContinuations();
    void longJapaneseFilename();
    void loneSurrogatesInValues_data();
    void loneSurrogatesInValues();
    void shortValuesStayInOnePiece();
    void listsReadAlikeKeptOrDecoded_data();
    void listsReadAlikeKeptOrDecoded();
};

// QtTest calls this after each test and each data row, also when a failed check has returned
// early. If outlookParameter() reset the switch itself at its end, a failure there would leave it
// on for the tests that follow.
void ContentHeadersTest::cleanup()
{
    setUseOutlookAttachmentEncoding(false);
}

void ContentHeadersTest::contentTypeParse_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("mimeType");
    QTest::addColumn<contentCategory>("category");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("text with a charset") << QByteArray("text/plain; charset=us-ascii") << QByteArray("text/plain")
                                         << CategorySingle << QByteArray("Content-Type: text/plain; charset=\"us-ascii\"");
    // Type and subtype are lower-cased on reading, while the boundary is written in quotes
    // although it came without them.
    QTest::newRow("multipart in mixed case") << QByteArray("Multipart/Mixed; boundary=abc") << QByteArray("multipart/mixed")
                                             << CategoryContainer
                                             << QByteArray("Content-Type: multipart/mixed; boundary=\"abc\"");
    // Comments and white space around the slash belong to neither word and are not written back.
    QTest::newRow("white space and comments around the slash") << QByteArray(" text (t) / html (h)")
                                                               << QByteArray("text/html") << CategorySingle
                                                               << QByteArray("Content-Type: text/html");
    QTest::newRow("a semicolon followed by nothing") << QByteArray("image/png;") << QByteArray("image/png")
                                                     << CategorySingle << QByteArray("Content-Type: image/png");
    // A broken parameter is dropped alone; the others stay.
    QTest::newRow("a parameter without a name")
        << QByteArray("text/plain; =x; charset=utf-8") << QByteArray("text/plain") << CategorySingle
        << QByteArray("Content-Type: text/plain; charset=\"utf-8\"");
    QTest::newRow("a parameter without a value")
        << QByteArray("text/plain; format; charset=utf-8") << QByteArray("text/plain") << CategorySingle
        << QByteArray("Content-Type: text/plain; charset=\"utf-8\"");
    QTest::newRow("a quoted parameter without a name")
        << QByteArray("text/plain; \"a\"=b; charset=utf-8") << QByteArray("text/plain") << CategorySingle
        << QByteArray("Content-Type: text/plain; charset=\"utf-8\"");
    // The charset before the junk is kept. Stray text straight after the subtype, with no
    // semicolon, makes the parse fail instead, as contentTypeRejects() shows.
    QTest::newRow("junk after the last parameter")
        << QByteArray("text/plain; charset=utf-8 (c) ??") << QByteArray("text/plain") << CategorySingle
        << QByteArray("Content-Type: text/plain; charset=\"utf-8\"");
    // An equals sign is not allowed in an unquoted value by RFC 2045, yet the value is taken whole
    // up to the semicolon. Cutting it at the sign would give a boundary that matches no part of
    // the body. It is written back in quotes.
    QTest::newRow("an unquoted boundary with equals signs")
        << QByteArray("multipart/mixed; boundary=----=_Part_1=; charset=x") << QByteArray("multipart/mixed")
        << CategoryContainer << QByteArray("Content-Type: multipart/mixed; boundary=\"----=_Part_1=\"; charset=\"x\"");
    // The first equals sign ends the name and the second opens the value, which gives "=_b".
    QTest::newRow("an unquoted boundary that starts with an equals sign")
        << QByteArray("multipart/mixed; boundary==_b") << QByteArray("multipart/mixed") << CategoryContainer
        << QByteArray("Content-Type: multipart/mixed; boundary=\"=_b\"");
}

void ContentHeadersTest::contentTypeParse()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, mimeType);
    QFETCH(contentCategory, category);
    QFETCH(QByteArray, written);
    ContentType h;
    const char *cursor = raw.constData();
    // The parse has to succeed in the rows with a broken parameter too: such a parameter costs
    // itself, not the whole header.
    QVERIFY(h.parse(cursor, raw.constData() + raw.size()));
    QCOMPARE(h.mimeType(), mimeType);
    QCOMPARE(h.category(), category);
    QCOMPARE(h.as7BitString(true), written);
}

void ContentHeadersTest::brokenParameterIsADefect_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("charset");
    QTest::newRow("no name") << QByteArray("text/plain; =x; charset=utf-8") << QStringLiteral("utf-8");
    QTest::newRow("no value") << QByteArray("text/plain; format; charset=utf-8") << QStringLiteral("utf-8");
    // The value is rescued whole and still reported, so a defect does not mean that the parameter
    // was dropped.
    QTest::newRow("unquoted equals sign") << QByteArray("text/plain; charset=a=b") << QStringLiteral("a=b");
}

void ContentHeadersTest::brokenParameterIsADefect()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QString, charset);
    Content message;
    // The empty line ends the headers. The field goes through a whole message here because the
    // defects are read from the message and not from the header.
    message.setContent("MIME-Version: 1.0\nContent-Type: " + contentType + "\n\nbody\n");
    message.parse();
    QCOMPARE(message.contentType()->parameter(QStringLiteral("charset")), charset);
    const QVector<Defect> defects = message.defects();
    // One matching defect is enough. Kind and header name are both compared, so a defect from
    // another header does not count.
    QVERIFY(std::any_of(defects.cbegin(), defects.cend(), [](const Defect &defect) {
        return defect.kind() == Defect::InvalidHeaderValue && defect.header() == "Content-Type";
    }));
}

void ContentHeadersTest::contentTypeRejects_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("a type without a subtype") << QByteArray("text");
    QTest::newRow("a type followed by a slash and nothing") << QByteArray("text/");
    QTest::newRow("something other than a semicolon after the subtype") << QByteArray("text/plain charset=x");
    QTest::newRow("an empty value") << QByteArray("   ");
}

void ContentHeadersTest::contentTypeRejects()
{
    QFETCH(QByteArray, raw);
    ContentType h;
    const char *cursor = raw.constData();
    QVERIFY(!h.parse(cursor, raw.constData() + raw.size()));
}

void ContentHeadersTest::parametersInNameOrder()
{
    ContentType h;
    h.setMimeType("text/plain");
    // The name is set before the charset but written after it: the output follows the order of
    // parameter names, not the order of the calls.
    h.setName(QStringLiteral("a.txt"), "utf-8");
    h.setCharset("utf-8");
    QCOMPARE(h.as7BitString(false), QByteArray("text/plain; charset=\"utf-8\"; name=\"a.txt\""));
    // Names are compared without regard to case, so this replaces the name set above and adds no
    // second one. The output has the names in lower case.
    h.setParameter(QStringLiteral("NAME"), QStringLiteral("b.txt"));
    h.setParameter(QStringLiteral("Format"), QStringLiteral("flowed"));
    QCOMPARE(h.as7BitString(false), QByteArray("text/plain; charset=\"utf-8\"; format=\"flowed\"; name=\"b.txt\""));
    QVERIFY(h.hasParameter(QStringLiteral("FORMAT")));
    QCOMPARE(h.parameter(QStringLiteral("Name")), QStringLiteral("b.txt"));
    // A parameter with a null value is still present. Only hasParameter() tells it from one that
    // was never set, as parameter() is empty for this one too.
    h.setParameter(QStringLiteral("empty"), QString());
    QVERIFY(h.hasParameter(QStringLiteral("empty")));
    QVERIFY(h.parameter(QStringLiteral("empty")).isEmpty());
}

void ContentHeadersTest::nonAsciiParameter()
{
    ContentType h;
    h.from7BitString(QByteArray("text/plain"));
    h.setParameter(QStringLiteral("name"), QString::fromUtf8("Grüße.txt"));
    // A header filled from raw text writes Latin-1 here, so ü and ß take one byte each, FC and DF.
    // The star after the name marks the extended form, in which the period is escaped as well.
    QCOMPARE(h.as7BitString(false), QByteArray("text/plain; name*=ISO-8859-1''Gr%FC%DFe%2Etxt"));
    ContentType back;
    back.from7BitString(h.as7BitString(false));
    QCOMPARE(back.name(), QString::fromUtf8("Grüße.txt"));
}

void ContentHeadersTest::extendedValueCharset_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("filename");
    // Holds only the start of the expected text; the rest of the value is covered by reading it
    // back.
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("a new header writes UTF-8") << QByteArray() << QString::fromUtf8("Grüße.txt")
                                               << QByteArray("attachment; filename*=UTF-8''Gr%C3%BC");
    QTest::newRow("Latin-1 text in a Latin-1 header stays Latin-1") << QByteArray("attachment")
                                                                    << QString::fromUtf8("Grüße.txt")
                                                                    << QByteArray("attachment; filename*=ISO-8859-1''Gr%FC");
    // These characters have no place in Latin-1, so the header's own charset gives way to UTF-8
    // and nothing is lost. The first one becomes E6 97 A5.
    QTest::newRow("Japanese text in a Latin-1 header goes UTF-8") << QByteArray("attachment")
                                                                  << QString::fromUtf8("日本.txt")
                                                                  << QByteArray("attachment; filename*=UTF-8''%E6%97%A5");
    // Each RFC 2231 section is converted on its own; UTF-7 would cut its
    // shifted runs apart.
    QTest::newRow("a UTF-7 header writes UTF-8") << QByteArray("attachment; filename*=UTF-7''a+AOk-")
                                                 << QString::fromUtf8("Grüße.txt")
                                                 << QByteArray("attachment; filename*=UTF-8''Gr%C3%BC");
    // The text is plain ASCII apart from its NUL, yet it is labelled UTF-8 and not us-ascii as in
    // the next row: the UTF-7 header decides.
    QTest::newRow("a UTF-7 header, a NUL byte") << QByteArray("attachment; filename*=UTF-7''a+AOk-")
                                                << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                                                << QByteArray("attachment; filename*=UTF-8''a%00b");
    // A tab forces the extended form even though no character is outside ASCII.
    QTest::newRow("ASCII with a control character is us-ascii") << QByteArray("attachment")
                                                                << QStringLiteral("a\tb")
                                                                << QByteArray("attachment; filename*=us-ascii''a%09b");
}

void ContentHeadersTest::extendedValueCharset()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, filename);
    QFETCH(QByteArray, prefix);
    ContentDisposition h;
    // How the header is filled matters for the charset. One built with setters starts out with
    // UTF-8, while a parsed value without a charset of its own gives Latin-1.
    if (raw.isEmpty()) {
        h.setDisposition(DispositionAttachment);
    } else {
        h.from7BitString(raw);
    }
    h.setFilename(filename);
    const QByteArray out = h.as7BitString(false);
    QVERIFY2(out.startsWith(prefix), out.constData());
    ContentDisposition back;
    back.from7BitString(out);
    QCOMPARE(back.filename(), filename);
}

void ContentHeadersTest::outlookParameter()
{
    MessageCapture capture;
    // The switch applies at writing time to any header, so it has to be on before as7BitString()
    // is called.
    setUseOutlookAttachmentEncoding(true);
    ContentType h;
    h.setMimeType("application/pdf");
    h.setName(QString::fromUtf8("Grüße.pdf"), "utf-8");
    const QByteArray out = h.as7BitString(false);
    // With the switch on the name becomes an encoded-word inside quotes, under plain name= instead
    // of name*=. Only both ends are compared, which leaves the form of the encoded text between
    // them open.
    QVERIFY2(out.startsWith("application/pdf; name=\"=?utf-8?"), out.constData());
    QVERIFY(out.endsWith("?=\""));
    QVERIFY(capture.contains(QStringLiteral("debug"), QStringLiteral("doing:")));

    // Control characters go percent-encoded also with the switch on.
    h.setName(QString::fromUtf8("Grüße\r\n.pdf"), "utf-8");
    // The line break appears as %0D%0A, and the charset is spelled as it was given to setName().
    QVERIFY(h.as7BitString(false).startsWith("application/pdf; name*=utf-8''Gr%C3%BC%C3%9Fe%0D%0A"));
}

void ContentHeadersTest::newContentType()
{
    ContentType h;
    QVERIFY(h.isEmpty());
    // Without a value the header answers as text/plain, the default of RFC 2045, so callers can
    // ask about the type without first checking isEmpty(). HTML is not assumed.
    QVERIFY(h.isText());
    QVERIFY(h.isPlainText());
    QVERIFY(!h.isHTMLText());
    QCOMPARE(h.charset(), QByteArray("ISO-8859-1"));
    QCOMPARE(h.category(), CategorySingle);
    QVERIFY(h.as7BitString(true).isEmpty());
    // A parameter alone does not fill the header; it stays empty until it has a MIME type.
    h.setParameter(QStringLiteral("charset"), QStringLiteral("utf-8"));
    QVERIFY(h.isEmpty());
}

void ContentHeadersTest::mediaTypeTests_data()
{
    QTest::addColumn<QByteArray>("mimeType");
    QTest::addColumn<bool>("isTextMedia");
    QTest::addColumn<bool>("isPlainSub");
    // The words are compared whole, so "texts" does not pass for "text". The subtype is judged
    // apart from the media type, hence true in the last column.
    QTest::newRow("texts/plain is no text") << QByteArray("texts/plain") << false << true;
    QTest::newRow("TEXT/plain is text") << QByteArray("TEXT/plain") << true << true;
    // Without a slash the whole word is the media type and no subtype matches. The text/plain
    // default of a new header does not fill the gap.
    QTest::newRow("a bare text is text") << QByteArray("text") << true << false;
    QTest::newRow("text/plainer is no plain") << QByteArray("text/plainer") << true << false;
    QTest::newRow("text/PLAIN is plain") << QByteArray("text/PLAIN") << true << true;
}

void ContentHeadersTest::mediaTypeTests()
{
    QFETCH(QByteArray, mimeType);
    QFETCH(bool, isTextMedia);
    QFETCH(bool, isPlainSub);
    ContentType h;
    h.setMimeType(mimeType);
    QCOMPARE(h.isMediatype("text"), isTextMedia);
    QCOMPARE(h.isSubtype("plain"), isPlainSub);
}

void ContentHeadersTest::partialParameters()
{
    ContentType h;
    h.setMimeType("message/partial");
    QVERIFY(h.isPartial());
    // Absent parameters give -1. That differs from the 0 further down, where the number is present
    // but cannot be read as one.
    QCOMPARE(h.partialNumber(), -1);
    QCOMPARE(h.partialCount(), -1);
    // The total comes first and the number of this part second: 5 and 2 mean part 2 of 5. Swapped
    // arguments would compile without complaint.
    h.setPartialParams(5, 2);
    QCOMPARE(h.partialNumber(), 2);
    QCOMPARE(h.partialCount(), 5);
    // The part number is held in the ordinary parameter "number", so setParameter() changes what
    // partialNumber() returns.
    h.setParameter(QStringLiteral("number"), QStringLiteral("x"));
    QCOMPARE(h.partialNumber(), 0);
}

void ContentHeadersTest::setMimeTypeSetsCategory()
{
    ContentType h;
    h.setMimeType("multipart/alternative");
    QCOMPARE(h.category(), CategoryContainer);
    QVERIFY(h.isMultipart());
    QCOMPARE(h.mediaType(), QByteArray("multipart"));
    QCOMPARE(h.subType(), QByteArray("alternative"));
    // A category set by hand lasts until the next setMimeType(), which derives it anew: image/png
    // brings back CategorySingle. Call setCategory() after the type is set, or it is lost.
    h.setCategory(CategoryAlternativePart);
    QCOMPARE(h.category(), CategoryAlternativePart);
    h.setMimeType("image/png");
    QCOMPARE(h.category(), CategorySingle);
    QVERIFY(h.isImage());
    h.clear();
    QVERIFY(h.isEmpty());
    QVERIFY(h.mediaType().isEmpty());
}

void ContentHeadersTest::transferEncoding_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<contentEncoding>("encoding");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("Base64") << QByteArray("Base64") << EncodingBase64 << false;
    QTest::newRow("QUOTED-PRINTABLE") << QByteArray("QUOTED-PRINTABLE") << EncodingQuotedPrintable << false;
    QTest::newRow("x-uuencode") << QByteArray("x-uuencode") << EncodingUUEncode << false;
    // The name without its x- prefix is not recognised. An unknown name is read as 7bit and counts
    // as decoded, so the body is taken as it stands.
    QTest::newRow("uuencode is unknown") << QByteArray("uuencode") << Encoding7Bit << true;
    QTest::newRow("an unknown word") << QByteArray("x-gzip64") << Encoding7Bit << true;
    QTest::newRow("8bit") << QByteArray("8bit") << Encoding8Bit << true;
    // Binary starts out as not decoded, unlike 7bit and 8bit, although it too has no encoding to
    // undo.
    QTest::newRow("binary") << QByteArray("binary") << EncodingBinary << false;
}

void ContentHeadersTest::transferEncoding()
{
    QFETCH(QByteArray, raw);
    QFETCH(contentEncoding, encoding);
    QFETCH(bool, decoded);
    ContentTransferEncoding h;
    h.from7BitString(raw);
    QCOMPARE(h.encoding(), encoding);
    QCOMPARE(h.isDecoded(), decoded);
    // The word that was read is written back, whatever encoding it was taken for: x-gzip64 counts
    // as 7bit but stays x-gzip64 in the output.
    QCOMPARE(h.as7BitString(false), raw);
    h.clear();
    QVERIFY(h.isEmpty());
    QCOMPARE(h.encoding(), Encoding7Bit);
    QVERIFY(h.isDecoded());
}

void ContentHeadersTest::setEncoding_data()
{
    QTest::addColumn<contentEncoding>("encoding");
    QTest::addColumn<QByteArray>("written");
    // True for quoted-printable and base64 only, the two for which a decoded body still has to be
    // encoded before it is written.
    QTest::addColumn<bool>("needToEncode");
    QTest::newRow("7bit") << Encoding7Bit << QByteArray("7Bit") << false;
    QTest::newRow("8bit") << Encoding8Bit << QByteArray("8Bit") << false;
    QTest::newRow("quoted-printable") << EncodingQuotedPrintable << QByteArray("quoted-printable") << true;
    QTest::newRow("base64") << EncodingBase64 << QByteArray("base64") << true;
    QTest::newRow("uuencode needs no encoding step") << EncodingUUEncode << QByteArray("x-uuencode") << false;
    QTest::newRow("binary") << EncodingBinary << QByteArray("binary") << false;
}

void ContentHeadersTest::setEncoding()
{
    QFETCH(contentEncoding, encoding);
    QFETCH(QByteArray, written);
    QFETCH(bool, needToEncode);
    ContentTransferEncoding h;
    h.setEncoding(encoding);
    QCOMPARE(h.as7BitString(true), QByteArray("Content-Transfer-Encoding: ") + written);
    QCOMPARE(h.needToEncode(), needToEncode);
    // needToEncode() depends on the state of the body as well as on the encoding. Once the body is
    // marked as not decoded it holds encoded text, and encoding it again would spoil it.
    h.setDecoded(false);
    QVERIFY(!h.needToEncode());
    // A value outside the enum is ignored and the encoding set before it stays in force.
    h.setEncoding(static_cast<contentEncoding>(42));
    QCOMPARE(h.as7BitString(false), written);
}

void ContentHeadersTest::disposition_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<contentDisposition>("disposition");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("ATTACHMENT with a quoted filename") << QByteArray("ATTACHMENT; filename=\"a.txt\"") << true
                                                       << DispositionAttachment << QStringLiteral("a.txt")
                                                       << QByteArray("attachment; filename=\"a.txt\"");
    QTest::newRow("inline alone") << QByteArray("inline") << true << DispositionInline << QString()
                                  << QByteArray("inline");
    // An unknown type fails the parse and leaves the header empty, so it writes nothing.
    QTest::newRow("form-data is unknown") << QByteArray("form-data; name=x") << false << DispositionNone << QString()
                                          << QByteArray();
    // The parse fails, but the type was already read and stays. A false result therefore does not
    // mean that the header is unchanged.
    QTest::newRow("garbage after the type") << QByteArray("inline garbage") << false << DispositionInline << QString()
                                            << QByteArray("inline");
}

void ContentHeadersTest::disposition()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, parsed);
    QFETCH(contentDisposition, disposition);
    QFETCH(QString, filename);
    QFETCH(QByteArray, written);
    ContentDisposition h;
    const char *cursor = raw.constData();
    QCOMPARE(h.parse(cursor, raw.constData() + raw.size()), parsed);
    QCOMPARE(h.disposition(), disposition);
    QCOMPARE(h.filename(), filename);
    QCOMPARE(h.as7BitString(false), written);
    // Emptiness follows the disposition alone; a filename does not count.
    QCOMPARE(h.isEmpty(), disposition == DispositionNone);
}

void ContentHeadersTest::dispositionNoneWritesNothing()
{
    ContentDisposition h;
    // The filename is kept while there is no disposition to write it with, and shows up once one
    // is set. The two setters may thus be called in either order.
    h.setFilename(QStringLiteral("a.txt"));
    QVERIFY(h.isEmpty());
    QVERIFY(h.as7BitString(true).isEmpty());
    h.setDisposition(DispositionAttachment);
    QCOMPARE(h.as7BitString(true), QByteArray("Content-Disposition: attachment; filename=\"a.txt\""));
    // A value outside the enum writes nothing at all. ContentTransferEncoding::setEncoding()
    // differs here, as it keeps the former value.
    h.setDisposition(static_cast<contentDisposition>(7));
    QVERIFY(h.as7BitString(true).isEmpty());
}

void ContentHeadersTest::controlCharactersInValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("CR LF and a forged header") << QStringLiteral("a.txt\r\nX-Injected: yes");
    QTest::newRow("a bare LF") << QStringLiteral("line\nbreak.txt");
    QTest::newRow("a TAB and DEL") << QStringLiteral("tab\there\x7f.txt");
    // The length is given because fromLatin1() would otherwise stop at the NUL and yield only
    // "nul". The 12 counts the NUL and the eight characters after it.
    QTest::newRow("a NUL byte") << QString::fromLatin1("nul\0byte.txt", 12);
    QTest::newRow("non-ASCII text with CR LF") << QString::fromUtf8("Grüße\r\n.txt");
    // Sixty times three characters make 180, so the line breaks also have to survive being spread
    // over several continuation sections.
    QTest::newRow("a long value with line breaks") << QStringLiteral("x\r\n").repeated(60);
}

void ContentHeadersTest::controlCharactersInValues()
{
    QFETCH(QString, value);
    ContentDisposition h;
    h.setDisposition(DispositionAttachment);
    h.setFilename(value);
    const QByteArray out = h.as7BitString(true);
    for (const char c : out) {
        // Where char is signed, bytes above 0x7F would be negative; the cast gives them their real
        // value for the range test. Only printable ASCII from 0x20 to 0x7E may pass, which rules
        // out CR, LF, TAB and DEL.
        const auto u = static_cast<unsigned char>(c);
        // The failure message is percent-encoded so that a stray control character can be seen in
        // the test log. The characters listed are left as they are to keep it readable.
        QVERIFY2(u >= 0x20 && u < 0x7F, out.toPercentEncoding(" =;:*'\"").constData());
    }
    ContentDisposition back;
    back.from7BitString(h.as7BitString(false));
    // Escaping alone would not be enough: the same characters have to come back, so nothing may be
    // dropped or replaced on the way out.
    QCOMPARE(back.filename(), value);
    QCOMPARE(back.disposition(), DispositionAttachment);
}

void ContentHeadersTest::longValuesBecomeContinuations_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a long ASCII name") << QStringLiteral("report-").repeated(30) + QStringLiteral(".txt");
    // Each quote and backslash needs a backslash before it, so six characters grow to eight in
    // writing. A section cut between a backslash and the character it escapes would change the
    // value.
    QTest::newRow("a long ASCII name with quotes and backslashes")
        << QStringLiteral("a\"b\\c ").repeated(40);
    QTest::newRow("a long Latin-1 name") << QString::fromUtf8("Grüße aus Köln ").repeated(12);
    QTest::newRow("a long non-ASCII path with backslashes")
        << QString::fromUtf8("C:\\Users\\Jörg\\Documents\\") + QStringLiteral("report-").repeated(10);
    // Each of these is two UTF-16 units and four UTF-8 bytes, twelve characters once
    // percent-encoded. A cut between the two units would leave halves that no charset can encode.
    QTest::newRow("characters outside the BMP") << QString::fromUtf8("😀").repeated(40);
    // One line feed at the very end is enough to put the whole name of 201 characters into the
    // extended form.
    QTest::newRow("ASCII with a control character") << QStringLiteral("a").repeated(200) + QStringLiteral("\n");
}

void ContentHeadersTest::longValuesBecomeContinuations()
{
    QFETCH(QString, value);
    ContentDisposition h;
    h.setDisposition(DispositionAttachment);
    h.setFilename(value);
    const QByteArray line = h.as7BitString(true);
    // The text stops before the equals sign so that it matches a quoted section, filename*0=, as
    // well as a percent-encoded one, filename*0*=.
    QVERIFY2(line.contains("filename*0"), line.constData());
    QVERIFY(line.contains("; filename*1"));
    const QByteArray folded = foldHeader(line);
    // A long value without white space gives folding no place to break. The sections supply such
    // places, which is what keeps each line within the 78 characters RFC 5322 recommends.
    QVERIFY2(longestLine(folded) <= 78, folded.constData());

    ContentDisposition back;
    readBackFolded(h, back);
    QCOMPARE(back.filename(), value);
}

void ContentHeadersTest::loneSurrogatesInValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");
    const QChar replacement(QChar::ReplacementCharacter);
    // 0xD83D is the first half of a surrogate pair, and the text ends before the second half.
    // UTF-8 cannot hold it, so U+FFFD is expected in its place.
    QTest::newRow("a short name ending in a high surrogate")
        << QStringLiteral("caf\u00e9") + QChar(0xd83d) << QStringLiteral("caf\u00e9") + replacement;
    QString broken;
    QString repaired;
    // 0xB068 is a complete character and 0xDE78 a second half without a first, so every other unit
    // has to be replaced. Each takes three bytes, nine characters percent-encoded, and the 80
    // units come to about 720 characters, enough for many section ends.
    for (int i = 0; i < 40; ++i) {
        broken += QChar(0xb068);
        broken += QChar(0xde78);
        repaired += QChar(0xb068);
        repaired += replacement;
    }
    QTest::newRow("continuations with lone low surrogates") << broken << repaired;
}

// Text that no charset can hold whole: each lone surrogate comes back as
// U+FFFD, none is dropped at the end of a section.
void ContentHeadersTest::loneSurrogatesInValues()
{
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    ContentDisposition h;
    h.setDisposition(DispositionAttachment);
    h.setFilename(value);
    ContentDisposition back;
    back.from7BitString(h.as7BitString(false));
    QCOMPARE(back.filename(), readBack);
}

void ContentHeadersTest::longJapaneseFilename()
{
    const QString name = longJapaneseName();
    // Guards the helper: the checks below are meant for a name of this length.
    QCOMPARE(name.size(), 300);
    ContentDisposition h;
    h.setDisposition(DispositionAttachment);
    h.setFilename(name);
    const QByteArray written = h.as7BitString(false);
    // The second star marks the section as percent-encoded. The charset stands in the first
    // section and holds for all that follow.
    QVERIFY(written.startsWith("attachment; filename*0*=UTF-8''%E6%97%A5"));

    ContentDisposition back;
    back.from7BitString(written);
    QCOMPARE(back.filename(), name);

    // The written value was read back directly above; here it also has to survive folding and
    // unfolding, with no white space left inside the name.
    const QByteArray folded = foldHeader(h.as7BitString(true));
    QVERIFY2(longestLine(folded) <= 78, folded.constData());
    ContentDisposition backFromFolded;
    readBackFolded(h, backFromFolded);
    QCOMPARE(backFromFolded.filename(), name);

    // The name of a Content-Type takes another setter, with the charset given by the caller, and
    // has to withstand the same length.
    ContentType type;
    type.setMimeType("application/pdf");
    type.setName(name, "utf-8");
    ContentType typeBack;
    readBackFolded(type, typeBack);
    QCOMPARE(typeBack.name(), name);
    QCOMPARE(typeBack.mimeType(), QByteArray("application/pdf"));
}

void ContentHeadersTest::shortValuesStayInOnePiece()
{
    ContentDisposition h;
    h.setDisposition(DispositionAttachment);
    const QString exactly = QStringLiteral("n").repeated(76); // 78 bytes with its quotes
    h.setFilename(exactly);
    QCOMPARE(h.as7BitString(false), QByteArray("attachment; filename=\"") + exactly.toLatin1() + '"');
    // One more character makes 77, or 79 bytes with the quotes, and the value is split. The name
    // of the first section has no second star, since plain ASCII stays quoted and is not
    // percent-encoded.
    h.setFilename(exactly + QStringLiteral("n"));
    QVERIFY(h.as7BitString(false).contains("filename*0=\""));
}

void ContentHeadersTest::listsReadAlikeKeptOrDecoded_data()
{
    QTest::addColumn<QByteArray>("list");

    // Kept as the bytes read, looked up without decoding.
    QTest::newRow("a token") << QByteArray("charset=us-ascii");
    QTest::newRow("a quoted string with spaces") << QByteArray("name=\"my file.txt\"; charset=UTF-8");
    QTest::newRow("names in any case, a slash in a token") << QByteArray("Boundary=a/b ;  FORMAT=flowed");
    QTest::newRow("an empty quoted string") << QByteArray("name=\"\"");
    // Decoded: each thing a plain list does not hold.
    QTest::newRow("RFC 2231 continuations") << QByteArray("name*0=a; name*1=b");
    QTest::newRow("an RFC 2231 charset") << QByteArray("name*=utf-8''%C3%A9");
    QTest::newRow("an encoded-word in quotes") << QByteArray("name=\"=?utf-8?q?caf=C3=A9?=\"");
    QTest::newRow("an escape in quotes") << QByteArray("name=\"a\\\"b\"");
    // The row does not say which of the two values wins, only that the header picks the same one
    // as the full reading.
    QTest::newRow("a name twice") << QByteArray("name=a; name=b");
    QTest::newRow("an unquoted equals sign") << QByteArray("boundary=----=_Part_1");
    QTest::newRow("a comment") << QByteArray("charset=us-ascii (plain)");
    QTest::newRow("8-bit bytes") << QByteArray("name=caf\xc3\xa9.txt");
    QTest::newRow("an unquoted value with spaces") << QByteArray("filename=This is a test.txt");
}

void ContentHeadersTest::listsReadAlikeKeptOrDecoded()
{
    // A list read into a header gives the values, the written form and the
    // defects that the full reading of the list gives.
    QFETCH(QByteArray, list);
    // parseParameterList() called directly gives the reference for values and defects, so the rows
    // need no expected columns of their own.
    QMap<QString, QString> expected;
    QVector<Defect> expectedDefects;
    {
        // The sink gathers what is reported during its lifetime. The braces end it before the next
        // one is made, so each vector holds the defects of one reading only.
        DefectSink sink(expectedDefects);
        const char *cursor = list.constData();
        HeaderParsing::parseParameterList(cursor, list.constData() + list.size(), expected);
    }
    ContentType type;
    QVector<Defect> defects;
    {
        DefectSink sink(defects);
        type.from7BitString("text/plain; " + list);
    }
    QCOMPARE(defects.size(), expectedDefects.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The key is looked up in upper case, which checks that a list kept as raw bytes is also
        // searched without regard to case.
        QVERIFY2(type.hasParameter(it.key().toUpper()), qPrintable(it.key()));
        QCOMPARE(type.parameter(it.key()), it.value());
    }
    QVERIFY(!type.hasParameter(QStringLiteral("absent")));
    ContentType decoded;
    decoded.from7BitString("text/plain; " + list);
    // Changing a parameter makes this header write its list from decoded parameters. With the
    // extra one cut out again, the text must equal that of the untouched header, so a list kept as
    // read may not differ in quoting, case or order.
    decoded.setParameter(QStringLiteral("x-decoded"), QStringLiteral("1"));
    QByteArray written = type.as7BitString(false);
    QCOMPARE(decoded.as7BitString(false).replace("; x-decoded=\"1\"", ""), written);
}

QTEST_GUILESS_MAIN(ContentHeadersTest)

#include "tst_contentheaders.moc"
