// The text of a node as a person reads it: Content::readableText().
#include <QTest>

#include <ostrel/content.h>

class ReadableTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readableText_data();
    void readableText();
    void rawTextStaysAvailable();
};

void ReadableTextTest::readableText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");

    // The umlauts come in two ways, as entities and as raw UTF-8 bytes, and both must end up as
    // the same characters.
    QTest::newRow("HTML") << QByteArray("Content-Type: text/html; charset=utf-8\n\n"
                                        "<html><body><p>Gr&uuml;&szlig;e</p><p>J\xc3\xbcrgen</p></body></html>\n")
                          << QStringLiteral("Grüße\n\nJürgen");
    QTest::newRow("HTML in quoted-printable")
        << QByteArray("Content-Type: text/html; charset=\"utf-8\"\nContent-Transfer-Encoding: quoted-printable\n\n"
                      "<div>caf=C3=A9<br>cr=C3=A8me</div>\n")
        << QStringLiteral("café\ncrème");
    // With no charset given the three bytes must still be read as UTF-8, giving one euro sign. The
    // capitals check that the media type is matched without regard to case.
    QTest::newRow("HTML without a charset, UTF-8 bytes")
        << QByteArray("Content-Type: TEXT/HTML\n\n<p>\xe2\x82\xac 5</p>\n") << QStringLiteral("€ 5");
    QTest::newRow("flowed") << QByteArray("Content-Type: text/plain; format=flowed\n\nab \ncd\n\nef\n")
                            << QStringLiteral("ab cd\n\nef");
    // Getting "abcd" and not "ab cd" shows that both parameters were recognized despite their
    // capitals.
    QTest::newRow("flowed, parameter values in capitals")
        << QByteArray("Content-Type: text/plain; format=Flowed; delsp=Yes\n\nab \ncd\n") << QStringLiteral("abcd");
    // The literal is split after \x9f because the "e" that follows is a hex digit and would be
    // taken into the escape.
    QTest::newRow("flowed, quoted")
        << QByteArray("Content-Type: text/plain; charset=utf-8; format=flowed\n\n> sch\xc3\xb6ne \n> Gr\xc3\xbc\xc3\x9f"
                      "e\nDanke\n")
        << QStringLiteral("> schöne Grüße\nDanke");
    // The space before the line break looks like a soft break, but without format=flowed nothing
    // is joined.
    QTest::newRow("fixed text stays as it is")
        << QByteArray("Content-Type: text/plain; format=fixed\n\nab \ncd\n") << QStringLiteral("ab \ncd");
    QTest::newRow("no Content-Type") << QByteArray("Subject: x\n\nline one \nline two\n")
                                     << QStringLiteral("line one \nline two");
    // An image gives an empty string. QCOMPARE treats null and empty QStrings as equal, so the row
    // doesn't tell them apart.
    QTest::newRow("not text") << QByteArray("Content-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBORw0K\n")
                              << QString();
}

void ReadableTextTest::readableText()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    Ostrel::Message m;
    m.setContent(message);
    // The content is set first and parsed next; the text is asked for only then.
    m.parse();
    QCOMPARE(m.readableText(), text);
}

void ReadableTextTest::rawTextStaysAvailable()
{
    Ostrel::Message m;
    m.setContent("Content-Type: text/html\n\n<p>a &amp; b</p>\n");
    m.parse();
    QCOMPARE(m.readableText(), QStringLiteral("a & b"));
    // The decoded text keeps tags and entities, even after readableText() was called on the same
    // message. The final line end is gone.
    QCOMPARE(m.decodedText(), QStringLiteral("<p>a &amp; b</p>"));
}

QTEST_GUILESS_MAIN(ReadableTextTest)
#include "tst_readabletext.moc"
