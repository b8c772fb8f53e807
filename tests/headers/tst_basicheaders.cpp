// The header root, unstructured headers and Generic.
#include <QTest>

#include <ostrel/headers.h>

#include <memory>

using namespace Ostrel::Headers;

// Headers are made directly, through createHeader() by name, or as a Generic that carries its name
// with it. The tests then set a value from 7-bit or Unicode input and check the text, the written
// bytes, the charset and emptiness.
class BasicHeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void charsetDefaultsAndInterning();
    void isComparesNamesIgnoringCase();
    void mimeHeaders_data();
    void mimeHeaders();
    void unstructuredRoundTrip_data();
    void unstructuredRoundTrip();
    void encodedWordsDecodeAndRecordCharset();
    void nonAsciiTextIsEncoded();
    void lineBreaksNeverWrittenRaw();
    void pointerAndLengthReadsOnlyTheGivenBytes();
    void clearKeepsCharset();
    void genericNames_data();
    void genericNames();
    void genericEmptiness();
    void genericWithoutNameWritesColon();
    void namedUnstructuredTypes_data();
    void namedUnstructuredTypes();
};

// A new header starts with ISO-8859-1, and a charset that is set comes back in upper case: "utf-8"
// is returned as "UTF-8". Compare with that spelling, not with the one passed in.
void BasicHeadersTest::charsetDefaultsAndInterning()
{
    Subject s;
    QCOMPARE(s.rfc2047Charset(), QByteArray("ISO-8859-1"));
    s.setRFC2047Charset("utf-8");
    QCOMPARE(s.rfc2047Charset(), QByteArray("UTF-8"));
}

// The whole name has to match: neither the shorter "Subj" nor the longer "Subjects" is taken for
// Subject.
void BasicHeadersTest::isComparesNamesIgnoringCase()
{
    Subject s;
    QVERIFY(s.is("SUBJECT"));
    QVERIFY(s.is("subject"));
    QVERIFY(!s.is("Subj"));
    QVERIFY(!s.is("Subjects"));
}

// A name counts as MIME when it begins with "content-" in any case. The dash is part of the
// prefix, which is what keeps "Contents" out.
void BasicHeadersTest::mimeHeaders_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("mime");
    QTest::newRow("Subject is no MIME header") << QByteArray("Subject") << false;
    QTest::newRow("Content-Description is one") << QByteArray("Content-Description") << true;
    QTest::newRow("a generic content- name in lower case") << QByteArray("content-x-foo") << true;
    QTest::newRow("a generic CONTENT- name in upper case") << QByteArray("CONTENT-BASE") << true;
    QTest::newRow("Content without the dash") << QByteArray("Contents") << false;
}

void BasicHeadersTest::mimeHeaders()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, mime);
    std::unique_ptr<Base> h(createHeader(name));
    // A null result means that the factory has no type for the name, as may happen with
    // "content-x-foo". A Generic of that name takes its place, owned by the same pointer.
    if (!h) {
        h.reset(new Generic(name.constData(), name.size()));
    }
    QCOMPARE(h->isMimeHeader(), mime);
}

// Unstructured values are not trimmed: leading, trailing and doubled spaces have to survive
// reading and writing.
void BasicHeadersTest::unstructuredRoundTrip_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain text") << QByteArray("Hello") << QStringLiteral("Hello");
    QTest::newRow("value taken as it is, spaces kept") << QByteArray("  two  spaces ") << QStringLiteral("  two  spaces ");
    QTest::newRow("an empty value") << QByteArray() << QString();
}

void BasicHeadersTest::unstructuredRoundTrip()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);
    Subject s;
    s.from7BitString(raw);
    QCOMPARE(s.asUnicodeString(), text);
    QCOMPARE(s.as7BitString(false), raw);
    // The name, a colon and one space are put before the value, so an empty value gives "Subject:
    // " and not a null result.
    QCOMPARE(s.as7BitString(true), QByteArray("Subject: ") + raw);
    QCOMPARE(s.isEmpty(), text.isEmpty());
}

void BasicHeadersTest::encodedWordsDecodeAndRecordCharset()
{
    Subject s;
    s.from7BitString(QByteArray("=?utf-8?q?Gr=C3=BC=C3=9Fe?= aus Wien"));
    QCOMPARE(s.asUnicodeString(), QString::fromUtf8("Grüße aus Wien"));
    // Lowered before comparing, so the test does not depend on the case in which the parser
    // records the charset.
    QCOMPARE(s.rfc2047Charset().toLower(), QByteArray("utf-8"));
}

// Just the "=?" and "?=" frame is fixed, leaving the choice of encoding open. Reading the output
// back proves that the text between them is right.
void BasicHeadersTest::nonAsciiTextIsEncoded()
{
    Subject s;
    s.fromUnicodeString(QString::fromUtf8("Grüße"), "utf-8");
    const QByteArray written = s.as7BitString(false);
    QVERIFY(written.startsWith("=?"));
    QVERIFY(written.endsWith("?="));
    Subject back;
    back.from7BitString(written);
    QCOMPARE(back.asUnicodeString(), QString::fromUtf8("Grüße"));
}

// A line break in the text would otherwise let its second half pass for a Bcc header.
void BasicHeadersTest::lineBreaksNeverWrittenRaw()
{
    Subject s;
    s.fromUnicodeString(QStringLiteral("first\r\nBcc: victim@example.org"), "utf-8");
    const QByteArray written = s.as7BitString(true);
    QVERIFY(!written.contains('\n'));
    QVERIFY(!written.contains('\r'));
}

void BasicHeadersTest::pointerAndLengthReadsOnlyTheGivenBytes()
{
    const char line[] = "Hello world";
    Subject s;
    // The buffer goes on with " world" and its NUL comes later, so a parser that ignored the
    // length 5 would return more than "Hello".
    s.from7BitString(line, 5);
    QCOMPARE(s.asUnicodeString(), QStringLiteral("Hello"));
}

// Clearing removes the text but not the charset, which a later writing can still use.
void BasicHeadersTest::clearKeepsCharset()
{
    Subject s;
    s.fromUnicodeString(QStringLiteral("text"), "utf-8");
    s.clear();
    QVERIFY(s.isEmpty());
    QCOMPARE(s.rfc2047Charset(), QByteArray("UTF-8"));
}

// The length decides how much of the name is taken: 3 cuts "X-Foo" to "X-F", and -1 stands for a
// name that ends at its NUL.
void BasicHeadersTest::genericNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("a length shorter than the name") << QByteArray("X-Foo") << 3 << QByteArray("X-F");
    QTest::newRow("length -1 runs to the NUL") << QByteArray("X-Foo") << -1 << QByteArray("X-Foo");
    QTest::newRow("the exact length") << QByteArray("X-Foo") << 5 << QByteArray("X-Foo");
}

void BasicHeadersTest::genericNames()
{
    QFETCH(QByteArray, name);
    QFETCH(int, length);
    QFETCH(QByteArray, type);
    Generic g(name.constData(), length);
    QCOMPARE(QByteArray(g.type()), type);
    QVERIFY(g.is(type.toLower().constData()));
}

// A Generic needs both a name and a text to count as filled. Its clear() drops the name too, so
// setType() has to be called again before the object is reused.
void BasicHeadersTest::genericEmptiness()
{
    Generic g("X-Foo");
    QVERIFY(g.isEmpty());
    g.from7BitString(QByteArray("bar"));
    QVERIFY(!g.isEmpty());
    QCOMPARE(g.as7BitString(true), QByteArray("X-Foo: bar"));
    g.clear();
    QVERIFY(g.type() == nullptr);
    QVERIFY(g.isEmpty());

    // Text without a name still counts as empty, and the queries that look at the name have to
    // cope with there being none.
    Generic unnamed;
    unnamed.from7BitString(QByteArray("value"));
    QVERIFY(unnamed.isEmpty());
    QVERIFY(!unnamed.isMimeHeader());
    QVERIFY(!unnamed.is("X-Foo"));
}

// Writing does not check emptiness: the missing name leaves just the colon before the value.
// Setting a null type is allowed and keeps the header unnamed.
void BasicHeadersTest::genericWithoutNameWritesColon()
{
    Generic g;
    g.from7BitString(QByteArray("value"));
    QCOMPARE(g.as7BitString(true), QByteArray(": value"));
    g.setType(nullptr);
    QVERIFY(g.type() == nullptr);
}

void BasicHeadersTest::namedUnstructuredTypes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Subject") << QByteArray("Subject");
    QTest::newRow("Content-Description") << QByteArray("Content-Description");
    QTest::newRow("Content-Location") << QByteArray("Content-Location");
    QTest::newRow("Organization") << QByteArray("Organization");
    QTest::newRow("User-Agent") << QByteArray("User-Agent");
}

void BasicHeadersTest::namedUnstructuredTypes()
{
    QFETCH(QByteArray, name);
    std::unique_ptr<Base> h(createHeader(name));
    // The cast of a null pointer is null, so a name unknown to createHeader() fails here before h
    // is dereferenced, as does a header of another kind.
    QVERIFY(dynamic_cast<Ostrel::Headers::Generics::Unstructured *>(h.get()));
    h->from7BitString(QByteArray("some text"));
    QCOMPARE(h->as7BitString(true), name + ": some text");
}

QTEST_GUILESS_MAIN(BasicHeadersTest)

#include "tst_basicheaders.moc"
