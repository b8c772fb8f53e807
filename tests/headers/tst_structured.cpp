// Structured headers: tokens, phrase lists, dot-atoms and message identifiers.
#include <QTest>

#include <ostrel/headers.h>

#include "headers/messagecapture.h"

#include <memory>

using namespace Ostrel::Headers;

// Feeds raw header values to the structured header classes and checks the values parsed, the text
// written back, the charset recorded and the messages logged. Qt Test runs each private slot as a
// test and pairs it by name with the slot ending in _data, running the test once per row, or once
// if there is no such slot. The class has no data members, so every test builds its own header
// objects and no test depends on another. Column names and types in a _data slot must match the
// QFETCH lines of its test. Where diagnostics are checked, the MessageCapture is created before
// the parse that should log them.
class StructuredTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void token_data();
    void token();
    void tokenTrailingGarbageWarns();
    void keywords_data();
    void keywords();
    void keywordsOutsideLatin1BecomeQuestionMarks();
    void mimeVersion_data();
    void mimeVersion();
    void mimeVersionKeepsValueOnFailure();
    void references_data();
    void references();
    void messageIdWithTwoIdentifiers();
    void identifierText_data();
    void identifierText();
    void setIdentifier_data();
    void setIdentifier();
    void setIdentifierRejectsBareWord();
    void lenientIdentifiers_data();
    void lenientIdentifiers();
    void contentId_data();
    void contentId();
    void generate();
    void fromIdentCopies();
    void structuredReadingSetsDefaultCharset();
};

// An empty written column means that the header writes nothing at all, not even its name. The last
// row pins that only the first token counts: "7bit and more" gives "7bit", and the rest is lost on
// writing.
void StructuredTest::token_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("an empty value") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("a comment alone") << QByteArray("(just a comment)") << QByteArray() << QByteArray();
    QTest::newRow("one token") << QByteArray("base64") << QByteArray("base64") << QByteArray("Content-Transfer-Encoding: base64");
    QTest::newRow("a token between comments") << QByteArray(" (a) 8bit (b) ") << QByteArray("8bit")
                                              << QByteArray("Content-Transfer-Encoding: 8bit");
    QTest::newRow("a token followed by more words") << QByteArray("7bit and more") << QByteArray("7bit")
                                                    << QByteArray("Content-Transfer-Encoding: 7bit");
}

void StructuredTest::token()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, written);
    ContentTransferEncoding h;
    h.from7BitString(raw);
    QCOMPARE(h.token(), token);
    QCOMPARE(h.isEmpty(), token.isEmpty());
    QCOMPARE(h.as7BitString(true), written);
    // QCOMPARE treats a null and an empty QByteArray as equal, so the comparison above cannot tell
    // them apart. A header without a value has to return a null one, which needs this separate
    // check.
    if (written.isEmpty()) {
        QVERIFY(h.as7BitString(true).isNull());
    }
}

void StructuredTest::tokenTrailingGarbageWarns()
{
    MessageCapture capture;
    // The header is held and read through its base class Token, so the parse and the warning are
    // checked through that interface.
    std::unique_ptr<Ostrel::Headers::Generics::Token> h(new ContentTransferEncoding);
    h->from7BitString(QByteArray("7bit more words"));
    QCOMPARE(h->token(), QByteArray("7bit"));
    QVERIFY(capture.contains(QStringLiteral("debug"),
                             QStringLiteral("Tokenizer Warning: trailing garbage after token in header allowing only a single token!")));
}

void StructuredTest::keywords_data()
{
    // The parsed column is the return value of parse(), which is separate from the phrases: a
    // failed parse can still leave phrases in the header.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("an empty item between commas is skipped")
        << QByteArray("foo, bar,, baz") << QStringList{QStringLiteral("foo"), QStringLiteral("bar"), QStringLiteral("baz")}
        << true << QByteArray("Keywords: foo, bar, baz");
    // The phrases read before the semicolon are kept although parse() reports failure, so "foo;
    // bar" gives false together with the one phrase "foo".
    QTest::newRow("a semicolon stops the list")
        << QByteArray("foo; bar") << QStringList{QStringLiteral("foo")} << false << QByteArray("Keywords: foo");
    // The quotes shield the first comma, so this is two phrases, "a, b" and "c". The quotes are
    // not part of the phrase and do not appear in the expected output.
    QTest::newRow("a quoted phrase with a comma")
        << QByteArray("\"a, b\", c") << QStringList{QStringLiteral("a, b"), QStringLiteral("c")} << true
        << QByteArray("Keywords: a, b, c");
    // A list with no phrase in it still parses successfully; the header is then empty and writes
    // nothing.
    QTest::newRow("commas only") << QByteArray(" , ,") << QStringList() << true << QByteArray();
}

void StructuredTest::keywords()
{
    QFETCH(QByteArray, raw);
    QFETCH(QStringList, phrases);
    QFETCH(bool, parsed);
    QFETCH(QByteArray, written);
    Keywords h;
    // parse() is called directly because its bool result is compared too. The cursor and the end
    // pointer both point into raw, which must stay unchanged until the call returns.
    const char *cursor = raw.constData();
    QCOMPARE(h.parse(cursor, raw.constData() + raw.size()), parsed);
    QCOMPARE(h.phrases(), phrases);
    QCOMPARE(h.as7BitString(true), written);
    QCOMPARE(h.asUnicodeString(), phrases.join(QStringLiteral(", ")));
}

void StructuredTest::keywordsOutsideLatin1BecomeQuestionMarks()
{
    Keywords h;
    h.fromUnicodeString(QString::fromUtf8("日本, ok"), "utf-8");
    QCOMPARE(h.phrases(), (QStringList{QStringLiteral("??"), QStringLiteral("ok")}));
    // The charset was passed in lower case and reads back in upper case.
    QCOMPARE(h.rfc2047Charset(), QByteArray("UTF-8"));
}

void StructuredTest::mimeVersion_data()
{
    // A comment after the version is legal and must stay silent, while a further word is logged.
    // The value written is the same in all three rows.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("warns");
    QTest::newRow("1.0") << QByteArray("1.0") << QByteArray("MIME-Version: 1.0") << false;
    QTest::newRow("1.0 followed by a comment") << QByteArray("1.0 (produced by us)") << QByteArray("MIME-Version: 1.0") << false;
    QTest::newRow("1.0 followed by a word") << QByteArray("1.0 extra") << QByteArray("MIME-Version: 1.0") << true;
}

void StructuredTest::mimeVersion()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, written);
    QFETCH(bool, warns);
    MessageCapture capture;
    MIMEVersion h;
    h.from7BitString(raw);
    QCOMPARE(h.as7BitString(true), written);
    QCOMPARE(h.asUnicodeString(), QStringLiteral("1.0"));
    // Comparing with the flag, instead of only verifying presence, also makes the test fail if the
    // warning appears for a clean value or for a trailing comment.
    QCOMPARE(capture.contains(QStringLiteral("debug"),
                              QStringLiteral("trailing garbage after dot-atom in header allowing only a single dot-atom!")),
             warns);
}

void StructuredTest::mimeVersionKeepsValueOnFailure()
{
    MIMEVersion h;
    h.from7BitString(QByteArray("1.0"));
    // This value cannot be parsed as a dot-atom. The earlier call has to come first, as it
    // supplies the value that must survive the failure.
    h.from7BitString(QByteArray("@@@"));
    // With false the value is written alone; with true, as in the other tests, the header name and
    // a colon come before it.
    QCOMPARE(h.as7BitString(false), QByteArray("1.0"));
}

void StructuredTest::references_data()
{
    // There is no column for the result because every row must give the same two identifiers in
    // the same order, whatever separates them.
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("separated by white space") << QByteArray("<a@example.org>   <b@example.org>");
    QTest::newRow("separated by a comma") << QByteArray("<a@example.org>,<b@example.org>");
    QTest::newRow("separated by comma and white space") << QByteArray(" <a@example.org> ,\t<b@example.org> ");
    QTest::newRow("with comments") << QByteArray("(first) <a@example.org> (second) <b@example.org> (end)");
}

void StructuredTest::references()
{
    QFETCH(QByteArray, raw);
    References h;
    h.from7BitString(raw);
    QCOMPARE(h.identifiers(), (QVector<QByteArray>{"a@example.org", "b@example.org"}));
    QCOMPARE(h.as7BitString(true), QByteArray("References: <a@example.org> <b@example.org>"));
}

void StructuredTest::identifierText_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("text");
    // RFC 6532 section 3.2: UTF-8 reads as UTF-8, other 8-bit bytes as ISO-8859-1.
    QTest::newRow("UTF-8 in a Message-ID") << QByteArray("Message-ID") << QByteArray("<caf\xc3\xa9@ex\xc3\xa4mple.org>")
                                           << QStringLiteral("<café@exämple.org>");
    QTest::newRow("UTF-8 in References")
        << QByteArray("References") << QByteArray("<a@example.org> <\xe6\x97\xa5@example.org>")
        << QStringLiteral("<a@example.org> <日@example.org>");
    QTest::newRow("UTF-8 in In-Reply-To") << QByteArray("In-Reply-To") << QByteArray("<\xc3\xa9t\xc3\xa9@example.org>")
                                          << QStringLiteral("<été@example.org>");
    // The byte 0xE9 would open a three-byte UTF-8 sequence, but the "@" after it is no
    // continuation byte. The value is therefore not valid UTF-8 and the byte is read as the
    // ISO-8859-1 "é".
    QTest::newRow("ISO-8859-1 stays ISO-8859-1") << QByteArray("Message-ID") << QByteArray("<caf\xe9@example.org>")
                                                 << QStringLiteral("<café@example.org>");
    QTest::newRow("ASCII") << QByteArray("Message-ID") << QByteArray("<a@example.org>")
                           << QStringLiteral("<a@example.org>");
}

void StructuredTest::identifierText()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);
    // Creating the header from its name lets one test body cover several classes. The caller owns
    // the result, and the check below ends the test before a null pointer could be used.
    std::unique_ptr<Ostrel::Headers::Base> h(Ostrel::Headers::createHeader(header));
    QVERIFY(h);
    h->from7BitString(raw);
    QCOMPARE(h->asUnicodeString(), text);
}

void StructuredTest::messageIdWithTwoIdentifiers()
{
    MessageCapture capture;
    MessageID h;
    h.from7BitString(QByteArray("<one@example.org> <two@example.org>"));
    // The surplus identifier is logged but not dropped: both are stored and written back, while
    // identifier() returns the first.
    QCOMPARE(h.identifiers().size(), 2);
    QCOMPARE(h.identifier(), QByteArray("one@example.org"));
    QCOMPARE(h.as7BitString(false), QByteArray("<one@example.org> <two@example.org>"));
    QVERIFY(capture.contains(QStringLiteral("debug"), QStringLiteral("more than one msg-id in header")));
    QVERIFY(capture.contains(QStringLiteral("debug"), QStringLiteral("allowing only a single one!")));
}

void StructuredTest::setIdentifier_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::newRow("in angle brackets") << QByteArray("<id@example.org>");
    QTest::newRow("without angle brackets") << QByteArray("id@example.org");
    QTest::newRow("with the opening bracket only") << QByteArray("<id@example.org");
}

void StructuredTest::setIdentifier()
{
    QFETCH(QByteArray, argument);
    MessageID h;
    // The header gets a value first so that the second call shows replacement. If setIdentifier()
    // appended instead, the old identifier would still come first and both would be written.
    h.setIdentifier(QByteArray("<old@example.org>"));
    QCOMPARE(h.identifier(), QByteArray("old@example.org"));
    h.setIdentifier(argument);
    QCOMPARE(h.identifier(), QByteArray("id@example.org"));
    QCOMPARE(h.as7BitString(true), QByteArray("Message-ID: <id@example.org>"));
}

void StructuredTest::setIdentifierRejectsBareWord()
{
    MessageCapture capture;
    MessageID h;
    // setIdentifier() is stricter than reading: text without "@" is refused here, while a
    // References header read from a single such word accepts it, as a row of
    // lenientIdentifiers_data() shows. The refused text leaves the header empty and the identifier
    // null.
    h.setIdentifier(QByteArray("nodomain"));
    QVERIFY(h.isEmpty());
    QVERIFY(h.identifier().isNull());
    QVERIFY(capture.contains(QStringLiteral("warning"), QStringLiteral("Unable to parse address spec!")));
}

// Threading needs every identifier a message names (RFC 5322 section 3.6.4).
void StructuredTest::lenientIdentifiers_data()
{
    // Identifiers are listed without their angle brackets, and the written column adds them back
    // with one space between items. The test also parses the written column again, so it must read
    // back as the same identifiers.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QVector<QByteArray>>("identifiers");
    QTest::addColumn<QByteArray>("written");
    // The square brackets belong to the domain and stay in the identifier; only the angle brackets
    // are removed.
    QTest::newRow("a domain literal keeps its brackets")
        << QByteArray(" <p05100307b863befdfb67@[207.202.136.216]>")
        << QVector<QByteArray>{"p05100307b863befdfb67@[207.202.136.216]"}
        << QByteArray("<p05100307b863befdfb67@[207.202.136.216]>");
    QTest::newRow("text without @ in angle brackets") << QByteArray("<9PS291LhupY>")
                                                       << QVector<QByteArray>{"9PS291LhupY"}
                                                       << QByteArray("<9PS291LhupY>");
    // The text is taken whole up to the closing bracket and not cut at either "@".
    QTest::newRow("text with several @ in angle brackets")
        << QByteArray("<LYRIS-1-2--a@b.example@host.example> <x@y.example>")
        << QVector<QByteArray>{"LYRIS-1-2--a@b.example@host.example", "x@y.example"}
        << QByteArray("<LYRIS-1-2--a@b.example@host.example> <x@y.example>");
    // The space, the carriage return and the tab all go, which joins the three letters into "abc".
    QTest::newRow("white space and controls in such text are dropped")
        << QByteArray("<a b\r\tc>") << QVector<QByteArray>{"abc"} << QByteArray("<abc>");
    // Dropping the form feed leaves a@[1.2[3], which now reads as an address with a domain
    // literal. The inner "[" is then stored with a backslash before it, so that reading the
    // written form gives the same identifier again.
    QTest::newRow("such text that then reads as a msg-id is written as one")
        << QByteArray("<a\x0c@[1.2[3]>") << QVector<QByteArray>{"a@[1.2\\[3]"} << QByteArray("<a@[1.2\\[3]>");
    QTest::newRow("an identifier without its brackets")
        << QByteArray("201002191008.30117.foo.bar@company.com")
        << QVector<QByteArray>{"201002191008.30117.foo.bar@company.com"}
        << QByteArray("<201002191008.30117.foo.bar@company.com>");
    QTest::newRow("one word without brackets and without @ is the identifier")
        << QByteArray("102.10200000000105") << QVector<QByteArray>{"102.10200000000105"}
        << QByteArray("<102.10200000000105>");
    QTest::newRow("words without any identifier give none") << QByteArray("Your message of Monday")
                                                            << QVector<QByteArray>() << QByteArray();
    QTest::newRow("words around the identifiers are passed over (RFC 5322 section 4.5.4)")
        << QByteArray("Your message of Mon, 1 Jan 2007 10:00:00 from x@y.example \"q <q>\" <a@b.example>")
        << QVector<QByteArray>{"a@b.example"} << QByteArray("<a@b.example>");
    QTest::newRow("an unclosed bracket") << QByteArray("<a@b.example> <unclosed") << QVector<QByteArray>{"a@b.example"}
                                         << QByteArray("<a@b.example>");
    QTest::newRow("a bracket left open before the next") << QByteArray("<open <a@b.example> <<x>>")
                                                         << QVector<QByteArray>{"a@b.example", "x"}
                                                         << QByteArray("<a@b.example> <x>");
    // Empty brackets add nothing to the list, not even an empty identifier.
    QTest::newRow("empty brackets") << QByteArray("<> <a@b.example>") << QVector<QByteArray>{"a@b.example"}
                                    << QByteArray("<a@b.example>");
    // The literal is split after \xb6 because a hex escape takes in every hex digit that follows,
    // and the "e" of the next part is one.
    QTest::newRow("UTF-8 (RFC 6532 section 3.2)") << QByteArray("<jd\xc3\xb6" "e@example.org>")
                                                  << QVector<QByteArray>{"jd\xc3\xb6" "e@example.org"}
                                                  << QByteArray("<jd\xc3\xb6" "e@example.org>");
}

void StructuredTest::lenientIdentifiers()
{
    QFETCH(QByteArray, raw);
    QFETCH(QVector<QByteArray>, identifiers);
    QFETCH(QByteArray, written);
    References h;
    h.from7BitString(raw);
    QCOMPARE(h.identifiers(), identifiers);
    QCOMPARE(h.as7BitString(false), written);
    // A second header reads the expected output, which proves that writing and reading again loses
    // nothing. For the row without identifiers this reads an empty value, which must give an empty
    // list.
    References reread;
    reread.from7BitString(written);
    QCOMPARE(reread.identifiers(), identifiers);
}

void StructuredTest::contentId_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("identifier");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("a proper identifier") << QByteArray("<part1@example.org>") << QByteArray("part1@example.org")
                                         << QByteArray("<part1@example.org>");
    QTest::newRow("a dot-atom without @") << QByteArray("<image001.png>") << QByteArray("image001.png")
                                          << QByteArray("<image001.png>");
    // White space outside and just inside the brackets is dropped, so the written form is compact.
    QTest::newRow("a dot-atom with white space inside the brackets") << QByteArray(" < part.name > ")
                                                                     << QByteArray("part.name") << QByteArray("<part.name>");
    // The identifier column holds only the first entry, since that is what identifier() returns;
    // the written column shows that the second is kept.
    QTest::newRow("a proper identifier then a word in brackets: both are kept")
        << QByteArray("<a@example.org> <word>") << QByteArray("a@example.org")
        << QByteArray("<a@example.org> <word>");
}

void StructuredTest::contentId()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, identifier);
    QFETCH(QByteArray, written);
    ContentID h;
    h.from7BitString(raw);
    QCOMPARE(h.identifier(), identifier);
    QCOMPARE(h.as7BitString(false), written);
    QCOMPARE(h.isEmpty(), identifier.isEmpty());
}

void StructuredTest::generate()
{
    MessageID h;
    h.generate("example.org");
    const QVector<QByteArray> ids = h.identifiers();
    QCOMPARE(ids.size(), 1);
    QVERIFY(ids.first().endsWith("@example.org"));
    // sizeof counts the terminating zero, so it is 13 for these 12 characters. A size above 13
    // means that at least two characters stand before the "@".
    QVERIFY(ids.first().size() > int(sizeof("@example.org")));
    QCOMPARE(h.as7BitString(true), QByteArray("Message-ID: <") + ids.first() + '>');

    MessageID other;
    other.generate("example.org");
    // Two calls with the same domain must give different identifiers, even directly one after the
    // other.
    QVERIFY(other.identifier() != h.identifier());
}

void StructuredTest::fromIdentCopies()
{
    References source;
    source.from7BitString(QByteArray("<a@example.org> <b@example.org>"));
    InReplyTo copy;
    // Source and target are different header classes; both the identifiers and the charset are
    // carried over.
    copy.fromIdent(&source);
    QCOMPARE(copy.identifiers(), source.identifiers());
    QCOMPARE(copy.rfc2047Charset(), source.rfc2047Charset());
    // A null source must change nothing, so the two identifiers copied above are still there.
    copy.fromIdent(nullptr);
    QCOMPARE(copy.identifiers().size(), 2);
}

void StructuredTest::structuredReadingSetsDefaultCharset()
{
    References h;
    h.from7BitString(QByteArray("<a@example.org>"));
    QCOMPARE(h.rfc2047Charset(), QByteArray("ISO-8859-1"));
    Supersedes s;
    // A charset set before the parse must survive it. The first header had none set, and reading
    // gave it ISO-8859-1.
    s.setRFC2047Charset("utf-8");
    s.from7BitString(QByteArray("<a@example.org>"));
    QCOMPARE(s.rfc2047Charset(), QByteArray("UTF-8"));
}

// Generates a main() that runs the tests under QCoreApplication, so no display is needed. The moc
// output is included afterwards because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(StructuredTest)

#include "tst_structured.moc"
