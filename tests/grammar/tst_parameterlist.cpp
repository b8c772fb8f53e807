// Parameter lists with the RFC 2231 extensions.
#include "diagnostics.h"
#include "exactinput.h"

#include <ostrel/headerparsing.h>

#include <QTest>

#include <initializer_list>
#include <utility>

using namespace Ostrel;
using namespace Ostrel::HeaderParsing;

using ParameterMap = QMap<QString, QString>;
// Checks how a parameter list turns into a map from name to value, including extended values,
// numbered sections and damaged input. Most cases are table rows: each gives the raw bytes, the
// expected map, the charset reported back and a message, and one test function parses the bytes
// and compares all of them. Two further tests build long section lists in a loop and look at the
// joined value. The map type is registered with Qt's meta-type system here, since table columns
// and QFETCH carry it by type.
Q_DECLARE_METATYPE(ParameterMap)

namespace {

// Keys and values as UTF-8 literals.
ParameterMap params(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    ParameterMap map;
    for (const auto &entry : entries) {
        // Both strings are read as UTF-8, so names such as Grüße.txt work only while this file is
        // saved in that encoding. If a key is listed twice, insert keeps the later value.
        map.insert(QString::fromUtf8(entry.first), QString::fromUtf8(entry.second));
    }
    return map;
}

} // namespace

class ParameterListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parameterList_data();
    void parameterList();
    void continuationsInNumericOrder();
    void tenThousandContinuations();
};

void ParameterListTest::parameterList_data()
{
    QTest::addColumn<QByteArray>("input");
    // Each row expects true: a damaged parameter is left out or repaired, and the list as a whole
    // still succeeds.
    QTest::addColumn<bool>("ok");
    // The alias is used because QMap<QString, QString> contains a comma, which a macro such as
    // QFETCH or Q_DECLARE_METATYPE would take as the border between two arguments.
    QTest::addColumn<ParameterMap>("parameters");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("diagnostic");

    QTest::newRow("two plain parameters") << QByteArray("; charset=us-ascii; format=flowed") << true
                                          << params({{"charset", "us-ascii"}, {"format", "flowed"}}) << QByteArray()
                                          << QString();
    QTest::newRow("name lower-cased, value kept") << QByteArray("; CHARSET=\"UTF-8\"") << true
                                                  << params({{"charset", "UTF-8"}}) << QByteArray() << QString();
    // The value has three parts divided by single quotes: charset, language (empty here) and
    // percent-encoded text. %C3%BC becomes ü and %C3%9F becomes ß in UTF-8.
    QTest::newRow("extended value") << QByteArray("; name*=utf-8''Gr%C3%BC%C3%9Fe.txt") << true
                                    << params({{"name", "Grüße.txt"}}) << QByteArray("utf-8")
                                    << QString();
    QTest::newRow("extended continuations") << QByteArray("; name*0*=utf-8''Gr%C3%BC; name*1*=%C3%9Fe.txt") << true
                                            << params({{"name", "Grüße.txt"}})
                                            << QByteArray("utf-8") << QString();
    QTest::newRow("quoted continuations") << QByteArray("; name*0=\"part1\"; name*1=\"part2\"") << true
                                          << params({{"name", "part1part2"}}) << QByteArray() << QString();
    // The extended form wins by its kind, not by its position: both forms share the key filename,
    // and b.txt is the one that stays.
    QTest::newRow("extended form wins over plain") << QByteArray("; filename=\"a.txt\"; filename*=utf-8''b.txt") << true
                                                   << params({{"filename", "b.txt"}}) << QByteArray("utf-8")
                                                   << QString();
    QTest::newRow("unquoted 8-bit file name kept, read as Latin-1")
        << QByteArray("; filename=Gr\xfc\xdf" "e.txt; size=3") << true
        << params({{"filename", "Grüße.txt"}, {"size", "3"}}) << QByteArray() << QStringLiteral("8Bit character");
    QTest::newRow("an unquoted value with spaces runs to the next semicolon")
        << QByteArray("; filename=This is a test.txt; size=3") << true
        << params({{"filename", "This is a test.txt"}, {"size", "3"}}) << QByteArray() << QString();
    // Spaces inside the unquoted value are kept, but the two at the end of the list are trimmed
    // off.
    QTest::newRow("an unquoted value with spaces at the end of the list")
        << QByteArray("; name=My Report 2026.pdf  ") << true << params({{"name", "My Report 2026.pdf"}})
        << QByteArray() << QString();
    // Here the word after the space contains an equals sign, so it starts a new parameter. In the
    // two rows above, the words after a space have none and are read as part of the value.
    QTest::newRow("missing semicolon tolerated") << QByteArray("; a=1 b=2") << true
                                                 << params({{"a", "1"}, {"b", "2"}}) << QByteArray() << QString();
    QTest::newRow("unterminated quoted value costs only itself")
        << QByteArray("; a=1; b=\"unterminated") << true << params({{"a", "1"}}) << QByteArray() << QString();
    // The quote before x is never closed, so b is dropped; reading goes on at the semicolon inside
    // the would-be string, which saves c.
    QTest::newRow("unterminated quoted value, later parameter kept")
        << QByteArray("; a=1; b=\"x; c=2") << true << params({{"a", "1"}, {"c", "2"}}) << QByteArray() << QString();
    QTest::newRow("no charset in an extended value") << QByteArray("; name*=foo") << true
                                                     << params({{"name", "foo"}}) << QByteArray()
                                                     << QStringLiteral("No charset in extended-initial-value.");
    // With a single quote mark the part before it still counts as the charset and the rest as the
    // text, so utf-8 is reported and foo is kept.
    QTest::newRow("no language in an extended value") << QByteArray("; name*=utf-8'foo") << true
                                                      << params({{"name", "foo"}}) << QByteArray("utf-8")
                                                      << QStringLiteral("No language in extended-initial-value.");
    // Without a known charset the percent signs are not decoded either, so %20 stays as three
    // characters. The name of the charset is still handed back.
    QTest::newRow("unknown charset leaves the value undecoded")
        << QByteArray("; name*=x-unknown''a%20b") << true << params({{"name", "a%20b"}}) << QByteArray("x-unknown")
        << QStringLiteral("unknown Charset: \"");
    QTest::newRow("empty value at the very end") << QByteArray("; title=") << true << params({{"title", ""}})
                                                 << QByteArray() << QString();
    // Differs from the row above only in what follows: an empty value at the very end is kept as
    // an empty string, while one in front of a semicolon removes the parameter.
    QTest::newRow("empty value before another parameter drops it")
        << QByteArray("; title=; x=1") << true << params({{"x", "1"}}) << QByteArray() << QString();
    // An extended value in quotes is read as the extended value.
    QTest::newRow("star name with a quoted value") << QByteArray("; name*=\"a b\"") << true
                                                   << params({{"name", "a b"}}) << QByteArray()
                                                   << QStringLiteral("No charset in extended-initial-value");
    QTest::newRow("quoted extended value") << QByteArray("; filename*=\"iso-8859-1''Fr%F6sche.txt\"") << true
                                           << params({{"filename", "Frösche.txt"}}) << QByteArray("iso-8859-1")
                                           << QString();
    QTest::newRow("quoted extended boundary") << QByteArray("; boundary*=\"us-ascii''=_b%3D1\"") << true
                                              << params({{"boundary", "=_b=1"}}) << QByteArray("us-ascii")
                                              << QString();
    QTest::newRow("quoted extended sections") << QByteArray("; name*0*=\"utf-8''Gr%C3%BC\"; name*1*=\"%C3%9Fe\"")
                                              << true << params({{"name", "Grüße"}}) << QByteArray("utf-8")
                                              << QString();
    // RFC 6532 section 3.2: raw UTF-8 is read as UTF-8, other 8-bit bytes
    // as ISO-8859-1.
    QTest::newRow("UTF-8 in a quoted value") << QByteArray("; name=\"ci\xc3\xab" "le.txt\"") << true
                                             << params({{"name", "ciële.txt"}}) << QByteArray()
                                             << QStringLiteral("8Bit character");
    QTest::newRow("UTF-8 in a token value") << QByteArray("; name=ci\xc3\xab" "le.txt") << true
                                            << params({{"name", "ciële.txt"}}) << QByteArray()
                                            << QStringLiteral("8Bit character");
    // A lone EB followed by the letter l is not valid UTF-8, so the value falls back to
    // ISO-8859-1, where EB is ë. The row above reaches the same text from the UTF-8 pair C3 AB.
    QTest::newRow("ISO-8859-1 in a token value") << QByteArray("; name=ci\xeb" "le.txt") << true
                                                 << params({{"name", "ciële.txt"}}) << QByteArray()
                                                 << QStringLiteral("8Bit character");
    QTest::newRow("star name with an empty value at the end") << QByteArray("; name*=") << true
                                                              << params({{"name", ""}}) << QByteArray()
                                                              << QStringLiteral("but value is empty!");
    QTest::newRow("encoded-word in a quoted value") << QByteArray("; name=\"=?utf-8?q?J=C3=B6rg?=.txt\"") << true
                                                    << params({{"name", "Jörg.txt"}}) << QByteArray()
                                                    << QString();
    QTest::newRow("text beyond ISO-8859-1 is not encoded again")
        << QByteArray("; name=\"=?utf-8?q?=E6=97=A5?= =?broken\"") << true << params({{"name", "日=?broken"}})
        << QByteArray() << QString();
    QTest::newRow("a character split between two quoted encoded-words stays whole")
        << QByteArray("; name=\"=?utf-8?B?0LTQ?= =?utf-8?B?vtC6LnBkZg==?=\"") << true
        << params({{"name", "док.pdf"}}) << QByteArray() << QString();
    // The counterpart to the row above: words in different charsets must not be decoded as one
    // run. E9 is é in ISO-8859-1, and C3 A9 is é in UTF-8.
    QTest::newRow("adjacent quoted encoded-words of two charsets each keep their own")
        << QByteArray("; name=\"=?iso-8859-1?q?=E9?= =?utf-8?q?=C3=A9?=\"") << true << params({{"name", "éé"}})
        << QByteArray() << QString();
    // The first equals sign ends the name and the second begins the encoded-word. Unlike the
    // quoted row further up, this form also reports the charset of the word.
    QTest::newRow("encoded-word as an unquoted value") << QByteArray("; name==?utf-8?q?J=C3=B6rg?=.txt") << true
                                                       << params({{"name", "Jörg.txt"}}) << QByteArray("utf-8")
                                                       << QString();
    QTest::newRow("slash in a token value") << QByteArray("; type=text/plain") << true
                                            << params({{"type", "text/plain"}}) << QByteArray() << QString();
    QTest::newRow("comments and semicolons around") << QByteArray(" (c) ;; a = 1 (d) ;") << true
                                                    << params({{"a", "1"}}) << QByteArray() << QString();
    QTest::newRow("a name that only begins like another stays its own")
        << QByteArray("; name*0=a; name*1=b; namex=c") << true << params({{"name", "ab"}, {"namex", "c"}})
        << QByteArray() << QString();
    // A section needs a number after the star. As x is none, name*x is not joined to name and
    // remains a key with the star in it.
    QTest::newRow("a star key that is no section stays its own")
        << QByteArray("; name*0=a; name*x=c") << true << params({{"name", "a"}, {"name*x", "c"}}) << QByteArray()
        << QString();
    QTest::newRow("sections win over the plain form") << QByteArray("; name=plain; name*0=a; name*1=b") << true
                                                      << params({{"name", "ab"}}) << QByteArray() << QString();
    // The charset of section 0 also covers section 1, where %E9 becomes é. Section 2 has no star
    // at its end, so it is taken literally with its leading space: caf, é and " au lait" are
    // joined.
    QTest::newRow("continuation without a charset of its own uses the initial one")
        << QByteArray("; name*0*=iso-8859-1''caf; name*1*=%E9; name*2=\" au lait\"") << true
        << params({{"name", "café au lait"}}) << QByteArray("iso-8859-1") << QString();
    QTest::newRow("a parameter without a name costs only itself")
        << QByteArray("; =x; charset=utf-8") << true << params({{"charset", "utf-8"}}) << QByteArray() << QString();
    QTest::newRow("a parameter without a value costs only itself")
        << QByteArray("; a=1; broken; c=2") << true << params({{"a", "1"}, {"c", "2"}}) << QByteArray()
        << QString();
    QTest::newRow("a name without a value at the end") << QByteArray("; a=1; broken") << true
                                                       << params({{"a", "1"}}) << QByteArray() << QString();
    QTest::newRow("an unquoted value with equals signs is read whole")
        << QByteArray("; boundary=----=_Part_1==; a=1") << true
        << params({{"boundary", "----=_Part_1=="}, {"a", "1"}}) << QByteArray() << QString();
    // %C3 ends the first section and %A9 begins the second; together they are é. The bytes of both
    // sections have to be joined before they are decoded, or each half would be invalid.
    QTest::newRow("a character split between extended sections stays whole")
        << QByteArray("; name*0*=utf-8''a%C3; name*1*=%A9b") << true << params({{"name", "aéb"}})
        << QByteArray("utf-8") << QString();
    QTest::newRow("a character split over three sections, then a plain one")
        << QByteArray("; name*0*=utf-8''%E6; name*1*=%97; name*2*=%A5; name*3=x") << true
        << params({{"name", "日x"}}) << QByteArray("utf-8") << QString();
    // In ISO-2022-JP an escape sequence switches the character set until the next one. The switch
    // is made in section 0, the two bytes 46 and 7C of 日 lie in different sections, and section 1
    // switches back to ASCII, so the decoder's state must last across the border.
    QTest::newRow("a stateful charset across sections")
        << QByteArray("; name*0*=iso-2022-jp''%1B%24B%46; name*1*=%7C%1B%28B") << true << params({{"name", "日"}})
        << QByteArray("iso-2022-jp") << QString();
    // The charset of a is not lent to name, whose %20 therefore stays undecoded. The reported
    // charset is still utf-8, from the first parameter.
    QTest::newRow("no charset after another parameter's")
        << QByteArray("; a*=utf-8''x; name*=foo%20") << true << params({{"a", "x"}, {"name", "foo%20"}})
        << QByteArray("utf-8") << QStringLiteral("No charset in extended-initial-value.");
    QTest::newRow("empty list") << QByteArray() << true << ParameterMap() << QByteArray() << QString();
}

void ParameterListTest::parameterList()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(ParameterMap, parameters);
    QFETCH(QByteArray, charset);
    QFETCH(QString, diagnostic);
    const DiagnosticsCapture diagnostics;
    ExactInput in(input);
    ParameterMap result;
    QByteArray usedCharset;
    QCOMPARE(parseParameterListWithCharset(in.cursor, in.end, result, usedCharset), ok);
    // Whole maps are compared, so an extra key, such as a section that was not joined, fails just
    // like a missing one.
    QCOMPARE(result, parameters);
    // Compared in lower case, so the charset column has to be written in lower case.
    QCOMPARE(usedCharset.toLower(), charset);
    if (diagnostic.isEmpty()) {
        QCOMPARE(diagnostics.all(), QStringList());
    } else {
        QVERIFY2(diagnostics.contains(diagnostic), qPrintable(diagnostics.all().join(QLatin1Char('|'))));
    }
}

void ParameterListTest::continuationsInNumericOrder()
{
    // RFC 2231 section 3: sections join in the order of their numbers,
    // whatever their order in the header or as text.
    QByteArray input;
    QString expected;
    // Counts down, so the input starts with name*11 and ends with name*0. Two-digit numbers are
    // needed: sorted as text, 10 and 11 would come before 2 and give s0s1s10s11s2.
    for (int i = 11; i >= 0; --i) {
        input += "; name*" + QByteArray::number(i) + "=s" + QByteArray::number(i);
    }
    for (int i = 0; i <= 11; ++i) {
        expected += QStringLiteral("s%1").arg(i);
    }
    ExactInput in(input);
    ParameterMap result;
    QVERIFY(parseParameterList(in.cursor, in.end, result));
    QCOMPARE(result.value(QStringLiteral("name")), expected);
    // The twelve sections leave a single key behind; none of them may survive under its own name
    // with a star.
    QCOMPARE(result.size(), 1);
}

void ParameterListTest::tenThousandContinuations()
{
    // Only section 0 carries the charset, and its name is already in the starting string. That is
    // why the loop adds a new name only from i = 1 on.
    QByteArray input("; filename*0*=utf-8''");
    QString expected;
    for (int i = 0; i < 10000; ++i) {
        if (i > 0) {
            input += "; filename*" + QByteArray::number(i) + "*=";
        }
        // A percent sign takes exactly two hex digits, so in section 12 the bytes %C3%A912 are é
        // followed by the text 12. The numbers make each section differ, so a lost or misplaced
        // one shows up in the joined value é0é1é2 and so on to é9999.
        input += "%C3%A9" + QByteArray::number(i);
        expected += QStringLiteral("é%1").arg(i);
    }
    ExactInput in(input);
    ParameterMap result;
    QVERIFY(parseParameterList(in.cursor, in.end, result));
    QCOMPARE(result.value(QStringLiteral("filename")), expected);
}

// Defines main() for this file as well, so it has to be built as a program of its own and cannot
// be linked together with the lexical tests.
QTEST_GUILESS_MAIN(ParameterListTest)
#include "tst_parameterlist.moc"
