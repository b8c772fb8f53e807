// format=flowed bodies (RFC 3676) with their soft line breaks undone: plainTextFromFlowed().
#include <QTest>

#include <ostrel/readabletext.h>

using Ostrel::DelSp;
using Ostrel::plainTextFromFlowed;

// Lets QVariant carry the enum, which QTest needs for the "delSp" column and its QFETCH. It has to
// stand at global scope, ahead of both uses.
Q_DECLARE_METATYPE(Ostrel::DelSp)

class FlowedTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unflowed_data();
    void unflowed();
};

void FlowedTextTest::unflowed_data()
{
    QTest::addColumn<QString>("flowed");
    QTest::addColumn<DelSp>("delSp");
    QTest::addColumn<QString>("text");

    QTest::newRow("soft line breaks joined")
        << QStringLiteral("This is one \nparagraph written \nover three lines.") << DelSp::No
        << QStringLiteral("This is one paragraph written over three lines.");
    QTest::newRow("a fixed line ends the paragraph")
        << QStringLiteral("first \nparagraph\nsecond\n\nthird") << DelSp::No
        << QStringLiteral("first paragraph\nsecond\n\nthird");
    QTest::newRow("DelSp=yes deletes the space before the break")
        << QStringLiteral("\u65e5\u672c\u8a9e\u306e \n\u6587\u7ae0") << DelSp::Yes
        << QStringLiteral("\u65e5\u672c\u8a9e\u306e\u6587\u7ae0");
    // Only one space goes with the break: of the two before it the second is deleted and the first
    // stays as the word gap.
    QTest::newRow("DelSp=yes keeps the spaces of the text") << QStringLiteral("two  \nwords") << DelSp::Yes
                                                            << QStringLiteral("two words");
    QTest::newRow("DelSp=no keeps the space") << QStringLiteral("abc \ndef") << DelSp::No
                                              << QStringLiteral("abc def");
    QTest::newRow("quoted flowed text")
        << QStringLiteral("> quoted text \n> goes on\nmy answer") << DelSp::No
        << QStringLiteral("> quoted text goes on\nmy answer");
    // A bare ">" is an empty line at depth one. It ends the paragraph before it and comes out
    // without a trailing space.
    QTest::newRow("quote depth kept")
        << QStringLiteral(">> older \n>> text\n> newer \n> text\n>\n> more") << DelSp::No
        << QStringLiteral(">> older text\n> newer text\n>\n> more");
    // Marks are written in one form, all of them followed by one space, so ">>deep" comes back as
    // ">> deep".
    QTest::newRow("quote marks without the stuffed space")
        << QStringLiteral(">>deep \n>>text") << DelSp::No << QStringLiteral(">> deep text");
    QTest::newRow("no join across quote depths")
        << QStringLiteral("> flowed but \nnot quoted") << DelSp::No << QStringLiteral("> flowed but\nnot quoted");
    // Exactly one leading space is removed from a line, so two leave one. Marks are looked for
    // before that, which is why " >not" is text.
    QTest::newRow("space-stuffed lines")
        << QStringLiteral(" From the start\n >not a quote\n  indented") << DelSp::No
        << QStringLiteral("From the start\n>not a quote\n indented");
    QTest::newRow("space-stuffing after quote marks")
        << QStringLiteral("> >still depth one") << DelSp::No << QStringLiteral("> >still depth one");
    // "-- " ends in a space like a flowed line, yet it joins neither neighbour and keeps that
    // space, while "Regards " loses its own.
    QTest::newRow("signature separator stays a line")
        << QStringLiteral("Regards \n-- \nJ\u00fcrgen") << DelSp::No << QStringLiteral("Regards\n-- \nJ\u00fcrgen");
    // There is no next line to join, so both the soft space and the final line break go.
    QTest::newRow("a flowed last line") << QStringLiteral("end \n") << DelSp::No << QStringLiteral("end");
    QTest::newRow("CR LF line ends") << QStringLiteral("a \r\nb\r\n") << DelSp::No << QStringLiteral("a b");
    QTest::newRow("empty") << QString() << DelSp::No << QString();
}

void FlowedTextTest::unflowed()
{
    QFETCH(QString, flowed);
    QFETCH(DelSp, delSp);
    QFETCH(QString, text);
    QCOMPARE(plainTextFromFlowed(flowed, delSp), text);
}

QTEST_GUILESS_MAIN(FlowedTextTest)
#include "tst_flowedtext.moc"
