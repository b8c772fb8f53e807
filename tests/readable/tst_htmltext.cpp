// HTML bodies as plain text: plainTextFromHtml().
#include <QFile>
#include <QTest>

#include <ostrel/readabletext.h>

using Ostrel::plainTextFromHtml;

// Checks plainTextFromHtml() from three sides: small snippets with exact expected text, one whole
// document compared with a stored result, and extreme nesting where line length and surviving text
// are measured. Qt Test pairs a slot with the slot of the same name plus _data, which fills a
// table first; the test slot then runs once per row and fetches the columns by name. The slots
// share no state, so rows can be added or removed independently.
class HtmlTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainText_data();
    void plainText();
    void fixtureDocument();
    void deepNestingStaysBounded_data();
    void deepNestingStaysBounded();
};

void HtmlTextTest::plainText_data()
{
    // The column names and types must match the QFETCH calls in plainText(), since a mismatch
    // shows up at run time and not when compiling.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraphs") << QStringLiteral("<p>One</p><p>Two</p>") << QStringLiteral("One\n\nTwo");
    QTest::newRow("divisions and line breaks")
        << QStringLiteral("<div>a</div><div>b<br>c</div>") << QStringLiteral("a\nb\nc");
    // A single break ends the line and a second leaves an empty one; the other two of the four add
    // nothing, so the result holds two newlines.
    QTest::newRow("runs of line breaks stop at one empty line")
        << QStringLiteral("a<br><br><br><br>b") << QStringLiteral("a\n\nb");
    QTest::newRow("white space collapses") << QStringLiteral("<p>  a \n\t b  </p>") << QStringLiteral("a b");
    QTest::newRow("inline elements flow on")
        << QStringLiteral("<p><b>bold</b> and <i>it</i><span>alic</span></p>") << QStringLiteral("bold and italic");
    QTest::newRow("headings") << QStringLiteral("<h1>Title</h1>text") << QStringLiteral("Title\n\ntext");
    QTest::newRow("entities and character references")
        << QStringLiteral("<p>caf&eacute; &amp; cr&#232;me &lt;b&gt; &#x2603; &quot;q&quot;</p>")
        << QStringLiteral("café & crème <b> \u2603 \"q\"");
    // Decimal 146 is 0x92, which windows-1252 maps to U+2019, while Unicode itself has a control
    // character there. Hexadecimal references take the same path: 0x93 becomes U+201C.
    QTest::newRow("references to 128 to 159 are windows-1252 characters")
        << QStringLiteral("<p>It&#146;s &#150; &#x93;q&#x94; &#153; &#128;5</p>")
        << QStringLiteral("It\u2019s \u2013 \u201Cq\u201D \u2122 \u20AC5");
    QTest::newRow("references that windows-1252 leaves undefined stay as they are")
        << QStringLiteral("<p>a&#129;b</p>") << QStringLiteral("a\u0081b");
    QTest::newRow("no-break spaces do not collapse")
        << QStringLiteral("<p>a&nbsp;&nbsp;b</p>") << QStringLiteral("a  b");
    QTest::newRow("soft hyphens and zero width spaces vanish")
        << QStringLiteral("<p>hy&shy;phen&#8203;ated</p>") << QStringLiteral("hyphenated");
    QTest::newRow("script, style and head dropped")
        << QStringLiteral("<html><head><title>T</title><style>p { color: red }</style></head>"
                          "<body><script>document.write('x')</script><p>shown</p></body></html>")
        << QStringLiteral("shown");
    QTest::newRow("comments dropped") << QStringLiteral("a<!-- hidden -->b<!--[if mso]>mso<![endif]-->")
                                      << QStringLiteral("ab");
    QTest::newRow("hidden preview text dropped")
        << QStringLiteral("<div style=\"display: none; max-height: 0\">preview</div><p hidden>gone</p><p>body</p>")
        << QStringLiteral("body");
    // The input is already a decoded QString, so acting on the declared charset would garble the
    // umlauts.
    QTest::newRow("a meta charset changes nothing")
        << QStringLiteral("<meta charset=\"iso-8859-1\"><p>Grüße</p>") << QStringLiteral("Grüße");

    QTest::newRow("unordered list")
        << QStringLiteral("<p>Items:</p><ul><li>one</li><li>two</li></ul><p>end</p>")
        << QStringLiteral("Items:\n\n* one\n* two\n\nend");
    // Counting begins at 3 and goes on to 4; value="10" resets the counter, so the item after it
    // gets 11. The items have no end tags, so a new li has to close the one before.
    QTest::newRow("ordered list from its start")
        << QStringLiteral("<ol start=\"3\"><li>c<li>d<li value=\"10\">j<li>k</ol>")
        << QStringLiteral("3. c\n4. d\n10. j\n11. k");
    QTest::newRow("nested list")
        << QStringLiteral("<ul><li>a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul>")
        << QStringLiteral("* a\n  * b\n  * c\n* d");
    // The continuation indent equals the width of the marker: "1. " takes three columns, so
    // "second" follows three spaces.
    QTest::newRow("item lines after the first are indented")
        << QStringLiteral("<ol><li>first<br>second</li></ol>") << QStringLiteral("1. first\n   second");
    QTest::newRow("definition list")
        << QStringLiteral("<dl><dt>term</dt><dd>meaning</dd></dl>") << QStringLiteral("term\n    meaning");

    QTest::newRow("link") << QStringLiteral("See <a href=\"https://example.org/a?b=c\">the page</a>.")
                          << QStringLiteral("See the page <https://example.org/a?b=c>.");
    // The address is left out when it would repeat the text. The comparison has to disregard a
    // trailing slash in the first link and the mailto: prefix in the second.
    QTest::newRow("link whose text is its address")
        << QStringLiteral("<a href=\"https://example.org/\">https://example.org</a> and "
                          "<a href=\"mailto:a@example.org\">a@example.org</a>")
        << QStringLiteral("https://example.org and a@example.org");
    QTest::newRow("links within the document show no address")
        << QStringLiteral("<a href=\"#top\">top</a> <a href=\"javascript:void(0)\">run</a> <a name=\"x\">x</a>")
        << QStringLiteral("top run x");
    QTest::newRow("image with and without alternative text")
        << QStringLiteral("<img src=\"logo.png\" alt=\"Example Corp\"> text <img src=\"pixel.gif\">")
        << QStringLiteral("[Example Corp] text");
    // With neither text nor alternative text to show, the address stands alone, so the link is not
    // lost.
    QTest::newRow("image link") << QStringLiteral("<a href=\"https://example.org/\"><img src=\"b.png\"></a>")
                                << QStringLiteral("<https://example.org/>");

    // Tabs separate cells and newlines separate rows. Bob's empty last cell leaves no tab at the
    // end of the line.
    QTest::newRow("table")
        << QStringLiteral("<table><tr><th>Name</th><th>Age</th></tr>"
                          "<tr><td> Alice </td><td>30</td></tr><tr><td>Bob</td><td></td></tr></table>")
        << QStringLiteral("Name\tAge\nAlice\t30\nBob");
    // Block content in the cells turns the separator from a tab into a newline.
    QTest::newRow("layout table of blocks")
        << QStringLiteral("<table><tr><td><div>left</div></td><td><div>right</div></td></tr></table>")
        << QStringLiteral("left\nright");

    // The newline directly after the pre tag is dropped, but both empty lines before the tab stay,
    // unlike the limit of one empty line in ordinary text.
    QTest::newRow("preformatted text kept")
        << QStringLiteral("<p>code:</p><pre>\n  a  b\n\n\n\tc</pre><p>after</p>")
        << QStringLiteral("code:\n\n  a  b\n\n\n\tc\n\nafter");
    QTest::newRow("quotation")
        << QStringLiteral("<p>I wrote:</p><blockquote><p>one</p><p>two</p></blockquote><p>Reply</p>")
        << QStringLiteral("I wrote:\n\n> one\n>\n> two\n\nReply");
    // Marks of nested levels are joined without a space, and the empty lines around the inner
    // quotation carry the outer level's single mark with no trailing space.
    QTest::newRow("nested quotation")
        << QStringLiteral("<blockquote type=\"cite\">a<blockquote>b</blockquote>c</blockquote>")
        << QStringLiteral("> a\n>\n>> b\n>\n> c");
    QTest::newRow("list in a quotation")
        << QStringLiteral("<blockquote><ul><li>x</li></ul></blockquote>") << QStringLiteral("> * x");
    // The + operators bind tighter than <<, so the three pieces reach the row as one value for the
    // text column.
    QTest::newRow("horizontal rule")
        << QStringLiteral("<body>a<hr>b</body>") << QStringLiteral("a\n") + QString(40, QLatin1Char('-')) + QStringLiteral("\nb");

    QTest::newRow("unclosed paragraphs and items")
        << QStringLiteral("<p>one<p>two<ul><li>three<li>four</ul>") << QStringLiteral("one\n\ntwo\n\n* three\n* four");
    QTest::newRow("bad nesting") << QStringLiteral("<div><b>bold <i>both</b> italic</i></div>")
                                 << QStringLiteral("bold both italic");
    QTest::newRow("stray end tags and a cell outside a table")
        << QStringLiteral("<body></div>a</p><td>cell</td></span>b") << QStringLiteral("acellb");
    QTest::newRow("a tag cut off at the end")
        << QStringLiteral("<p>text</p><a href=\"https://x.org/") << QStringLiteral("text");
    QTest::newRow("an unterminated comment") << QStringLiteral("text<!-- never closed") << QStringLiteral("text");
    // A "<" followed by a space does not start a tag, so it stays as text.
    QTest::newRow("not HTML at all") << QStringLiteral("just text, 1 < 2") << QStringLiteral("just text, 1 < 2");
    QTest::newRow("empty") << QString() << QString();
}

void HtmlTextTest::plainText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(plainTextFromHtml(html), text);
}

// A newsletter as they come: a layout table, a list, links, entities, a script, a style
// sheet, a hidden preview and markup a browser has to mend.
void HtmlTextTest::fixtureDocument()
{
    // The directory macro must expand to a string literal, because it is joined to the path at
    // compile time.
    QFile html(QStringLiteral(OSTREL_SOURCE_DIR "/tests/readable/data/newsletter.html"));
    QFile text(QStringLiteral(OSTREL_SOURCE_DIR "/tests/readable/data/newsletter.txt"));
    QVERIFY(html.open(QIODevice::ReadOnly) && text.open(QIODevice::ReadOnly));
    const QString actual = plainTextFromHtml(QString::fromUtf8(html.readAll()));
    const QString expected = QString::fromUtf8(text.readAll());
    // The stored text ends with a newline that the converter does not produce, so one is added
    // here, in the written copy and in the final comparison.
    if (actual + QLatin1Char('\n') != expected) {
        QFile out(QStringLiteral(OSTREL_BINARY_DIR "/newsletter.txt.actual"));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(actual.toUtf8() + '\n');
        }
    }
    // QCOMPARE returns from the function on failure, so it has to come after the actual output has
    // been written for comparing by hand.
    QCOMPARE(actual + QLatin1Char('\n'), expected);
}

void HtmlTextTest::deepNestingStaysBounded_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    // Each opening piece carries one x, so after repetition the number of x characters equals the
    // depth.
    QTest::newRow("quotations") << QStringLiteral("<blockquote>x") << QStringLiteral("</blockquote>");
    QTest::newRow("lists") << QStringLiteral("<ul><li>x") << QStringLiteral("</li></ul>");
    QTest::newRow("divisions") << QStringLiteral("<div>x") << QStringLiteral("</div>");
}

// Nesting deeper than any real mail does not make lines of that many marks, and far
// deeper still neither exhausts the stack nor loses text.
void HtmlTextTest::deepNestingStaysBounded()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    // Depth 100 is enough to break the line limit if marks grew unchecked: lists indented two
    // columns per level would reach 99 * 2 + 3 = 201 characters. Depth 20000 strains recursion.
    for (const int depth : {100, 20000}) {
        const QString text = plainTextFromHtml(open.repeated(depth) + close.repeated(depth));
        // The cast gives both arguments the same type, which QCOMPARE requires; count() returns
        // int in Qt 5 and qsizetype in Qt 6.
        QCOMPARE(int(text.count(QLatin1Char('x'))), depth);
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // The limit is 68 characters: 32 levels at two columns each, plus four for the last
            // marker and the text. The failure message is cut to 80 characters, as a faulty line
            // could be thousands long.
            QVERIFY2(line.size() <= 2 * 32 + 4, qPrintable(line.left(80)));
        }
    }
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(HtmlTextTest)
#include "tst_htmltext.moc"
