// Message and NewsArticle: header shortcuts, the headers added on assembly
// and the choice of the main body part.
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/headers.h>

#include <memory>

using namespace Ostrel;

namespace {

// T cannot be deduced from the bytes, so the caller names it: Message or NewsArticle. The caller
// owns the result, and the parts and headers reached through it go with it.
template <typename T>
std::unique_ptr<T> parsed(const QByteArray &bytes)
{
    std::unique_ptr<T> m(new T);
    m->setContent(bytes);
    m->parse();
    return m;
}

// This lists the header objects the node holds, empty ones included. lineNames() lists what was
// written, and the two differ wherever assemble() makes a header that has no value yet.
QList<QByteArray> headerNames(const Content *c)
{
    QList<QByteArray> names;
    const auto headers = c->headers();
    for (const Headers::Base *h : headers) {
        names.append(QByteArray(h->type()));
    }
    return names;
}

// The names of the header lines of a head (continuation lines skipped).
QList<QByteArray> lineNames(const QByteArray &head)
{
    QList<QByteArray> names;
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        // A head ends with a line feed, so split() gives an empty last entry, which is skipped
        // here along with the folded lines.
        if (line.isEmpty() || line.startsWith(' ') || line.startsWith('\t')) {
            continue;
        }
        names.append(line.left(line.indexOf(':')));
    }
    return names;
}

// The image stands beside the alternative and not in it, which is what the image/png row of
// mainBodyPart_data() relies on. The bodies are read as "plain" and "<p>html</p>" without a line
// end, since the line feed before a delimiter belongs to the delimiter.
const QByteArray nestedAlternative =
    "From: a@example.org\nContent-Type: multipart/mixed; boundary=outer\n\n"
    "--outer\nContent-Type: multipart/alternative; boundary=alt\n\n"
    "--alt\nContent-Type: text/plain\n\nplain\n"
    "--alt\nContent-Type: text/html\n\n<p>html</p>\n"
    "--alt--\n"
    "--outer\nContent-Type: image/png\n\npng\n"
    "--outer--\n";

} // namespace

// QTest runs these slots in the order declared here, not in the order they are defined below. The
// ones ending in _data supply the rows for the test of the same name. Each test makes its own
// message.
class MessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawHeaderBytesInTheDeclaredCharset_data();
    void rawHeaderBytesInTheDeclaredCharset();
    void partHeadersInTheDeclaredCharsetReadAgainAlike();
    void newMessageWithSubject();
    void mimeVersionReadIsKept();
    void shortcutsFindParsedHeaders();
    void shortcutsWithoutCreation();
    void mimeType();
    void mainBodyPart_data();
    void mainBodyPart();
    void mainBodyPartOfSinglePart();
    void mainBodyPartOfEmptyMultipart();
    void messageBuiltFromScratch();
    void newsArticleWithoutLines();
    void newsArticleShortcuts();
    void newsArticleWithLines();
    void injectedLineBreaks_data();
    void injectedLineBreaks();
    void nullReturnPathIsKept();
};

void MessageTest::newMessageWithSubject()
{
    Message m;
    m.subject(true)->fromUnicodeString(QStringLiteral("Hello"), "us-ascii");
    m.assemble();
    // Date and From exist after assemble() but have no value, so the written head leaves them out
    // while the list of headers in the next check has them.
    QCOMPARE(m.head(), QByteArray("Subject: Hello\nMIME-Version: 1.0\n"));
    QCOMPARE(headerNames(&m), (QList<QByteArray>{"Subject", "Date", "From", "MIME-Version"}));
    // The check of the names above has to pass first: with false, a header that is not there would
    // come back as a null pointer.
    QVERIFY(m.date(false)->isEmpty());
    QVERIFY(m.from(false)->isEmpty());
    QVERIFY(m.isTopLevel());
}

void MessageTest::mimeVersionReadIsKept()
{
    auto m = parsed<Message>("MIME-Version: 1.1\nSubject: s\n\nbody\n");
    // Changing another header makes the head be written anew. The version read must then keep both
    // its value and its place, and must not become the 1.0 a new message gets.
    m->subject()->fromUnicodeString(QStringLiteral("changed"), "us-ascii");
    m->assemble();
    QCOMPARE(m->head(), QByteArray("MIME-Version: 1.1\nSubject: changed\n"));
}

void MessageTest::shortcutsFindParsedHeaders()
{
    auto m = parsed<Message>("Date: Tue, 1 Jan 2030 10:00:00 +0000\nFrom: Ann <ann@example.org>\n"
                             "Message-ID: <id@example.org>\nSubject: s\nOrganization: org\n"
                             "Reply-To: r@example.org\nTo: t@example.org\nCc: c@example.org\n"
                             "Bcc: b@example.org\nReferences: <r1@x> <r2@x>\nUser-Agent: ua\n"
                             "In-Reply-To: <r2@x>\nSender: s@example.org\n\nbody\n");
    // The shortcuts below are called without an argument and would make a header they fail to
    // find. Counting before and after shows that each one found the header that was read.
    const int count = m->headers().size();
    QCOMPARE(m->date()->dateTime().date(), QDate(2030, 1, 1));
    QCOMPARE(m->from()->addresses(), QVector<QByteArray>{"ann@example.org"});
    // The identifier comes without the angle brackets it has in the header; the same holds for the
    // lists below.
    QCOMPARE(m->messageID()->identifier(), QByteArray("id@example.org"));
    QCOMPARE(m->subject()->asUnicodeString(), QStringLiteral("s"));
    QCOMPARE(m->organization()->asUnicodeString(), QStringLiteral("org"));
    QCOMPARE(m->replyTo()->addresses(), QVector<QByteArray>{"r@example.org"});
    QCOMPARE(m->to()->addresses(), QVector<QByteArray>{"t@example.org"});
    QCOMPARE(m->cc()->addresses(), QVector<QByteArray>{"c@example.org"});
    QCOMPARE(m->bcc()->addresses(), QVector<QByteArray>{"b@example.org"});
    QCOMPARE(m->references()->identifiers().size(), 2);
    QCOMPARE(m->userAgent()->asUnicodeString(), QStringLiteral("ua"));
    QCOMPARE(m->inReplyTo()->identifiers(), QVector<QByteArray>{"r2@x"});
    QCOMPARE(m->sender()->addresses(), QVector<QByteArray>{"s@example.org"});
    QCOMPARE(m->headers().size(), count); // nothing was created
}

void MessageTest::shortcutsWithoutCreation()
{
    Message m;
    QVERIFY(!m.date(false));
    QVERIFY(!m.from(false));
    QVERIFY(!m.to(false));
    QVERIFY(m.headers().isEmpty());
    // With true an empty header is made and put into the message at once, so the next line counts
    // one although nothing was set.
    QVERIFY(m.to(true));
    QCOMPARE(m.headers().size(), 1);
}

void MessageTest::mimeType()
{
    QCOMPARE(Message::mimeType(), QStringLiteral("message/rfc822"));
}

void MessageTest::mainBodyPart_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("expectedBody"); // empty: no part
    // An empty type stands for no preference, and the first of the alternatives is taken.
    QTest::newRow("any type gives the first alternative") << QByteArray() << QByteArray("plain");
    QTest::newRow("text/plain gives the plain alternative") << QByteArray("text/plain") << QByteArray("plain");
    QTest::newRow("text/html gives the html alternative") << QByteArray("text/html") << QByteArray("<p>html</p>");
    // The message does have an image/png part, but the search settles on the alternative and does
    // not go on to the parts beside it.
    QTest::newRow("image/png is not among the alternatives") << QByteArray("image/png") << QByteArray();
}

void MessageTest::mainBodyPart()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, expectedBody);
    auto m = parsed<Message>(nestedAlternative);
    Content *part = m->mainBodyPart(type);
    // An empty expected body stands for a null result, so a row cannot ask for a part that is
    // found with an empty body.
    if (expectedBody.isEmpty()) {
        QVERIFY(!part);
    } else {
        QVERIFY(part);
        QCOMPARE(part->body(), expectedBody);
    }
}

void MessageTest::mainBodyPartOfSinglePart()
{
    auto m = parsed<Message>("Content-Type: text/html\n\n<p>x</p>\n");
    // A message without parts is its own main body part, so the pointer returned is the message
    // itself and must not be deleted apart from it.
    QCOMPARE(m->mainBodyPart(), m.get());
    QCOMPARE(m->mainBodyPart("text/html"), m.get());
    QVERIFY(!m->mainBodyPart("text/plain"));
}

void MessageTest::mainBodyPartOfEmptyMultipart()
{
    Message m;
    m.contentType()->setMimeType("multipart/mixed");
    // A multipart without members has no text to show, and the result is null, not the message as
    // in the single part case.
    QVERIFY(!m.mainBodyPart());
}

void MessageTest::messageBuiltFromScratch()
{
    const QString subject = QString::fromUtf8("Grüße – 日本語 test");
    // The offset is given in seconds: 2 * 3600 is 7200, written as +0200. The time has no
    // milliseconds, because a Date header could not carry them back.
    const QDateTime date(QDate(2031, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 2 * 3600);

    Message m;
    m.from()->addAddress("ann@example.org", QString::fromUtf8("Ann Müller"));
    // Bob and Carl stand in a named group and Dora outside it. addresses() is expected to give all
    // three in one flat list, in the order written.
    m.to()->fromUnicodeString(QStringLiteral("Friends: bob@example.org, Carl <carl@example.org>;, dora@example.org"),
                              "utf-8");
    m.cc()->addAddress("eve@example.org");
    m.subject()->fromUnicodeString(subject, "utf-8");
    m.date()->setDateTime(date);
    m.messageID()->generate("example.org");
    // The identifiers are given with their angle brackets, and the order of the calls is the order
    // in the header.
    m.references()->appendIdentifier("<first@example.org>");
    m.references()->appendIdentifier("<second@example.org>");
    m.contentType()->setMimeType("text/plain");
    m.contentType()->setCharset("utf-8");
    m.fromUnicodeString(QString::fromUtf8("Hallo\n"));
    m.assemble();

    const QByteArray written = m.encodedContent();
    // The checks read the written bytes back and compare values, so they do not depend on where
    // the writer folds a line or how it encodes a name.
    auto reread = parsed<Message>(written);
    QCOMPARE(reread->from()->mailboxes().size(), 1);
    QCOMPARE(reread->from()->mailboxes().first().name(), QString::fromUtf8("Ann Müller"));
    QCOMPARE(reread->from()->addresses(), m.from()->addresses());
    QCOMPARE(reread->to()->asUnicodeString(), m.to()->asUnicodeString());
    QCOMPARE(reread->to()->addresses(),
             (QVector<QByteArray>{"bob@example.org", "carl@example.org", "dora@example.org"}));
    QCOMPARE(reread->cc()->addresses(), QVector<QByteArray>{"eve@example.org"});
    QCOMPARE(reread->subject()->asUnicodeString(), subject);
    // QDateTime compares moments: 07:08:09 at +0200 is the same as 05:08:09 UTC.
    QCOMPARE(reread->date()->dateTime(), date);
    QVERIFY(!m.messageID()->identifier().isEmpty());
    QCOMPARE(reread->messageID()->identifier(), m.messageID()->identifier());
    QCOMPARE(reread->references()->identifiers(), m.references()->identifiers());
    // No MIME-Version was set above, so this one comes from assemble(). The false leaves out the
    // header's name and gives the bare value.
    QCOMPARE(reread->header<Headers::MIMEVersion>(false)->as7BitString(false), QByteArray("1.0"));
    // The text was set with a line end, which decodedText() does not return.
    QCOMPARE(reread->decodedText(), QStringLiteral("Hallo"));

    // The head is plain ASCII; the non-ASCII texts went out encoded.
    for (char ch : reread->head()) {
        // Where char is signed, a byte above 127 would be negative and pass the comparison; the
        // cast makes it count as 128 or more.
        QVERIFY(uchar(ch) < 0x80);
    }
}

void MessageTest::newsArticleWithoutLines()
{
    NewsArticle a;
    a.subject()->fromUnicodeString(QStringLiteral("news"), "us-ascii");
    a.assemble();
    // A news article gets a Lines header on assembly, but without a number it is empty and so does
    // not reach the head, as the next checks show.
    QVERIFY(a.header<Headers::Lines>(false));
    QVERIFY(!a.head().contains("Lines"));
    QCOMPARE(a.head(), QByteArray("Subject: news\nMIME-Version: 1.0\n"));
}

void MessageTest::newsArticleShortcuts()
{
    auto a = parsed<NewsArticle>("Newsgroups: comp.lang.c++,alt.test\nFollowup-To: alt.test\n"
                                 "Control: cancel <gone@example.org>\nSupersedes: <old@example.org>\n"
                                 "Mail-Copies-To: nobody\nLines: 2\nSubject: s\n\none\ntwo\n");
    QCOMPARE(a->newsgroups()->groups(), (QVector<QByteArray>{"comp.lang.c++", "alt.test"}));
    QVERIFY(a->newsgroups()->isCrossposted());
    QCOMPARE(a->followUpTo()->groups(), QVector<QByteArray>{"alt.test"});
    QVERIFY(a->control()->isCancel());
    QCOMPARE(a->supersedes()->identifier(), QByteArray("old@example.org"));
    QVERIFY(a->mailCopiesTo()->neverCopy());
    // This is the number read from the Lines header, while lineCount() below counts the lines of
    // the body. They agree because the sample has two lines of text.
    QCOMPARE(a->lines()->numberOfLines(), 2);
    QCOMPARE(a->lineCount(), 2);
}

void MessageTest::newsArticleWithLines()
{
    NewsArticle a;
    a.newsgroups()->setGroups({"alt.test"});
    a.setBody("one\ntwo\nthree\n");
    // The body has to be set before this line, since lineCount() counts what is there at that
    // moment: three lines here.
    a.lines()->setNumberOfLines(a.lineCount());
    a.assemble();
    // Headers come out in the order they were first asked for, with the MIME-Version added by
    // assemble() at the end. Date and From have no value and do not appear.
    QCOMPARE(lineNames(a.head()), (QList<QByteArray>{"Newsgroups", "Lines", "MIME-Version"}));
    QVERIFY(a.head().contains("Lines: 3\n"));
}

void MessageTest::injectedLineBreaks_data()
{
    // The value picks the branch in the test below. There "organization" falls to the last branch,
    // so a new row needs a branch of its own before that one.
    QTest::addColumn<QByteArray>("where");
    QTest::newRow("Subject") << QByteArray("subject");
    QTest::newRow("display name in From") << QByteArray("from");
    QTest::newRow("Newsgroups entry") << QByteArray("newsgroups");
    QTest::newRow("Control parameter") << QByteArray("control");
    QTest::newRow("Organization") << QByteArray("organization");
}

void MessageTest::injectedLineBreaks()
{
    QFETCH(QByteArray, where);
    const QByteArray injection = "\r\nBcc: victim@example.org";
    NewsArticle a;
    // The article starts with three ordinary headers, so that each row puts the line break into
    // one place of a head that is otherwise well formed.
    a.subject()->fromUnicodeString(QStringLiteral("plain"), "us-ascii");
    a.from()->addAddress("ann@example.org", QStringLiteral("Ann"));
    a.newsgroups()->setGroups({"alt.test"});
    if (where == "subject") {
        a.subject()->fromUnicodeString(QStringLiteral("hello") + QString::fromLatin1(injection), "us-ascii");
    } else if (where == "from") {
        // addAddress() adds to the list, so the plain Ann has to go first or the header would hold
        // two addresses.
        a.from()->clear();
        a.from()->addAddress("ann@example.org", QStringLiteral("Ann") + QString::fromLatin1(injection));
    } else if (where == "newsgroups") {
        a.newsgroups()->setGroups({"alt.test" + injection});
    } else if (where == "control") {
        a.control()->setCancel("<gone@example.org>" + injection);
    } else {
        // This value begins with a line break and also carries an empty line, which would end the
        // head early and turn the rest into body text.
        a.organization()->fromUnicodeString(QString::fromLatin1(injection + "\n\nbody"), "us-ascii");
    }
    a.assemble();
    const QByteArray head = a.head();

    QVERIFY2(!head.contains('\r'), head.constData());
    // An empty line inside the head would end it there for a reader.
    QVERIFY2(!head.contains("\n\n"), head.constData());
    // The word may still stand inside a value. What must not happen is that a line of the head
    // begins with it as a field name.
    QVERIFY2(!lineNames(head).contains("Bcc"), head.constData());

    auto reread = parsed<NewsArticle>(a.encodedContent());
    QVERIFY(!reread->hasHeader("Bcc"));
    // No body was set, so text found here would have come out of a header value.
    QVERIFY(reread->body().isEmpty());
    QList<QByteArray> expected;
    const auto headers = a.headers();
    for (const Headers::Base *h : headers) {
        // Empty headers are not written and cannot come back, so they are left out of the names
        // expected.
        if (!h->isEmpty()) {
            expected.append(QByteArray(h->type()));
        }
    }
    QList<QByteArray> names = headerNames(reread.get());
    names.removeAll("Content-Type"); // added by parse()
    // The order counts as well as the names: a header lost, added or split in two would show here.
    QCOMPARE(names, expected);
}

void MessageTest::nullReturnPathIsKept()
{
    // A bounce carries the null reverse-path (RFC 5321 section 4.4).
    auto m = parsed<Message>("Return-Path: <>\nFrom: mailer-daemon@example.org\nSubject: failure\n\nbody\n");
    m->assemble();
    // "<>" holds no address but is a value all the same, so the header must not be dropped as the
    // empty Date and From of a new message are.
    QVERIFY2(m->head().startsWith("Return-Path: <>\n"), m->head().constData());
    auto again = parsed<Message>(m->encodedContent());
    QCOMPARE(again->headerByType("Return-Path")->as7BitString(false), QByteArray("<>"));
}

void MessageTest::rawHeaderBytesInTheDeclaredCharset_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("textType");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("assumed");
    // "台湾鑫龙" in GB2312 and in Big5, "Jörg" in ISO-8859-1 and in UTF-8.
    const QByteArray gb2312 = "\xcc\xa8\xcd\xe5\xf6\xce\xc1\xfa";
    // The expected text for these bytes is in traditional characters, so it differs from that of
    // the GB2312 rows.
    const QByteArray big5 = "\xa5\x78\xc6\x57\xf8\xca\xc0\x73";
    QTest::newRow("GB2312 where the text is GB2312")
        << gb2312 << QByteArray("text/plain; charset=gb2312") << QStringLiteral("台湾鑫龙") << QStringLiteral("GB2312");
    QTest::newRow("Big5 where the text is Big5")
        << big5 << QByteArray("text/plain; charset=big5") << QStringLiteral("台灣鑫龍") << QStringLiteral("BIG5");
    // The body for this row is made in the test. Its first part declares us-ascii, which has no
    // 8-bit characters, so that part is passed over and the gb2312 of the html part is used.
    QTest::newRow("the first text part that names a charset, in a multipart")
        << gb2312 << QByteArray("multipart/alternative; boundary=in") << QStringLiteral("台湾鑫龙")
        << QStringLiteral("GB2312");
    QTest::newRow("ISO-8859-1 where no charset is declared")
        << QByteArray("J\xf6rg") << QByteArray("text/plain") << QStringLiteral("Jörg") << QStringLiteral("ISO-8859-1");
    // The byte f6 cannot occur in valid UTF-8, so the declared charset does not fit and ISO-8859-1
    // is taken instead.
    QTest::newRow("ISO-8859-1 where the text is UTF-8, which the bytes are not")
        << QByteArray("J\xf6rg") << QByteArray("text/plain; charset=utf-8") << QStringLiteral("Jörg")
        << QStringLiteral("ISO-8859-1");
    // The bytes c3 b6 are valid UTF-8 for ö, and that is settled before the declared charset is
    // looked at.
    QTest::newRow("UTF-8 stays UTF-8 whatever the text is")
        << QByteArray("J\xc3\xb6rg") << QByteArray("text/plain; charset=gb2312") << QStringLiteral("Jörg")
        << QStringLiteral("UTF-8");
}

// Raw 8-bit bytes in headers that are no UTF-8 are read in the charset
// the message declares for its text (its first text part's), as mail
// readers read them; the defect names the charset assumed.
void MessageTest::rawHeaderBytesInTheDeclaredCharset()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, textType);
    QFETCH(QString, shown);
    QFETCH(QString, assumed);
    QByteArray body = "text\n";
    // The parts use the boundary "in" named in the multipart row, so the two have to be changed
    // together.
    if (textType.startsWith("multipart/")) {
        body = "--in\nContent-Type: text/plain; charset=us-ascii\n\nascii\n--in\n"
               "Content-Type: text/html; charset=gb2312\n\n<p>html</p>\n--in--\n";
    }
    // The same raw bytes go into From and Subject, which shows that an address header and a text
    // header are read in the same charset.
    const QByteArray raw = "From: " + name + " <a@example.org>\nSubject: " + name
        + "\nDate: Mon, 14 Dec 2026 10:00:00 +0000\nMIME-Version: 1.0\nContent-Type: " + textType + "\n\n" + body;
    Message m;
    m.setContent(raw);
    m.parse();
    QCOMPARE(m.from(false)->displayNames(), QStringList{shown});
    QCOMPARE(m.subject(false)->asUnicodeString(), shown);
    int found = 0;
    for (const Defect &defect : m.defects()) {
        if (defect.kind() == Defect::UnencodedEightBitHeader) {
            QVERIFY2(defect.description().endsWith(QStringLiteral("read as ") + assumed),
                     qPrintable(defect.description()));
            ++found;
        }
    }
    // One defect for each of the two headers; the Date and the MIME headers are plain ASCII and
    // add none.
    QCOMPARE(found, 2);
    // Unchanged, the headers go out as they were read.
    QCOMPARE(m.encodedContent(), raw);
}

// A part's head is read in the charset of its message's text, when the
// message is read and when the part alone is read again.
void MessageTest::partHeadersInTheDeclaredCharsetReadAgainAlike()
{
    // Files before the text: their names are read in the text's charset all
    // the same, whichever is asked for first.
    const QByteArray file = "--b\nContent-Type: application/msword; name=\"\xb1\xa8\xb8\xe6.doc\"\n\nbody\n";
    const QByteArray raw = "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
        + file + file + "--b\nContent-Type: text/plain; charset=gb2312\n\ntext\n--b--\n";
    Message m;
    m.setContent(raw);
    m.parse();
    // value() gives a null pointer if the part is missing, so the next check can fail in order
    // where at() would stop the program.
    Content *part = m.contents().value(0);
    QVERIFY(part);
    // The second file is asked for first, and neither waits for the text part: the name comes out
    // right although the charset stands in a part further down.
    QCOMPARE(m.contents().value(1)->fileName(), QStringLiteral("报告.doc"));
    QCOMPARE(part->fileName(), QStringLiteral("报告.doc"));
    // The part's own bytes do not name the charset. Read again alone, it still has to find it
    // through the message it belongs to.
    part->parse();
    QCOMPARE(part->fileName(), QStringLiteral("报告.doc"));
}

// No GUI is needed, so a QCoreApplication is set up; the moc file below goes with the Q_OBJECT
// class defined in this .cpp file.
QTEST_GUILESS_MAIN(MessageTest)
#include "tst_message.moc"
