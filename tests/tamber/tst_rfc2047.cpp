// Tests of the RFC 2047 decoding of whole header values.
#include "tamber/tamber.h"

#include <QTest>

using namespace Tamber;

// Runs whole header values through decodeRFC2047String() and checks both results: the returned
// Unicode text and the charset name written to the second argument. Qt Test pairs a table slot
// with its function by the _data suffix and calls the function once per row, so the column names
// and types given to addColumn() must match the QFETCH lines. The forced default charset needs
// other flags and is tested without a table.
class Rfc2047Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rfc2047Examples_data();
    void rfc2047Examples();
    void decoding_data();
    void decoding();
    void usedCharset_data();
    void usedCharset();
    void forcedDefaultCharset();
};

void Rfc2047Test::rfc2047Examples_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("decoded");
    // RFC 2047 section 8
    QTest::newRow("word in a comment") << QByteArray("(=?ISO-8859-1?Q?a?=)") << QStringLiteral("(a)");
    QTest::newRow("word then text") << QByteArray("(=?ISO-8859-1?Q?a?= b)") << QStringLiteral("(a b)");
    // White space between two adjacent encoded words is dropped, while the space before the plain
    // "b" in the row above is kept.
    QTest::newRow("adjacent words join") << QByteArray("(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)") << QStringLiteral("(ab)");
    QTest::newRow("adjacent words with two spaces")
        << QByteArray("(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)") << QStringLiteral("(ab)");
    // The line break and its indent count as one run of white space between words and vanish as a
    // whole.
    QTest::newRow("adjacent words across a fold")
        << QByteArray("(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)") << QStringLiteral("(ab)");
    QTest::newRow("underscore is a space") << QByteArray("(=?ISO-8859-1?Q?a_b?=)") << QStringLiteral("(a b)");
    // A space wanted between adjacent words has to be encoded inside one of them, here as the
    // underscore that opens the second word.
    QTest::newRow("space encoded in the second word")
        << QByteArray("(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)") << QStringLiteral("(a b)");
    QTest::newRow("Keith Moore") << QByteArray("=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>")
                                 << QStringLiteral("Keith Moore <moore@cs.utk.edu>");
    QTest::newRow("Keld Joern Simonsen") << QByteArray("=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?=")
                                         << QStringLiteral("Keld J\u00f8rn Simonsen");
    QTest::newRow("Andre Pirard") << QByteArray("=?ISO-8859-1?Q?Andr=E9?= Pirard") << QStringLiteral("Andr\u00e9 Pirard");
    // The split falls inside a word: the first part ends in "yo" and the second starts with "u",
    // so any space put between them would show.
    QTest::newRow("B words in two charsets")
        << QByteArray("=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n    =?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=")
        << QStringLiteral("If you can read this you understand the example.");
    // The Hebrew letters are expected in the order of their bytes, ED E5 EC F9 first, without
    // reordering for display.
    QTest::newRow("Nathaniel Borenstein") << QByteArray("Nathaniel Borenstein <nsb@thumper.bellcore.com> (=?iso-8859-8?b?7eXs+SDv4SDp7Oj08A==?=)")
                                          << QStringLiteral("Nathaniel Borenstein <nsb@thumper.bellcore.com> (\u05dd\u05d5\u05dc\u05e9 \u05df\u05d1 \u05d9\u05dc\u05d8\u05e4\u05e0)");
    // RFC 2231 section 5
    QTest::newRow("language suffix of RFC 2231") << QByteArray("=?US-ASCII*EN?Q?Keith_Moore?=") << QStringLiteral("Keith Moore");
}

void Rfc2047Test::rfc2047Examples()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QString, decoded);
    // The charset is a required output argument; its value is checked in usedCharset() only.
    QByteArray usedCS;
    QCOMPARE(decodeRFC2047String(encoded, usedCS), decoded);
}

void Rfc2047Test::decoding_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("defaultCharset");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("plain ASCII") << QByteArray("Hello World") << QByteArray() << QStringLiteral("Hello World");
    // QCOMPARE treats a null and an empty QString as equal, so this row does not tell them apart.
    QTest::newRow("empty value") << QByteArray() << QByteArray() << QString();
    // Only white space between two encoded words is dropped; next to plain text both double spaces
    // survive.
    QTest::newRow("text around a word keeps its spaces")
        << QByteArray("Re:  =?UTF-8?Q?caf=C3=A9?=  now") << QByteArray() << QStringLiteral("Re:  caf\u00e9  now");
    QTest::newRow("lower-case encoding and charset")
        << QByteArray("=?utf-8?b?Y2Fmw6k=?=") << QByteArray() << QStringLiteral("caf\u00e9");
    QTest::newRow("lower-case hex in Q") << QByteArray("=?iso-8859-1?q?Andr=e9?=") << QByteArray() << QStringLiteral("Andr\u00e9");
    // The last two words carry C3 and A4, the two halves of one UTF-8 character. The bytes of
    // adjacent words must therefore be joined before they are converted; converting word by word
    // would lose the final U+00E4.
    QTest::newRow("character split across two words")
        << QByteArray("=?UTF-8?B?w6Q=?= =?UTF-8?B?w7Y=?= =?UTF-8?B?w6k=?= =?UTF-8?B?ww==?= =?UTF-8?B?pA==?=")
        << QByteArray() << QStringLiteral("\u00e4\u00f6\u00e9\u00e4");
    // Seven base64 digits hold 42 bits, enough for the five bytes 63 61 66 C3 A9; the two spare
    // bits are ignored.
    QTest::newRow("missing base64 padding") << QByteArray("=?UTF-8?B?Y2Fmw6k?=") << QByteArray() << QStringLiteral("caf\u00e9");
    QTest::newRow("spaces inside Q text tolerated")
        << QByteArray("=?ISO-8859-1?Q?a b?=") << QByteArray() << QStringLiteral("a b");
    // A word left literal counts as plain text, so the space between it and the decoded word
    // stays.
    QTest::newRow("unknown charset stays literal")
        << QByteArray("=?x-no-such-charset?Q?abc?= =?UTF-8?Q?d?=") << QByteArray()
        << QStringLiteral("=?x-no-such-charset?Q?abc?= d");
    QTest::newRow("unknown encoding stays literal") << QByteArray("=?UTF-8?X?abc?=") << QByteArray() << QStringLiteral("=?UTF-8?X?abc?=");
    QTest::newRow("unterminated word stays literal") << QByteArray("=?UTF-8?Q?abc") << QByteArray() << QStringLiteral("=?UTF-8?Q?abc");
    // Giving up on the first "=?" must not skip the rest of the value: the scan has to find the
    // complete word further on.
    QTest::newRow("unterminated word before a good one")
        << QByteArray("=?UTF-8?Q?abc =?UTF-8?Q?d?=") << QByteArray() << QStringLiteral("=?UTF-8?Q?abc d");
    QTest::newRow("truncated at every field")
        << QByteArray("x =? =?UTF-8 =?UTF-8? =?UTF-8?Q =?UTF-8?Q? =") << QByteArray()
        << QStringLiteral("x =? =?UTF-8 =?UTF-8? =?UTF-8?Q =?UTF-8?Q? =");
    QTest::newRow("empty charset stays literal") << QByteArray("=?" "?Q?a?=") << QByteArray() << QStringLiteral("=?" "?Q?a?=");
    QTest::newRow("empty encoded text") << QByteArray("a =?UTF-8?Q?" "?= b") << QByteArray() << QStringLiteral("a  b");
    QTest::newRow("equals sign in text before a word")
        << QByteArray("1+1=2 =?UTF-8?Q?ok?=") << QByteArray() << QStringLiteral("1+1=2 ok");
    // Valid UTF-8 wins over the given default charset, which would have turned C3 BC into two
    // characters. The literal is split before "e" because that letter would be read as another hex
    // digit of the escape.
    QTest::newRow("8-bit UTF-8 outside words")
        << QByteArray("Gr\xc3\xbc\xc3\x9f" "e") << QByteArray("ISO-8859-1") << QStringLiteral("Gr\u00fc\u00dfe");
    // A lone byte 80 cannot be UTF-8, so the default charset applies, and windows-1252 has the
    // euro sign there.
    QTest::newRow("8-bit non-UTF-8 read with the default charset")
        << QByteArray("Preis: 5\x80") << QByteArray("windows-1252") << QStringLiteral("Preis: 5\u20ac");
    QTest::newRow("8-bit with empty default is ISO-8859-1")
        << QByteArray("Gr\xfc\xdf" "e") << QByteArray() << QStringLiteral("Gr\u00fc\u00dfe");
    QTest::newRow("8-bit with unknown default is ISO-8859-1")
        << QByteArray("Gr\xfc\xdf" "e") << QByteArray("x-unknown") << QStringLiteral("Gr\u00fc\u00dfe");
    // C0 AF is a two-byte form of "/", which strict UTF-8 forbids. The check must reject it, and
    // the bytes then fall back to ISO-8859-1, one character each.
    QTest::newRow("overlong UTF-8 is not UTF-8")
        << QByteArray("\xc0\xaf") << QByteArray() << QStringLiteral("\u00c0\u00af");
    // The explicit length 3 is needed on both sides, since without it the literals would end at
    // the NUL.
    QTest::newRow("NUL byte is kept") << QByteArray("a\0b", 3) << QByteArray() << QString::fromLatin1("a\0b", 3);
}

void Rfc2047Test::decoding()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, defaultCharset);
    QFETCH(QString, decoded);
    QByteArray usedCS;
    QCOMPARE(decodeRFC2047String(encoded, usedCS, defaultCharset), decoded);
    // Decoding must not depend on a terminating NUL after the value.
    const QByteArray unterminated = QByteArray::fromRawData(encoded.constData(), encoded.size());
    QCOMPARE(decodeRFC2047String(unterminated, usedCS, defaultCharset), decoded);
}

void Rfc2047Test::usedCharset_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("defaultCharset");
    QTest::addColumn<QByteArray>("usedCharset");
    // The first word decides, not a later one or the default, and the name is reported in upper
    // case however the header spells it.
    QTest::newRow("charset of the first word") << QByteArray("=?iso-8859-1?q?a?= =?UTF-8?Q?b?=") << QByteArray("UTF-8")
                                               << QByteArray("ISO-8859-1");
    QTest::newRow("language suffix is dropped") << QByteArray("=?US-ASCII*EN?Q?a?=") << QByteArray() << QByteArray("US-ASCII");
    // A word that stays literal is passed over, so the first word that can be decoded sets the
    // charset.
    QTest::newRow("unknown charset is no used charset")
        << QByteArray("=?x-unknown?Q?a?= =?KOI8-R?Q?b?=") << QByteArray() << QByteArray("KOI8-R");
    QTest::newRow("no word: the default charset") << QByteArray("plain") << QByteArray("ISO-8859-1") << QByteArray("ISO-8859-1");
    // The text is valid UTF-8, so that name is reported although another default was given.
    QTest::newRow("no word, 8-bit UTF-8 text") << QByteArray("\xc3\xa9") << QByteArray("ISO-8859-1") << QByteArray("UTF-8");
}

void Rfc2047Test::usedCharset()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, defaultCharset);
    QFETCH(QByteArray, usedCharset);
    // The start value shows that the output is overwritten in each row, also when the value holds
    // no encoded word.
    QByteArray usedCS("stale");
    decodeRFC2047String(encoded, usedCS, defaultCharset);
    QCOMPARE(usedCS, usedCharset);
}

void Rfc2047Test::forcedDefaultCharset()
{
    QByteArray usedCS;
    // The word holds the UTF-8 bytes C3 A4 under a wrong label, and the raw bytes C3 B6 follow
    // outside it.
    const QByteArray encoded("=?ISO-8859-1?Q?=C3=A4?= \xc3\xb6");
    // The flag makes the default charset override the label, so C3 A4 becomes one character.
    QCOMPARE(decodeRFC2047String(encoded, usedCS, "UTF-8", ForceDefaultCharset), QStringLiteral("\u00e4 \u00f6"));
    QCOMPARE(usedCS, QByteArray("UTF-8"));
    // Without the flag the label holds and C3 A4 becomes two Latin-1 characters, while the raw
    // bytes outside the word are still recognized as UTF-8.
    QCOMPARE(decodeRFC2047String(encoded, usedCS, "UTF-8"), QStringLiteral("\u00c3\u00a4 \u00f6"));
    QCOMPARE(usedCS, QByteArray("ISO-8859-1"));
}

QTEST_GUILESS_MAIN(Rfc2047Test)
#include "tst_rfc2047.moc"
