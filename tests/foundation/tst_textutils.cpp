// Character classes, quoting and line-end conversions.
#include <QTest>

#include <ostrel/util.h>

#include "foundation/charclasses_p.h"

using namespace Ostrel;

// Feeds tables of small inputs to the character class tests, the quoting functions and the
// line-end conversions, and compares each result with a literal. Each "_data" slot fills the rows
// that Qt Test then passes, one at a time, to the slot of the same name without the suffix; no
// state is kept between rows. Functions that exist for both QString and QByteArray, or for arrays
// and C strings, get the same row through each form where the row suits both.
class TextUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void characterClasses_data();
    void characterClasses();
    void nulAndEightBitAreNeverMembers();
    void isUsAscii_data();
    void isUsAscii();
    void addQuotes_data();
    void addQuotes();
    void removeQuotes_data();
    void removeQuotes();
    void crlfToLf_data();
    void crlfToLf();
    void lfToCrlf_data();
    void lfToCrlf();
    void crToLf_data();
    void crToLf();
};

void TextUtilsTest::characterClasses_data()
{
    // The columns pair a character with its expected membership in four sets. The rows favour
    // characters on which the sets differ: '/' may stand in an atom but not in a token, '.' the
    // other way round, and a backslash is special for quoting but not for parameters.
    QTest::addColumn<char>("c");
    QTest::addColumn<bool>("atom");
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("quotingSpecial");
    QTest::addColumn<bool>("parameterSpecial");

    QTest::newRow("letter") << 'q' << true << true << false << false;
    QTest::newRow("digit") << '7' << true << true << false << false;
    QTest::newRow("slash is atext, a tspecial") << '/' << true << false << false << true;
    QTest::newRow("equals is atext, a tspecial") << '=' << true << false << true << true;
    QTest::newRow("question mark is atext, a tspecial") << '?' << true << false << false << true;
    QTest::newRow("dot is a token char, not atext") << '.' << false << true << true << true;
    QTest::newRow("space is in no class but parameter specials") << ' ' << false << false << false << true;
    QTest::newRow("double quote") << '"' << false << false << true << true;
    QTest::newRow("backslash") << '\\' << false << false << true << false;
    QTest::newRow("at sign") << '@' << false << false << true << true;
    QTest::newRow("tilde") << '~' << true << true << false << false;
    QTest::newRow("apostrophe") << '\'' << true << true << false << false;
    QTest::newRow("DEL") << '\x7f' << false << false << false << false;
    QTest::newRow("ESC is a parameter special") << '\x1b' << false << false << false << true;
}

void TextUtilsTest::characterClasses()
{
    QFETCH(char, c);
    QFETCH(bool, atom);
    QFETCH(bool, token);
    QFETCH(bool, quotingSpecial);
    QFETCH(bool, parameterSpecial);
    // Plain char may be signed, so the value is converted before it reaches the class functions.
    const auto u = static_cast<unsigned char>(c);
    QCOMPARE(isAtomChar(u), atom);
    QCOMPARE(isTokenChar(u), token);
    QCOMPARE(isQuotingSpecial(u), quotingSpecial);
    QCOMPARE(isEncodedWordSpecial(u), quotingSpecial); // the same fourteen
    QCOMPARE(isParameterSpecial(u), parameterSpecial);
}

void TextUtilsTest::nulAndEightBitAreNeverMembers()
{
    // The counter is an int on purpose: an unsigned char could never exceed 0xFF, and the loop
    // would not end.
    for (int c = 0x80; c <= 0xFF; ++c) {
        const auto u = static_cast<unsigned char>(c);
        QVERIFY(!isAtomChar(u) && !isTokenChar(u) && !isHeaderWhitespace(u) && !isFoldingWhitespace(u));
    }
    QVERIFY(!isAtomChar(0) && !isTokenChar(0) && !isHeaderWhitespace(0));
    // The two whitespace sets differ in the line ends: CR and LF count as header whitespace, but
    // not as folding whitespace.
    QVERIFY(isHeaderWhitespace('\r') && isHeaderWhitespace('\n') && isHeaderWhitespace('\t') && isHeaderWhitespace(' '));
    QVERIFY(isFoldingWhitespace(' ') && isFoldingWhitespace('\t'));
    QVERIFY(!isFoldingWhitespace('\n') && !isFoldingWhitespace('\r'));
}

void TextUtilsTest::isUsAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty string") << QString() << true;
    // This string holds one NUL character and is not empty. Together the rows put U+0000 outside
    // the accepted range, while DEL is inside and an empty string passes.
    QTest::newRow("U+0000") << QString(QChar(0)) << false;
    QTest::newRow("accented letter") << QStringLiteral("caf\u00e9") << false;
    QTest::newRow("DEL is still ASCII") << QStringLiteral("a\x7f") << true;
    QTest::newRow("plain sentence") << QStringLiteral("Hello, World!") << true;
}

void TextUtilsTest::isUsAscii()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // The qualification is needed: inside the class the plain name finds the test slot, which
    // hides the library function. The same goes for addQuotes and removeQuotes below.
    QCOMPARE(Ostrel::isUsAscii(text), expected);
}

void TextUtilsTest::addQuotes_data()
{
    // Quotes are added when a special character asks for them or when force is set; a space or a
    // non-ASCII letter does not ask. Inside added quotes, a quote or backslash gets a backslash
    // before it, so a\b becomes "a\\b".
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("expected");
    QTest::newRow("space needs no quotes") << QStringLiteral("John Smith") << false << QStringLiteral("John Smith");
    QTest::newRow("comma") << QStringLiteral("Smith, John") << false << QStringLiteral("\"Smith, John\"");
    QTest::newRow("inner quotes are escaped") << QStringLiteral("say \"hi\"") << false << QStringLiteral("\"say \\\"hi\\\"\"");
    QTest::newRow("dot") << QStringLiteral("a.b") << false << QStringLiteral("\"a.b\"");
    QTest::newRow("backslash is escaped") << QStringLiteral("a\\b") << false << QStringLiteral("\"a\\\\b\"");
    QTest::newRow("forced empty string") << QString() << true << QStringLiteral("\"\"");
    QTest::newRow("empty string without force") << QString() << false << QString();
    QTest::newRow("forced plain word") << QStringLiteral("abc") << true << QStringLiteral("\"abc\"");
    QTest::newRow("non-ASCII needs no quotes") << QStringLiteral("J\u00f6rg") << false << QStringLiteral("J\u00f6rg");
}

void TextUtilsTest::addQuotes()
{
    QFETCH(QString, input);
    QFETCH(bool, force);
    QFETCH(QString, expected);
    // The function changes its argument, so it works on a copy; input is needed again for the byte
    // form.
    QString text = input;
    Ostrel::addQuotes(text, force);
    QCOMPARE(text, expected);

    // The byte form is tried only with ASCII rows, so the row with the accented letter checks the
    // QString form alone.
    if (Ostrel::isUsAscii(input) || input.isEmpty()) {
        QByteArray bytes = input.toLatin1();
        Ostrel::addQuotes(bytes, force);
        QCOMPARE(bytes, expected.toLatin1());
    }
}

void TextUtilsTest::removeQuotes_data()
{
    // Quotes are dropped wherever they stand, and a backslash is an escape only between them. For
    // "a\"b" the opening quote goes, the backslash goes and keeps the quote after it, and the
    // closing quote goes, which leaves a"b. An escape with nothing after it is dropped, as in the
    // row with the trailing backslash.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("escaped quote stays literal") << QStringLiteral("\"a\\\"b\"") << QStringLiteral("a\"b");
    QTest::newRow("backslash outside quotes stays") << QStringLiteral("a\\b") << QStringLiteral("a\\b");
    QTest::newRow("lone opening quote") << QStringLiteral("\"abc") << QStringLiteral("abc");
    QTest::newRow("quoted middle") << QStringLiteral("x \"y z\" w") << QStringLiteral("x y z w");
    QTest::newRow("trailing backslash inside quotes") << QStringLiteral("\"ab\\") << QStringLiteral("ab");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("nul byte kept") << QStringLiteral("\"a") + QChar(0) + QStringLiteral("b\"") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
}

void TextUtilsTest::removeQuotes()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString text = input;
    Ostrel::removeQuotes(text);
    QCOMPARE(text, expected);

    QByteArray bytes = input.toLatin1();
    Ostrel::removeQuotes(bytes);
    QCOMPARE(bytes, expected.toLatin1());
}

void TextUtilsTest::crlfToLf_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lone CR stays") << QByteArray("a\r\nb\rc") << QByteArray("a\nb\rc");
    QTest::newRow("no CR LF") << QByteArray("a\nb") << QByteArray("a\nb");
    // Only the CR directly before the LF belongs to the pair; the one before it stays.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\n") << QByteArray("a\r\n");
    // The lengths are given because a C string would end at the NUL: five bytes go in and four
    // come out.
    QTest::newRow("nul bytes kept") << QByteArray("a\0\r\nb", 5) << QByteArray("a\0\nb", 4);
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("CR LF at both ends") << QByteArray("\r\na\r\n\r\nb\r\n") << QByteArray("\na\n\nb\n");
    // Long inputs go thirty-two bytes a step: pairs at every place of a
    // step and across the edge between two, lone CRs beside them.
    QByteArray longInput;
    QByteArray longExpected;
    for (int i = 0; i < 200; ++i) {
        const QByteArray line = QByteArray(i % 37, 'x') + (i % 5 == 0 ? "\r" : "") + (i % 3 == 0 ? "\r\r\n" : "\r\n");
        longInput += line;
        longExpected += QByteArray(i % 37, 'x') + (i % 5 == 0 ? "\r" : "") + (i % 3 == 0 ? "\r\n" : "\n");
    }
    QTest::newRow("long lines of every length") << longInput << longExpected;
    // Two steps of thirty-two cover 64 of the 72 bytes, so the pair lies in the remainder.
    QTest::newRow("a pair right at the end") << QByteArray(70, 'y') + "\r\n" << QByteArray(70, 'y') + "\n";
    QTest::newRow("only pairs") << QByteArray("\r\n").repeated(40) << QByteArray("\n").repeated(40);
}

void TextUtilsTest::crlfToLf()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(CRLFtoLF(input), expected);
    // The C string form ends at the first NUL, so rows containing one are left to the array form.
    if (!input.contains('\0')) {
        QCOMPARE(CRLFtoLF(input.constData()), expected);
    }

    // In place: the array is converted, a copy that shared it is not.
    const QByteArray original(input.constData(), input.size());
    // This copy shares its data with input until it is written to, so the conversion must detach
    // first. The variable original was built from pointer and size and has its own bytes, which
    // makes it a sound reference for input.
    QByteArray converted = input;
    Ostrel::convertCRLFtoLF(converted);
    QCOMPARE(converted, expected);
    QCOMPARE(input, original);
    QByteArray alone(input.constData(), input.size());
    // The array has a buffer of its own here, and constData() does not detach. The same address
    // afterwards shows that the conversion reused the buffer instead of allocating another.
    const char *const bytes = alone.constData();
    Ostrel::convertCRLFtoLF(alone);
    QCOMPARE(alone, expected);
    // An empty array has no buffer of its own in Qt, so its address would say nothing.
    if (!alone.isEmpty()) {
        QCOMPARE(alone.constData(), bytes);
    }
}

// The first LF decides for the whole input. If a CR stands before it, the data counts as converted
// and later bare LFs stay. If not, every LF gets a CR, even one that already has it, which gives
// CR CR LF. An LF at the very start has no byte before it and counts as bare.
void TextUtilsTest::lfToCrlf_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("bare LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("first LF already has CR") << QByteArray("a\r\nb\nc") << QByteArray("a\r\nb\nc");
    QTest::newRow("later CR LF gains a second CR") << QByteArray("a\nb\r\nc") << QByteArray("a\r\nb\r\r\nc");
    QTest::newRow("no LF") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("LF first byte") << QByteArray("\nx") << QByteArray("\r\nx");
}

void TextUtilsTest::lfToCrlf()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(LFtoCRLF(input), expected);
}

// Here the first CR decides. Followed by LF, it leaves the data unchanged; otherwise every CR
// becomes LF, so a later CR LF turns into two line feeds. A CR as the last byte has nothing after
// it and is converted.
void TextUtilsTest::crToLf_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\nb");
    QTest::newRow("CR LF data unchanged") << QByteArray("\r\nabc") << QByteArray("\r\nabc");
    QTest::newRow("later CR LF becomes LF LF") << QByteArray("a\rb\r\nc") << QByteArray("a\nb\n\nc");
    QTest::newRow("CR as last byte") << QByteArray("ab\r") << QByteArray("ab\n");
    QTest::newRow("no CR") << QByteArray("a\nb") << QByteArray("a\nb");
}

void TextUtilsTest::crToLf()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(CRtoLF(input), expected);
    // No row holds a NUL, so the C string form sees the same bytes as the array form.
    QCOMPARE(CRtoLF(input.constData()), expected);
}

QTEST_GUILESS_MAIN(TextUtilsTest)
#include "tst_textutils.moc"
