// Text bodies whose charset is the default (none given, or US-ASCII) but which hold
// 8-bit bytes: Content::decodedText().
#include <QTest>

#include <ostrel/content.h>

// Each row gives a whole raw message and the text that decodedText() must return once setContent()
// and parse() have run. With no charset or US-ASCII declared, a body that is valid UTF-8
// throughout is expected as UTF-8 and any other as Latin-1. A declared ISO-8859-1 or UTF-8 is
// followed as given. The rows share no state, since the test function builds a new message for
// each.
class TextCharsetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodedText_data();
    void decodedText();
};

void TextCharsetTest::decodedText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");

    const QByteArray plain = "Content-Type: text/plain\n\n";
    const QByteArray ascii = "Content-Type: text/plain; charset=US-ASCII\n\n";
    QTest::newRow("no MIME headers, UTF-8 bytes") << QByteArray("Subject: x\n\ncaf\xc3\xa9 cr\xc3\xa8me\n")
                                                  << QStringLiteral("café crème");
    QTest::newRow("no MIME headers, Latin-1 bytes") << QByteArray("Subject: x\n\ncaf\xe9 cr\xe8me\n")
                                                    << QStringLiteral("café crème");
    // The literal is split before the "e" because a hex escape takes in every hex digit after it:
    // "\x9fe" would be a single escape, too large for a char.
    QTest::newRow("no charset, UTF-8 bytes") << plain + "Gr\xc3\xbc\xc3\x9f" "e\n" << QStringLiteral("Grüße");
    QTest::newRow("no charset, Latin-1 bytes") << plain + "Gr\xfc\xdf" "e\n" << QStringLiteral("Grüße");
    QTest::newRow("declared US-ASCII, UTF-8 bytes") << ascii + "\xe2\x82\xac 5\n" << QStringLiteral("€ 5");
    QTest::newRow("declared US-ASCII, Latin-1 bytes") << ascii + "\xa3 5\n" << QStringLiteral("£ 5");
    // One byte that is no UTF-8 makes the whole body Latin-1: no U+FFFD, no mixture.
    QTest::newRow("mostly UTF-8 with one stray byte")
        << plain + "\xc3\xa9 and \xe9\n" << QStringLiteral("\u00c3\u00a9 and \u00e9");
    QTest::newRow("overlong UTF-8 form is no UTF-8") << plain + "a\xc0\xaf\n" << QStringLiteral("a\u00c0\u00af");
    // E2 82 begins a three-byte sequence (E2 82 AC is the euro sign) whose last byte is missing,
    // so both bytes are expected as Latin-1 characters.
    QTest::newRow("a sequence cut at the end is no UTF-8") << plain + "a\xe2\x82" << QStringLiteral("a\u00e2\u0082");
    QTest::newRow("quoted-printable 8-bit bytes")
        << QByteArray("Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\ncaf=C3=A9\n")
        << QStringLiteral("café");
    QTest::newRow("ASCII text as it is") << plain + "plain text\n" << QStringLiteral("plain text");
    QTest::newRow("a declared charset is kept")
        << QByteArray("Content-Type: text/plain; charset=iso-8859-1\n\ncaf\xc3\xa9\n") << QStringLiteral("caf\u00c3\u00a9");
    QTest::newRow("declared UTF-8 is kept")
        << QByteArray("Content-Type: text/plain; charset=utf-8\n\ncaf\xc3\xa9\n") << QStringLiteral("café");
}

void TextCharsetTest::decodedText()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    Ostrel::Message m;
    m.setContent(message);
    m.parse();
    // The final line feed of a body is not part of the expected text: "plain text\n" gives "plain
    // text".
    QCOMPARE(m.decodedText(), text);
}

QTEST_GUILESS_MAIN(TextCharsetTest)
#include "tst_textcharset.moc"
