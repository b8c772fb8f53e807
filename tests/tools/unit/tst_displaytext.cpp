// Text of a message made safe for a terminal: tools/ostrel/displaytext.cpp.
#include <QTest>

#include "displaytext.h"

// Pairs of input and expected output check how text is made fit for a terminal: control characters
// become visible escapes, and names are padded or cut to a number of columns. Each test reads its
// rows from the data function of the same name. Widths are counted in terminal columns, not in
// characters.
class DisplayTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapeControlsInText_data();
    void escapeControlsInText();
    void fitToWidth_data();
    void fitToWidth();
};

void DisplayTextTest::escapeControlsInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("lines and tabs stay") << QStringLiteral("a\tb\nc\n") << QStringLiteral("a\tb\nc\n");
    // Only the escape character is rewritten; the rest of the sequence stays as harmless visible
    // text.
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[31mred") << QStringLiteral("\\x1b[31mred");
    QTest::newRow("bell and DEL") << QStringLiteral("a\x07\x7f") << QStringLiteral("a\\x07\\x7f");
    QTest::newRow("C1 control sequence introducer") << QStringLiteral("\u009b2J") << QStringLiteral("\\x9b2J");
    QTest::newRow("CR LF is a line end") << QStringLiteral("one\r\ntwo") << QStringLiteral("one\ntwo");
    QTest::newRow("a lone CR would overwrite the line") << QStringLiteral("safe\rfake")
                                                         << QStringLiteral("safe\\x0dfake");
    QTest::newRow("no-break space and bidirectional text stay")
        << QStringLiteral("a\u00a0b \u05e9\u05dc\u05d5\u05dd") << QStringLiteral("a\u00a0b \u05e9\u05dc\u05d5\u05dd");
}

void DisplayTextTest::escapeControlsInText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(OstrelTool::escapeControlsInText(text), shown);
}

void DisplayTextTest::fitToWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("fitted");
    QTest::newRow("Latin text is padded") << QStringLiteral("Ann") << 6 << QStringLiteral("Ann   ");
    QTest::newRow("CJK characters take two columns each")
        << QString::fromUtf8("王小明") << 8 << QString::fromUtf8("王小明  ");
    // The seven characters need 14 columns. The ellipsis takes one of the 8, three characters fill
    // six of the other seven, and a space pads the last, as half a character cannot be shown.
    QTest::newRow("CJK text cut to the columns, the ellipsis included")
        << QString::fromUtf8("台灣鐵路管理局") << 8 << QString::fromUtf8("台灣鐵… ");
    // Five code points take four columns, so two spaces are added.
    QTest::newRow("combining marks take no column")
        << QString::fromUtf8("Jo\u0308rg") << 6 << QString::fromUtf8("Jo\u0308rg  ");
    QTest::newRow("Latin text cut") << QStringLiteral("Bartholomew") << 6 << QString::fromUtf8("Barth…");
}

// scan's columns line up on a terminal whatever script the names are in.
void DisplayTextTest::fitToWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, fitted);
    const QString result = OstrelTool::fitToWidth(text, width);
    QCOMPARE(result, fitted);
    // The width is measured again because a cut must also fill the column exactly.
    QCOMPARE(OstrelTool::displayWidth(result), width);
}

QTEST_GUILESS_MAIN(DisplayTextTest)
#include "tst_displaytext.moc"
