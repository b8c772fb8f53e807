// Multipart bodies (RFC 2046 section 5.1), encapsulated messages (RFC 2046
// section 5.2.1) and the nesting limit of the body parse.
#include <QRegularExpression>
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "content/boundarysplitter_p.h"
#include "content/content_p.h"

#include <memory>

using namespace Ostrel;

namespace {

// Builds the tree in the order parse() needs: setContent() hands over the raw bytes, parse() then
// splits them into child contents. The returned pointer owns the root, so tests keep it in a local
// for as long as they use raw pointers taken from contents().
std::unique_ptr<Content> parsedContent(const QByteArray &bytes)
{
    std::unique_ptr<Content> c(new Content);
    c->setContent(bytes);
    c->parse();
    return c;
}

// A message of @p depth levels of message/rfc822 around a text part.
QByteArray nestedMessages(int depth, const QByteArray &innermost)
{
    // The empty line at the end closes the header, so whatever is appended next becomes the body,
    // here the header of the next message. No closing text is needed, unlike in
    // nestedMultiparts().
    const QByteArray level = "Content-Type: message/rfc822\n\n";
    QByteArray out;
    // The text/plain header added after the loop takes 26 bytes, so the 32 spare bytes cover it
    // and the string never grows while it is filled. At a depth of 100000 the levels alone take
    // 3000000 bytes.
    out.reserve(depth * level.size() + innermost.size() + 32);
    for (int i = 0; i < depth; ++i) {
        out += level;
    }
    out += "Content-Type: text/plain\n\n";
    out += innermost;
    return out;
}

// A message of @p depth levels of multipart/mixed, one part each, around a
// text part; every level has its own boundary.
QByteArray nestedMultiparts(int depth, const QByteArray &innermost)
{
    QByteArray out;
    for (int i = 0; i < depth; ++i) {
        // The trailing x keeps one boundary from being the beginning of another: b1 begins b10,
        // but b1x does not begin b10x.
        const QByteArray boundary = 'b' + QByteArray::number(i) + 'x';
        out += "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + '\n';
    }
    out += "Content-Type: text/plain\n\n";
    out += innermost;
    // Closing delimiters go from the innermost level outwards. Each brings its own leading line
    // feed, which belongs to the delimiter, so the line feed that ends the innermost text stays
    // part of that text. For depth 2 the end is "\n--b1x--\n\n--b0x--\n", and neither level gets
    // an epilogue.
    for (int i = depth - 1; i >= 0; --i) {
        out += "\n--b" + QByteArray::number(i) + "x--\n";
    }
    return out;
}

// Counts the steps from the root down to a content without children, so an undivided content gives
// 0. It follows first children only, which measures the whole tree just for chains such as those
// the two builders above make. It loops instead of recursing, so depth costs no stack.
int treeDepth(Content *c)
{
    int depth = 0;
    while (!c->contents().isEmpty()) {
        c = c->contents().first();
        ++depth;
    }
    return depth;
}

} // namespace

// Qt Test finds the tests by their slot names: a slot ending in _data fills a table, and the slot
// of the same name without the suffix runs once for each row. Renaming one of a pair without the
// other breaks the link, and QFETCH then finds no data.
class MultipartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitter_data();
    void splitter();
    void boundaryThatCannotStandOnALine();
    void preambleAndEpilogueRoundTrip();
    void delimiterOnlyAtLineStart();
    void emptyPart();
    void noClosingDelimiter();
    void memberCategories_data();
    void memberCategories();
    void unsplittableBecomesText_data();
    void unsplittableBecomesText();
    void memberWithoutContentType();
    void digestMembers();
    void extendedBoundary();
    void encapsulatedMessage_data();
    void encapsulatedMessage();
    void bodyAsMessageOfOtherTypes();
    void transferEncodedMessage_data();
    void transferEncodedMessage();
    void frozenFlagReachesEveryDepth();
    void writtenLayout();
    void deepNesting_data();
    void deepNesting();
    void nestingWithinTheLimit();
    void memberHeadAndBody_data();
    void memberHeadAndBody();
    void outerDelimiterEndsInnerBodies();
    void innerBoundaryLikeOuter();
};

// The values of a row must follow the order and the exact types of the columns. The boundary is
// "b" for all rows. Where found is false, splitter() compares an empty preamble, so text before a
// missing delimiter is not expected here.
void MultipartTest::splitter_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("preamble");
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::addColumn<QByteArray>("epilogue");
    QTest::addColumn<bool>("found");

    QTest::newRow("first delimiter at the very start")
        << QByteArray("--b\nA\n--b--\n") << QByteArray() << QList<QByteArray>{"A"} << QByteArray() << true;
    // The line feed in front of a delimiter belongs to the delimiter. The preamble therefore ends
    // at offset 3, after "pre", while the epilogue starts after the closing line and keeps its own
    // last line feed.
    QTest::newRow("preamble without the line feed before the delimiter")
        << QByteArray("pre\n--b\nA\n--b--\npost\n") << QByteArray("pre") << QList<QByteArray>{"A"}
        << QByteArray("post\n") << true;
    QTest::newRow("text after the boundary on a delimiter line is ignored")
        << QByteArray("--b  trailing\nA\n--b garbage\nB\n--b-- end\nepi")
        << QByteArray() << QList<QByteArray>{"A", "B"} << QByteArray("epi") << true;
    QTest::newRow("a delimiter inside a line does not count")
        << QByteArray("--b\nA x--b\n--b--\n") << QByteArray() << QList<QByteArray>{"A x--b"} << QByteArray() << true;
    QTest::newRow("two delimiter lines in a row give an empty part")
        << QByteArray("--b\n--b\nB\n--b--\n") << QByteArray() << QList<QByteArray>{"", "B"} << QByteArray() << true;
    QTest::newRow("no closing delimiter: the last part runs to the end")
        << QByteArray("--b\nA\n--b\nB\nmore") << QByteArray() << QList<QByteArray>{"A", "B\nmore"} << QByteArray() << true;
    QTest::newRow("closing delimiter first: no parts")
        << QByteArray("--b--\n") << QByteArray() << QList<QByteArray>{} << QByteArray() << false;
    QTest::newRow("no delimiter at a line start")
        << QByteArray("text --b\nmore\n") << QByteArray() << QList<QByteArray>{} << QByteArray() << false;
    // A part starts after the line feed of its delimiter line. Without one there is no place for a
    // part to start, so even an opening delimiter yields no split.
    QTest::newRow("delimiter line without a line feed ends the split")
        << QByteArray("--b") << QByteArray() << QList<QByteArray>{} << QByteArray() << false;
    QTest::newRow("closing delimiter without a line feed leaves the epilogue empty")
        << QByteArray("--b\nA\n--b--") << QByteArray() << QList<QByteArray>{"A"} << QByteArray() << true;
    QTest::newRow("first delimiter after one line feed leaves the preamble empty")
        << QByteArray("\n--b\nA\n--b--\n") << QByteArray() << QList<QByteArray>{"A"} << QByteArray() << true;
    // The characters after the boundary decide whether the line counts. "--bx" and "--b_2--" carry
    // on as longer boundaries and stay in the part as text, whereas a blank after the boundary, as
    // in "--b  trailing", still makes a delimiter.
    QTest::newRow("a longer boundary that begins with this one is no delimiter")
        << QByteArray("--b\n--bx\nX\n--b_2--\n--b--\n") << QByteArray()
        << QList<QByteArray>{"--bx\nX\n--b_2--"} << QByteArray() << true;
    QTest::newRow("a boundary extended after a dash is no delimiter")
        << QByteArray("--b\nA\n--b-inner\n--b\nB\n--b--\n") << QByteArray()
        << QList<QByteArray>{"A\n--b-inner", "B"} << QByteArray() << true;
    // Counterpart of the row before: "--b-inner" goes on after the dash and is text, but in "--b-"
    // the line ends there, so it separates A from B. It does not close the body either, as that
    // takes two dashes.
    QTest::newRow("a lone dash after the boundary still makes a delimiter")
        << QByteArray("--b\nA\n--b-\nB\n--b--\n") << QByteArray() << QList<QByteArray>{"A", "B"} << QByteArray()
        << true;
}

void MultipartTest::splitter()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, preamble);
    QFETCH(QList<QByteArray>, parts);
    QFETCH(QByteArray, epilogue);
    QFETCH(bool, found);

    BoundarySplitter splitter(source.constData(), source.size());
    // The boundary is given without its leading dashes and has to be opened before split(), which
    // looks for delimiters of the open levels.
    QVERIFY(splitter.open("b"));
    QList<QByteArray> foundParts;
    // split() calls back with the offset where a part begins and relies on the returned delimiter
    // to know where that part ended. The callback must therefore consume the part completely,
    // which is where a real parse could descend into a nested body.
    const MultipartLayout layout = splitter.split(0, [&](int partStart) {
        // A part without a body of its own inside: it runs to the next delimiter.
        const Delimiter end = splitter.nextDelimiter(partStart);
        // When two delimiter lines touch, the line feed before the second one lies ahead of the
        // part. In "--b\n--b\nB\n" the part starts at 4 and that line feed is at 3, which gives
        // -1. The clamp makes this an empty part; mid() would read -1 as everything up to the end.
        foundParts.append(source.mid(partStart, qMax(splitter.endBefore(end) - partStart, 0)));
        return end;
    });
    QCOMPARE(layout.isSplit, found);
    // split() closes the level that open() added, whether or not it found parts. A level left open
    // would go on matching in later searches.
    QCOMPARE(splitter.openCount(), 0);
    QCOMPARE(found ? source.left(layout.preambleEnd) : QByteArray(), preamble);
    QCOMPARE(foundParts, parts);
    // A negative epilogueStart means there is no epilogue, as when the closing delimiter is
    // absent. It must be tested first, because mid() with a negative position would not give an
    // empty result.
    const QByteArray foundEpilogue = layout.epilogueStart < 0 ? QByteArray() : source.mid(layout.epilogueStart);
    QCOMPARE(foundEpilogue, epilogue);
    // Only one level was open, so there is no outer delimiter that could have ended this body.
    QVERIFY(!layout.end.isFound());
}

void MultipartTest::boundaryThatCannotStandOnALine()
{
    // A delimiter is one line: a boundary with a line break in it, or none
    // at all, opens no level.
    const QByteArray source = "--a\nb\nA\n--a\nb--\n";
    BoundarySplitter splitter(source.constData(), source.size());
    QVERIFY(!splitter.open("a\nb"));
    QVERIFY(!splitter.open("a\rb"));
    QVERIFY(!splitter.open(QByteArray()));
    QCOMPARE(splitter.openCount(), 0);
    // "--a" stands at the start of a line, but all three open() calls were refused. With no open
    // level there is nothing to match.
    QVERIFY(!splitter.nextDelimiter(0).isFound());
}

void MultipartTest::preambleAndEpilogueRoundTrip()
{
    const QByteArray raw = "Content-Type: multipart/mixed; boundary=\"xx\"\n\n"
                           "This is the preamble.\n--xx\nContent-Type: text/plain\n\nfirst\n"
                           "--xx\nContent-Type: text/plain\n\nsecond\n--xx--\nThis is the epilogue.\n";
    auto c = parsedContent(raw);
    QCOMPARE(c->contents().size(), 2);
    QCOMPARE(c->preamble(), QByteArray("This is the preamble."));
    QCOMPARE(c->epilogue(), QByteArray("This is the epilogue.\n"));
    // A multipart that was split keeps its text in the preamble, the parts and the epilogue. The
    // body is left empty so that nothing is held twice.
    QVERIFY(c->body().isEmpty());
    QCOMPARE(c->contents().at(0)->body(), QByteArray("first"));
    QCOMPARE(c->contents().at(1)->body(), QByteArray("second"));
    QCOMPARE(c->encodedContent(), raw);

    // Before this call encodedContent() returns the bytes as read. Afterwards the content is
    // written anew, so the test compares the pieces of a second parse and no longer the raw bytes.
    c->assemble();
    auto reread = parsedContent(c->encodedContent());
    QCOMPARE(reread->preamble(), c->preamble());
    QCOMPARE(reread->epilogue(), c->epilogue());
    QCOMPARE(reread->contents().size(), 2);
    QCOMPARE(reread->contents().at(1)->body(), QByteArray("second"));
}

void MultipartTest::delimiterOnlyAtLineStart()
{
    // Both parts begin with an empty line, meaning they have no header. The second delimiter line
    // ends in a tab and a space, which must not keep it from matching.
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n"
                           "--b\n\nsee --b in the text\n--b\t \n\nnext\n--b--\n");
    QCOMPARE(c->contents().size(), 2);
    QCOMPARE(c->contents().at(0)->body(), QByteArray("see --b in the text"));
    QCOMPARE(c->contents().at(1)->body(), QByteArray("next"));
}

void MultipartTest::emptyPart()
{
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\n\nsecond\n--b--\n");
    QCOMPARE(c->contents().size(), 2);
    Content *empty = c->contents().at(0);
    QVERIFY(empty->head().isEmpty());
    QVERIFY(empty->body().isEmpty());
    // contentType(false) does not create a missing header, as bodyAsMessageOfOtherTypes() shows
    // with its null result. That a type is found here although the head is empty means the parse
    // has put in the default.
    QCOMPARE(empty->contentType(false)->mimeType(), QByteArray("text/plain"));
}

void MultipartTest::noClosingDelimiter()
{
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b\n\ntwo\nand more\n");
    QCOMPARE(c->contents().size(), 2);
    // The last line feed stays in the body because no delimiter follows to claim it. With a
    // closing line after it, the body would end at "more".
    QCOMPARE(c->contents().at(1)->body(), QByteArray("two\nand more\n"));
    QVERIFY(c->epilogue().isEmpty());
}

void MultipartTest::memberCategories_data()
{
    QTest::addColumn<QByteArray>("subtype");
    QTest::addColumn<int>("category");
    QTest::newRow("alternative members") << QByteArray("alternative") << int(Headers::CategoryAlternativePart);
    QTest::newRow("mixed members") << QByteArray("mixed") << int(Headers::CategoryMixedPart);
    QTest::newRow("related members") << QByteArray("related") << int(Headers::CategoryMixedPart);
    QTest::newRow("alternative in upper case") << QByteArray("ALTERNATIVE") << int(Headers::CategoryAlternativePart);
}

// A member's category comes from the subtype of the multipart around it, whatever the member's own
// type is. The second child would be a container by its own type, yet as a member it reports the
// category of its parent.
void MultipartTest::memberCategories()
{
    QFETCH(QByteArray, subtype);
    QFETCH(int, category);
    auto c = parsedContent("Content-Type: multipart/" + subtype + "; boundary=b\n\n"
                           "--b\n\nplain\n"
                           "--b\nContent-Type: multipart/mixed; boundary=c\n\n--c\n\ninner\n--c--\n"
                           "--b--\n");
    QCOMPARE(c->contentType(false)->category(), Headers::CategoryContainer);
    const auto children = c->contents();
    QCOMPARE(children.size(), 2);
    for (Content *child : children) {
        QCOMPARE(int(child->contentType(false)->category()), category);
    }
    // The nested multipart is a member too; its own member is mixed.
    QCOMPARE(children.at(1)->contents().at(0)->contentType(false)->category(), Headers::CategoryMixedPart);
}

void MultipartTest::unsplittableBecomesText_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("no boundary parameter") << QByteArray("Content-Type: multipart/mixed\n\n--b\n\ntext\n--b--\n");
    // The body holds a line of two dashes only, which is what a delimiter with an empty boundary
    // would look like. An empty boundary must still count as none.
    QTest::newRow("empty boundary parameter") << QByteArray("Content-Type: multipart/mixed; boundary=\"\"\n\n--\n\ntext\n");
    QTest::newRow("no delimiter in the body") << QByteArray("Content-Type: multipart/mixed; boundary=b\n\njust text\n");
    QTest::newRow("closing delimiter only") << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b--\n");
}

void MultipartTest::unsplittableBecomesText()
{
    QFETCH(QByteArray, raw);
    auto c = parsedContent(raw);
    QVERIFY(c->contents().isEmpty());
    QCOMPARE(c->contentType(false)->mimeType(), QByteArray("text/plain"));
    QCOMPARE(c->contentType(false)->charset(), QByteArray("US-ASCII"));
    // The fallback to text/plain changes the header object only. As long as assemble() is not
    // called, the content is written with the multipart header it was read with.
    QCOMPARE(c->encodedContent(), raw);
}

void MultipartTest::memberWithoutContentType()
{
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nno headers\n--b--\n");
    Content *member = c->contents().at(0);
    QCOMPARE(member->contentType(false)->mimeType(), QByteArray("text/plain"));
    // QCOMPARE on byte arrays is case-sensitive. The default for a member is spelled in lower
    // case, while the fallback checked in unsplittableBecomesText() is in upper case.
    QCOMPARE(member->contentType(false)->charset(), QByteArray("us-ascii"));
}

// RFC 2231 section 7: a boundary given as an extended value, in quotes as
// some senders write it, still splits the body.
void MultipartTest::extendedBoundary()
{
    // An extended value consists of a charset, a language that may be empty, and percent-encoded
    // text. From us-ascii''sig%3D1 the %3D decodes to an equals sign, so the delimiter lines read
    // "--sig=1".
    auto c = parsedContent("Content-Type: multipart/signed; protocol=\"application/pgp-signature\";\n"
                           " boundary*=\"us-ascii''sig%3D1\"\n\n"
                           "--sig=1\nContent-Type: text/plain\n\nsigned text\n"
                           "--sig=1\nContent-Type: application/pgp-signature\n\nsignature\n"
                           "--sig=1--\n");
    QCOMPARE(c->contentType(false)->boundary(), QByteArray("sig=1"));
    const auto parts = c->contents();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(1)->contentType(false)->mimeType(), QByteArray("application/pgp-signature"));
    QCOMPARE(parts.at(1)->body(), QByteArray("signature"));
}

// RFC 2046 section 5.1.5: in a digest, a member without Content-Type is a
// message/rfc822, and is read as the message it holds.
void MultipartTest::digestMembers()
{
    // The first empty line after a delimiter ends the member's own, empty header; "Subject: first"
    // already belongs to the message inside. The type is written in mixed case to check that the
    // digest default does not depend on case.
    const QByteArray raw = "Content-Type: Multipart/Digest; boundary=b\n\n"
                           "--b\n\nSubject: first\n\none\n"
                           "--b\nContent-Type: text/plain\n\nnot a message\n"
                           "--b\n\nSubject: third\nContent-Type: multipart/mixed; boundary=c\n\n"
                           "--c\n\ninner\n--c--\n\n"
                           "--b--\n";
    auto c = parsedContent(raw);
    const auto members = c->contents();
    QCOMPARE(members.size(), 3);
    QCOMPARE(members.at(0)->contentType(false)->mimeType(), QByteArray("message/rfc822"));
    QSharedPointer<Message> first = members.at(0)->bodyAsMessage();
    QVERIFY(first);
    QCOMPARE(first->subject(false)->asUnicodeString(), QStringLiteral("first"));
    QCOMPARE(first->body(), QByteArray("one"));
    QCOMPARE(members.at(1)->contentType(false)->mimeType(), QByteArray("text/plain"));
    // The digest default applies only where the type is absent. A member that names text/plain
    // stays text.
    QVERIFY(!members.at(1)->bodyIsMessage());
    QSharedPointer<Message> third = members.at(2)->bodyAsMessage();
    QVERIFY(third);
    QCOMPARE(third->contents().size(), 1);
    QCOMPARE(third->contents().at(0)->body(), QByteArray("inner"));
    QCOMPARE(c->encodedContent(), raw);

    // Parsed again on its own, a member keeps the digest's default.
    members.at(0)->parse();
    QVERIFY(members.at(0)->bodyAsMessage());
}

void MultipartTest::encapsulatedMessage_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("lower case") << QByteArray("message/rfc822");
    QTest::newRow("upper case") << QByteArray("MESSAGE/RFC822");
    QTest::newRow("mixed case") << QByteArray("Message/Rfc822");
    QTest::newRow("message/global (RFC 6532 section 3.7)") << QByteArray("message/global");
}

void MultipartTest::encapsulatedMessage()
{
    QFETCH(QByteArray, type);
    // No body is set here: bodyIsMessage() goes by the content type alone, so it already answers
    // true before anything has been parsed.
    Content set;
    set.contentType()->setMimeType(type);
    QVERIFY(set.bodyIsMessage());

    Content c;
    c.setContent("Content-Type: " + type + "\n\nSubject: inner\n\ninner body\n");
    c.parse();

    QVERIFY(c.body().isEmpty());
    QSharedPointer<Message> message = c.bodyAsMessage();
    QVERIFY(message);
    // The message is an ordinary child in the tree. contents() and bodyAsMessage() give the same
    // object, so a change made through one is seen through the other.
    QCOMPARE(c.contents(), QVector<Content *>{message.data()});
    QCOMPARE(message->parent(), &c);
    QCOMPARE(message->subject(false)->asUnicodeString(), QStringLiteral("inner"));
    QCOMPARE(message->body(), QByteArray("inner body\n"));
    QVERIFY(c.encodedContent().endsWith("\n\nSubject: inner\n\ninner body\n"));
}

void MultipartTest::transferEncodedMessage_data()
{
    const QByteArray inner = "Subject: inner\nContent-Type: multipart/mixed; boundary=in\n\n--in\n"
                             "Content-Type: text/plain\n\ninner text\n--in--\n";
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("inner");
    QTest::newRow("base64") << QByteArray("base64") << inner.toBase64() + '\n' << inner;
    // "in=" at a line end is a soft break and joins to "inner", and =3D becomes an equals sign.
    // The last line feed of the body belongs to the delimiter that follows, so the decoded text
    // ends without one. In the base64 row the added line feed plays that part.
    QTest::newRow("quoted-printable") << QByteArray("quoted-printable")
                                      << QByteArray("Subject: in=\nner\n\nbody=3D1\n") << QByteArray("Subject: inner\n\nbody=1");
}

// RFC 2046 section 5.2.1 forbids it, mailers do it: the message inside is
// decoded and read, with a defect, and the part is written back as it came.
void MultipartTest::transferEncodedMessage()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, inner);
    const QByteArray raw = "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
                           "--b\nContent-Type: text/plain\n\nsee attached\n--b\nContent-Type: message/rfc822\n"
                           "Content-Transfer-Encoding: " + encoding + "\n\n" + body + "--b--\n";
    Message m;
    m.setContent(raw);
    m.parse();
    // value() gives a null pointer when there is no second part, so the check below fails cleanly;
    // at() would stop the whole program on an assertion.
    Content *part = m.contents().value(1);
    QVERIFY(part);
    QSharedPointer<Message> message = part->bodyAsMessage();
    QVERIFY(message);
    QCOMPARE(message->subject(false)->asUnicodeString(), QStringLiteral("inner"));
    QCOMPARE(part->decodedContent(), inner);
    QCOMPARE(part->contents(), QVector<Content *>{message.data()});
    int lineDefects = 0;
    int encodingDefects = 0;
    for (const Defect &defect : m.subtreeDefects()) {
        // The comparison adds 1 or 0. Encoded text read as a header would yield lines without a
        // colon, as base64 has none, so a count of 0 shows that the message was read from the
        // decoded bytes.
        lineDefects += defect.kind() == Defect::HeaderLineWithoutColon;
        encodingDefects += defect.kind() == Defect::InvalidHeaderValue && defect.header() == "Content-Transfer-Encoding";
    }
    QCOMPARE(lineDefects, 0);
    QCOMPARE(encodingDefects, 1);
    QCOMPARE(m.encodedContent(), raw);

    // A changed message is written in the encoding its part names.
    message->subject()->fromUnicodeString(QStringLiteral("changed"), "utf-8");
    m.assemble();
    Message back;
    back.setContent(m.encodedContent());
    back.parse();
    QSharedPointer<Message> backInner = back.contents().value(1)->bodyAsMessage();
    QVERIFY(backInner);
    QCOMPARE(backInner->subject(false)->asUnicodeString(), QStringLiteral("changed"));
}

void MultipartTest::bodyAsMessageOfOtherTypes()
{
    // The body looks like a message header, but the declared type decides, not the look of the
    // text.
    auto c = parsedContent("Content-Type: text/plain\n\nSubject: not a message\n\n");
    QVERIFY(!c->bodyIsMessage());
    QVERIFY(!c->bodyAsMessage());
    Content bare;
    QVERIFY(!bare.bodyIsMessage());
    // Comes after bodyIsMessage() on purpose: it shows that the question did not create a
    // Content-Type header as a side effect.
    QVERIFY(!bare.contentType(false));
}

void MultipartTest::frozenFlagReachesEveryDepth()
{
    Content c;
    // The flag is set on the root before parsing, and the children exist only after parse(). The
    // parse thus has to pass it on through three levels: the multipart's part, the message in it,
    // and that message's own part.
    c.setFrozen(true);
    c.setContent("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: message/rfc822\n\n"
                 "Content-Type: multipart/alternative; boundary=c\n\n--c\n\ndeep\n--c--\n\n--b--\n");
    c.parse();
    Content *part = c.contents().at(0);
    Content *message = part->contents().at(0);
    Content *deep = message->contents().at(0);
    QVERIFY(part->isFrozen());
    QVERIFY(message->isFrozen());
    QVERIFY(deep->isFrozen());
}

void MultipartTest::writtenLayout()
{
    Content c;
    c.contentType()->setMimeType("multipart/mixed");
    c.contentType()->setBoundary("BB");
    auto *one = new Content;
    one->setBody("one\n");
    c.addContent(one);
    // An empty preamble: the body starts with the first delimiter line.
    QCOMPARE(c.encodedBody(), QByteArray("\n--BB\n\none\n\n--BB--\n"));
    c.setPreamble("pre");
    c.setEpilogue("post");
    QCOMPARE(c.encodedBody(), QByteArray("pre\n--BB\n\none\n\n--BB--\npost"));
}

void MultipartTest::deepNesting_data()
{
    QTest::addColumn<QByteArray>("raw");
    const QByteArray innermost = "the innermost text\n";
    QTest::newRow("message/rfc822 nested 100000 levels deep") << nestedMessages(100000, innermost);
    QTest::newRow("multipart nested 100000 levels deep") << nestedMultiparts(100000, innermost);
    // One level more than allowed is the smallest input that must trigger the limit. The rows with
    // 100000 levels also catch code that recurses once per level, since that could exhaust the
    // stack.
    QTest::newRow("message/rfc822 nested just past the limit") << nestedMessages(MaximumNestingDepth + 1, innermost);
}

void MultipartTest::deepNesting()
{
    QFETCH(QByteArray, raw);
    // Must be set up before the parse. It covers a single message and fails the test if none
    // arrives, so it also proves that the limit is reported. The second parse below needs its own
    // call.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nested more than")));
    auto c = parsedContent(raw);
    // The content at the limit is kept but not taken apart, so the depth equals the limit and not
    // the depth of the input.
    QCOMPARE(treeDepth(c.get()), MaximumNestingDepth);

    // The unparsed rest is written back as it was read.
    const QByteArray written = c->encodedContent();
    QCOMPARE(written, raw);
    QVERIFY(written.contains("the innermost text\n"));

    c->assemble();
    const QByteArray assembled = c->encodedContent();
    // Assembling may lay the headers out differently, so only the innermost text is looked for.
    // The result must then be stable: read again, it is written back byte for byte.
    QVERIFY(assembled.contains("the innermost text\n"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nested more than")));
    auto reread = parsedContent(assembled);
    QCOMPARE(reread->encodedContent(), assembled);
}

void MultipartTest::nestingWithinTheLimit()
{
    // Every level is taken apart, and written back as it was read.
    const QByteArray innermost = "the innermost text\n";
    // This depth has to stay at or below MaximumNestingDepth. If that constant drops below 1000,
    // the tree is cut short and the depth check fails.
    const QByteArray raw = nestedMultiparts(1000, innermost);
    auto c = parsedContent(raw);
    QCOMPARE(treeDepth(c.get()), 1000);
    Content *leaf = c.get();
    while (!leaf->contents().isEmpty()) {
        leaf = leaf->contents().constFirst();
    }
    QCOMPARE(leaf->body(), innermost);
    QCOMPARE(c->encodedContent(), raw);
}

// A member is cut into head and body as HeaderParsing::extractHeaderAndBody()
// cuts the bytes between its delimiters, whether its body ends at a delimiter
// of its own multipart or of the one around it.
void MultipartTest::memberHeadAndBody_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("one line feed") << QByteArray("\n");
    QTest::newRow("two line feeds") << QByteArray("\n\n");
    QTest::newRow("a body without a head") << QByteArray("\nbody");
    QTest::newRow("a body after two empty lines") << QByteArray("\n\nbody");
    QTest::newRow("a head alone") << QByteArray("X-A: b");
    QTest::newRow("a head and its empty line") << QByteArray("X-A: b\n");
    QTest::newRow("a head and two empty lines") << QByteArray("X-A: b\n\n");
    QTest::newRow("a head, an empty line and a body") << QByteArray("X-A: b\n\nbody");
    QTest::newRow("a head, two empty lines and a body") << QByteArray("X-A: b\n\n\nbody");
    QTest::newRow("a body that ends in empty lines") << QByteArray("X-A: b\n\nbody\n\n");
}

void MultipartTest::memberHeadAndBody()
{
    QFETCH(QByteArray, member);
    QByteArray head;
    QByteArray body;
    // The expected values are computed, not written out, so the parser and this function are held
    // to the same cut, including the cases with empty lines.
    HeaderParsing::extractHeaderAndBody(member, head, body);

    // The line feed added after the member belongs to the delimiter and is not part of the member.
    // Even the empty member is thus followed by an ordinary delimiter line.
    auto flat = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\n" + member + "\n--b--\n");
    QCOMPARE(flat->contents().size(), 1);
    QCOMPARE(flat->contents().at(0)->head(), head);
    QCOMPARE(flat->contents().at(0)->body(), body);

    // The inner multipart is never closed: the outer delimiter ends it.
    auto nested = parsedContent("Content-Type: multipart/mixed; boundary=o\n\n--o\n"
                                "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
                                + member + "\n--o--\n");
    Content *inner = nested->contents().at(0);
    QCOMPARE(inner->contents().size(), 1);
    QCOMPARE(inner->contents().at(0)->head(), head);
    QCOMPARE(inner->contents().at(0)->body(), body);
}

void MultipartTest::outerDelimiterEndsInnerBodies()
{
    // "--a--" closes "a", but as a delimiter of "a--" it belongs to the
    // outer body, which cuts its part there first.
    const QByteArray raw = "Content-Type: multipart/mixed; boundary=\"a--\"\n\n--a--\n"
                           "Content-Type: multipart/mixed; boundary=a\n\n--a\n\ninner\n"
                           "--a--\n\nsecond\n--a----\n";
    auto c = parsedContent(raw);
    QCOMPARE(c->contents().size(), 2);
    Content *inner = c->contents().at(0);
    QCOMPARE(inner->contents().size(), 1);
    QCOMPARE(inner->contents().at(0)->body(), QByteArray("inner"));
    // Had the inner level taken "--a--" as its end, the text with "second" would have become its
    // epilogue and the outer body would hold one part instead of two.
    QVERIFY(inner->epilogue().isEmpty());
    QCOMPARE(c->contents().at(1)->body(), QByteArray("second"));
}

void MultipartTest::innerBoundaryLikeOuter()
{
    // Every delimiter line of the inner body belongs to the outer one: the
    // inner multipart has no delimiter of its own and is shown as text.
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\n"
                           "Content-Type: multipart/mixed; boundary=b\n\ninner text\n--b\n\nsecond\n--b--\n");
    QCOMPARE(c->contents().size(), 2);
    Content *inner = c->contents().at(0);
    QVERIFY(inner->contents().isEmpty());
    // The same fallback as in unsplittableBecomesText(), here for a member: a valid boundary is
    // given, but no delimiter is left for it.
    QCOMPARE(inner->contentType(false)->mimeType(), QByteArray("text/plain"));
    QCOMPARE(inner->body(), QByteArray("inner text"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(MultipartTest)
#include "tst_multipart.moc"
