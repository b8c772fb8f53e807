// Placeholder substitution of the translation layer.
#include "lingot/lingot_p.h"

#include <QTest>

#include <clocale>

using namespace Ostrel;

// Checks how arguments are put into numbered placeholders and what comes back when no translation
// is found. One group of tests calls the free function with a whole argument list; the others go
// through LingotString, where subs() calls supply one argument at a time and toString() gives the
// result. initTestCase() has to prepare the environment first, so that the source texts come back
// unchanged.
class LingotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void substitutePlaceholders_data();
    void substitutePlaceholders();
    void subsPadsToFieldWidth_data();
    void subsPadsToFieldWidth();
    void untranslatedTextComesBack();
};

void LingotTest::initTestCase()
{
    qputenv("OSTREL_LOCALEDIR", QByteArrayLiteral(OSTREL_BINARY_DIR "/no-such-locale-directory"));
    // Asks for German on purpose: with no catalogue in the directory above, the English source
    // text must still come back.
    qputenv("LANGUAGE", "de");
    setlocale(LC_ALL, "C.UTF-8");
}

void LingotTest::substitutePlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in order") << QStringLiteral("%1 %2") << QStringList{ QStringLiteral("Monday"), QStringLiteral("08:00") }
                              << QStringLiteral("Monday 08:00");
    QTest::newRow("reordered by the translation")
        << QStringLiteral("%2, %1") << QStringList{ QStringLiteral("a"), QStringLiteral("b") } << QStringLiteral("b, a");
    // Needs a single pass over the text. Replacing %1 and then %2 in the result would give "x x"
    // instead of "%2 x".
    QTest::newRow("an argument holding a placeholder is not expanded again")
        << QStringLiteral("%1 %2") << QStringList{ QStringLiteral("%2"), QStringLiteral("x") } << QStringLiteral("%2 x");
    QTest::newRow("placeholder without argument stays")
        << QStringLiteral("%1 and %3") << QStringList{ QStringLiteral("a") } << QStringLiteral("a and %3");
    // Two digits are read as one number only if that argument exists. With ten arguments %10 is
    // the tenth; with one argument, as in the next row, it is the first followed by a literal 0.
    QTest::newRow("two-digit placeholder")
        << QStringLiteral("%10|%1") << QStringList{ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                                    QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                                    QStringLiteral("ten") }
        << QStringLiteral("ten|1");
    QTest::newRow("digit after a one-digit placeholder stays text")
        << QStringLiteral("%10") << QStringList{ QStringLiteral("a") } << QStringLiteral("a0");
    QTest::newRow("percent sign not before a digit stays")
        << QStringLiteral("100% %") << QStringList{ QStringLiteral("a") } << QStringLiteral("100% %");
    QTest::newRow("no arguments leaves the text") << QStringLiteral("Today %1") << QStringList() << QStringLiteral("Today %1");
}

void LingotTest::substitutePlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The qualification is needed: inside this class the plain name finds the test method, which
    // takes no arguments.
    QCOMPARE(Ostrel::substitutePlaceholders(text, arguments), expected);
}

void LingotTest::subsPadsToFieldWidth_data()
{
    QTest::addColumn<int>("fieldWidth");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no width") << 0 << QStringLiteral("[7]");
    QTest::newRow("right-aligned") << 3 << QStringLiteral("[**7]");
    QTest::newRow("left-aligned") << -3 << QStringLiteral("[7**]");
}

void LingotTest::subsPadsToFieldWidth()
{
    QFETCH(int, fieldWidth);
    QFETCH(QString, expected);
    const LingotString text = lingotStringd(OSTREL_TRANSLATION_DOMAIN, "[%1]");
    // Both overloads must pad alike. They are called on the same const text, so the first call
    // must not use up its %1.
    QCOMPARE(text.subs(7, fieldWidth, 10, QLatin1Char('*')).toString(), expected);
    QCOMPARE(text.subs(QStringLiteral("7"), fieldWidth, QLatin1Char('*')).toString(), expected);
}

void LingotTest::untranslatedTextComesBack()
{
    QCOMPARE(lingotd(OSTREL_TRANSLATION_DOMAIN, "Today %1"), QStringLiteral("Today %1"));
    QCOMPARE(lingotdc(OSTREL_TRANSLATION_DOMAIN, "invalid time specified", "unknown"), QStringLiteral("unknown"));
    // Successive subs() calls fill %1 and then %2; the context string does not appear in the
    // result.
    QCOMPARE(lingotStringdc(OSTREL_TRANSLATION_DOMAIN, "1. weekday, 2. time", "%1 %2")
                 .subs(QStringLiteral("Friday"))
                 .subs(QStringLiteral("10:00"))
                 .toString(),
             QStringLiteral("Friday 10:00"));
    QVERIFY(LingotString().isEmpty());
    QCOMPARE(LingotString().toString(), QString());
}

QTEST_GUILESS_MAIN(LingotTest)
#include "tst_lingot.moc"
