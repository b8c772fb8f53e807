// Head and body, header lines, unfolding and folding (RFC 2822 section 2.2).
#include <QRandomGenerator>
#include <QTest>

#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include "foundation/headerblock_p.h"

#include <memory>
#include <vector>

using namespace Ostrel;

namespace {

// Takes over the raw pointers, so the headers are deleted when the result goes out of scope, also
// when a failed QCOMPARE returns early. The caller must not delete them or pass the same vector
// twice.
std::vector<std::unique_ptr<Headers::Base>> owned(const QVector<Headers::Base *> &headers)
{
    std::vector<std::unique_ptr<Headers::Base>> result;
    for (Headers::Base *h : headers) {
        result.emplace_back(h);
    }
    return result;
}

// Numbers the words so that a lost or moved one shows: a count of 2 gives "Subject: word0 word1".
// Each word brings its own leading space, so nothing trails the last one.
QByteArray wordsLine(const QByteArray &name, int count)
{
    QByteArray line = name + ':';
    for (int i = 0; i < count; ++i) {
        line += " word" + QByteArray::number(i);
    }
    return line;
}

} // namespace

class HeaderBlockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void extractHeaderAndBody_data();
    void extractHeaderAndBody();
    void findValueEnd_data();
    void findValueEnd();
    void unfoldHeader_data();
    void unfoldHeader();
    void foldHeader_data();
    void foldHeader();
    void foldedLinesStayShort_data();
    void foldedLinesStayShort();
    void extractHeader_data();
    void extractHeader();
    void splitHeaderBlock_data();
    void splitHeaderBlock();
    void extractFirstHeader();
    void arbitraryBytes();
};

// The head keeps the line feed of its last line, while the line feed that forms the first empty
// line goes to neither part. In "To: a@b\n\n\nbody" the second line feed is dropped and the third
// opens the body.
void HeaderBlockTest::extractHeaderAndBody_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ordinary entity") << QByteArray("To: a@b\nSubject: x\n\nbody\n") << QByteArray("To: a@b\nSubject: x\n")
                                     << QByteArray("body\n");
    QTest::newRow("leading line feed: no head") << QByteArray("\nbody text") << QByteArray() << QByteArray("body text");
    QTest::newRow("no empty line: all head") << QByteArray("To: a@b\nSubject: x\n") << QByteArray("To: a@b\nSubject: x\n")
                                             << QByteArray();
    QTest::newRow("a body that starts with an empty line keeps it") << QByteArray("To: a@b\n\n\nbody")
                                                                     << QByteArray("To: a@b\n") << QByteArray("\nbody");
    QTest::newRow("a body of empty lines is kept whole") << QByteArray("To: a@b\n\n\n\n")
                                                         << QByteArray("To: a@b\n") << QByteArray("\n\n");
    QTest::newRow("empty content") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("NUL bytes in the body are kept") << QByteArray("A: b\n\nx\0y", 9) << QByteArray("A: b\n")
                                                    << QByteArray("x\0y", 3);
}

void HeaderBlockTest::extractHeaderAndBody()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    // Both outputs start with old content, so the rows that expect an empty head or body show that
    // the call overwrites them.
    QByteArray actualHead("stale");
    QByteArray actualBody("stale");
    HeaderParsing::extractHeaderAndBody(content, actualHead, actualBody);
    QCOMPARE(actualHead, head);
    QCOMPARE(actualBody, body);
}

// Positions are byte offsets into head, and end is the offset of the line feed that closes the
// value, or the size of head when there is none.
void HeaderBlockTest::findValueEnd_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("movedStart");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("folded");
    QTest::newRow("single line") << QByteArray("A: xyz\nB: 1\n") << 3 << 3 << 6 << false;
    // The start moves from the line feed at 2 over the blank to the "t" at 4. With the text on one
    // line only, the value does not count as folded.
    QTest::newRow("value on the continuation line only") << QByteArray("A:\n text\nB: 1\n") << 2 << 4 << 8 << false;
    QTest::newRow("folded with a tab") << QByteArray("A: x\n\ty\nB: 1\n") << 3 << 3 << 7 << true;
    QTest::newRow("continuation starting with =20") << QByteArray("A: x\n=20y\nB: 1\n") << 3 << 3 << 9 << true;
    QTest::newRow("continuation starting with =09") << QByteArray("A: x\n=09y\n") << 3 << 3 << 9 << true;
    // After a line feed, =20 and =09 stand for a blank and continue the value, as the two rows
    // above show. =41 does not, so the value ends at the line feed at 4.
    QTest::newRow("= followed by other digits ends the value") << QByteArray("A: x\n=41y\n") << 3 << 3 << 4 << false;
    QTest::newRow("empty value") << QByteArray("A:\nB: 1\n") << 2 << 2 << 2 << false;
    QTest::newRow("no final line feed") << QByteArray("A: x\n y") << 3 << 3 << 7 << true;
    QTest::newRow("line feed as last byte") << QByteArray("A: x\n") << 3 << 3 << 4 << false;
    QTest::newRow("start past the end") << QByteArray("A:") << 2 << 2 << 2 << false;
    // An invalid start comes back unchanged as the end, and nothing in the head is read as a
    // value.
    QTest::newRow("negative start") << QByteArray("A: x") << -1 << -1 << -1 << false;
}

void HeaderBlockTest::findValueEnd()
{
    QFETCH(QByteArray, head);
    QFETCH(int, start);
    QFETCH(int, movedStart);
    QFETCH(int, end);
    QFETCH(bool, folded);
    int valueStart = start;
    // Starting from the opposite of the expected flag makes the comparison fail if the call leaves
    // it unset.
    bool isFolded = !folded;
    // This has to come first: the call moves valueStart and sets isFolded, which the next two
    // lines compare.
    QCOMPARE(Ostrel::findValueEnd(head, valueStart, &isFolded), end);
    QCOMPARE(valueStart, movedStart);
    QCOMPARE(isFolded, folded);
}

// A fold becomes one space together with the white space on both sides of it, however many line
// feeds it holds. At the start or the end of the value it leaves nothing.
void HeaderBlockTest::unfoldHeader_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("fold with white space on both sides") << QByteArray("a \n\t word1 word2") << QByteArray("a word1 word2");
    QTest::newRow("leading fold dropped") << QByteArray("\n rest of it") << QByteArray("rest of it");
    QTest::newRow("trailing line feed dropped") << QByteArray("abc\n") << QByteArray("abc");
    QTest::newRow("=20 continuation") << QByteArray("abc\n=20def") << QByteArray("abc def");
    QTest::newRow("=09 continuation") << QByteArray("abc\n=09def") << QByteArray("abc def");
    // The three characters are taken as a blank only when something follows them; here they are
    // kept as text behind the space of the fold.
    QTest::newRow("=20 at the very end stays") << QByteArray("abc\n=20") << QByteArray("abc =20");
    QTest::newRow("one byte after the fold") << QByteArray("abc\n x") << QByteArray("abc x");
    QTest::newRow("several empty lines become one space") << QByteArray("a\n\n \n b") << QByteArray("a b");
    QTest::newRow("Latin-1 no-break space counts as white space") << QByteArray("a\xa0\n b") << QByteArray("a b");
    QTest::newRow("CR LF folds") << QByteArray("a\r\n b") << QByteArray("a b");
    // The lengths 6 and 5 count the NUL, which both forms of unfoldHeader have to carry through.
    QTest::newRow("NUL byte does not end the value") << QByteArray("a\0b\n c", 6) << QByteArray("a\0b c", 5);
    QTest::newRow("no fold") << QByteArray("plain") << QByteArray("plain");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void HeaderBlockTest::unfoldHeader()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(Ostrel::unfoldHeader(value), expected);
    // The form taking pointer and length must agree with the one taking a QByteArray on each row.
    QCOMPARE(Ostrel::unfoldHeader(value.constData(), static_cast<unsigned int>(value.size())), expected);
}

void HeaderBlockTest::foldHeader_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");

    // "Subject: " is 9 bytes, so 69 and 70 more give 78 and 79, the two sides of the limit.
    const QByteArray subject78 = "Subject: " + QByteArray(69, 'x');
    const QByteArray subject79 = "Subject: " + QByteArray(70, 'x');
    QTest::newRow("78 bytes unchanged") << subject78 << subject78;
    QTest::newRow("79 bytes broken after the colon") << subject79 << "Subject:\n " + QByteArray(70, 'x');
    QTest::newRow("no space to break at") << "Subject:" + QByteArray(90, 'x') << "Subject:" + QByteArray(90, 'x');
    // The first line stays at 83 bytes, because its first blank comes after them. Going over the
    // limit is accepted where there is no earlier place to break.
    QTest::newRow("no break before a non-blank byte after the colon")
        << "Subject:" + QByteArray(75, 'x') + " tail" << "Subject:" + QByteArray(75, 'x') + "\n tail";
    // The tab itself opens the continuation line, so removing the line feed gives back the
    // original.
    QTest::newRow("tab after the colon is a break position")
        << "Subject:\t" + QByteArray(75, 'x') << "Subject:\n\t" + QByteArray(75, 'x');
    QTest::newRow("no colon") << QByteArray(90, 'x') << QByteArray(90, 'x');

    const QByteArray to = "To: alice@example.org, bob@example.org, carol@example.org, dave@example.org, "
                          "erin@example.org";
    // The first line is 76 bytes with its comma; the 17 bytes of the last address with its space
    // would make 93.
    QTest::newRow("address list breaks after the last comma that fits")
        << to << QByteArray("To: alice@example.org, bob@example.org, carol@example.org, dave@example.org,\n"
                            " erin@example.org");
    const QByteArray quotedComma = "To: \"Doe, Jane and a very long display name indeed\" <jane@example.org>, b@example.org";
    // The whole line has 85 bytes. The break comes after the comma behind the address, at 71
    // bytes, and the quoted name stays in one piece.
    QTest::newRow("comma inside quotes is no preferred break")
        << quotedComma << QByteArray("To: \"Doe, Jane and a very long display name indeed\" <jane@example.org>,\n"
                                     " b@example.org");

    // The break after the colon is taken although more words would fit beside the name. Then lines
    // fill up: word0 to word11 make 74 bytes and word12 would bring 81, while word12 to word22
    // make 77.
    QTest::newRow("subject of many words")
        << wordsLine("Subject", 30)
        << QByteArray("Subject:\n"
                      " word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11\n"
                      " word12 word13 word14 word15 word16 word17 word18 word19 word20 word21 word22\n"
                      " word23 word24 word25 word26 word27 word28 word29");
    // The limit applies to each line and not to the whole: 82 bytes in all, but lines of 10 and
    // 71, so no break is added.
    QTest::newRow("existing line breaks are respected")
        << "X-A: short\n " + QByteArray(70, 'y') << "X-A: short\n " + QByteArray(70, 'y');
}

void HeaderBlockTest::foldHeader()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(Ostrel::foldHeader(line), expected);
}

// These rows give no expected text. They are long inputs for which the test checks properties of
// the folded result, so they must contain no line feeds and must offer enough places to break.
void HeaderBlockTest::foldedLinesStayShort_data()
{
    QTest::addColumn<QByteArray>("line");
    QByteArray addresses = "Cc:";
    for (int i = 0; i < 40; ++i) {
        // Each display name has a comma inside its quotes, next to the one that separates the
        // addresses.
        addresses += " \"User " + QByteArray::number(i) + ", Dept\" <user" + QByteArray::number(i) + "@example.org>,";
    }
    // Removes the separator behind the last address.
    addresses.chop(1);
    QTest::newRow("long address list") << addresses;
    QTest::newRow("long subject") << wordsLine("Subject", 200);
    QTest::newRow("parameter list") << QByteArray("Content-Type: text/plain; charset=\"utf-8\"; format=flowed; "
                                                  "delsp=yes; name=\"a rather long file name for a text.txt\"");
    QByteArray received = "Received:";
    for (int i = 0; i < 8; ++i) {
        // The date holds two spaces in a row. A break there would lose one on unfolding, since
        // "Wed,\n  3" comes back as "Wed, 3", and the round trip below would fail.
        received += " from relay" + QByteArray::number(i) + ".example.org by mx.example.org; Wed,  3 Aug 2011";
    }
    QTest::newRow("runs of spaces are never folded") << received;
    QByteArray latin1Spaces = "X-Latin:";
    for (int i = 0; i < 30; ++i) {
        // Each third word, from word0 on, has the byte 0xa0 after its space. Unfolding counts that
        // byte as white space, so a break before such a pair would swallow it.
        latin1Spaces += (i % 3 ? " word" : " \xa0word") + QByteArray::number(i);
    }
    QTest::newRow("Latin-1 white space bytes beside a space stay") << latin1Spaces;
}

void HeaderBlockTest::foldedLinesStayShort()
{
    QFETCH(QByteArray, line);
    const QByteArray folded = Ostrel::foldHeader(line);
    QByteArray joined = folded;
    // The inputs have no line feeds of their own, so taking out all of them must restore the line
    // byte for byte.
    joined.replace('\n', QByteArray());
    QCOMPARE(joined, line); // only line feeds were inserted
    for (const QByteArray &l : folded.split('\n')) {
        QVERIFY2(l.size() <= 78, l.constData());
    }
    // Both sides are trimmed because a break right after the colon makes unfolding drop the
    // leading space that the original value still has.
    QCOMPARE(Ostrel::unfoldHeader(folded.mid(folded.indexOf(':') + 1)).trimmed(),
             line.mid(line.indexOf(':') + 1).trimmed());
}

// A name matches without regard to case, but only as a whole and at the start of a line that is
// not a continuation.
void HeaderBlockTest::extractHeader_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("upper-case name at the start") << QByteArray("SUBJECT: first\nTo: a@b\n") << QByteArray("subject")
                                                  << QByteArray("first");
    QTest::newRow("on a later line") << QByteArray("From: a@b\nSubject: later\n") << QByteArray("subject")
                                     << QByteArray("later");
    QTest::newRow("name in the middle of a line is not found")
        << QByteArray("X-Note: see Subject: nothing\n") << QByteArray("subject") << QByteArray();
    QTest::newRow("folded value is unfolded") << QByteArray("Subject: one\n two\nTo: a@b\n") << QByteArray("Subject")
                                              << QByteArray("one two");
    // The longer name in front must be passed over without ending the search.
    QTest::newRow("white space before the colon (RFC 5322 section 4.5)")
        << QByteArray("Subjects: no\nSubject : x\n") << QByteArray("Subject") << QByteArray("x");
    QTest::newRow("a longer name is another field") << QByteArray("Subjects: no\n") << QByteArray("Subject")
                                                    << QByteArray();
    QTest::newRow("only the first of two") << QByteArray("Subject: a\nSubject: b\n") << QByteArray("Subject")
                                           << QByteArray("a");
    QTest::newRow("inside a continuation line") << QByteArray("X-A: a\n Subject: b\n") << QByteArray("Subject")
                                                << QByteArray();
    // The next line starts with no blank and so is not taken as a continuation. An empty and a
    // null QByteArray compare equal, so this row can't tell an empty value from a missing field.
    QTest::newRow("empty value") << QByteArray("Subject:\nTo: a\n") << QByteArray("Subject") << QByteArray();
    QTest::newRow("empty head") << QByteArray() << QByteArray("Subject") << QByteArray();
}

void HeaderBlockTest::extractHeader()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    QCOMPARE(Ostrel::extractHeader(head, name), expected);
}

// Types and values are parallel lists in the order of the head; entry i of each describes the same
// header.
void HeaderBlockTest::splitHeaderBlock_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QList<QByteArray>>("types");
    QTest::addColumn<QList<QByteArray>>("values");

    QTest::newRow("known and unknown headers, duplicates kept")
        << QByteArray("Subject: Hello\n World\nX-Foo:bar\nTo: c@example.org\nSubject: again\n")
        << QList<QByteArray>{"Subject", "X-Foo", "To", "Subject"}
        << QList<QByteArray>{"Hello World", "bar", "c@example.org", "again"};
    // RFC 5322 section 2.2: a line without a colon is no field.
    QTest::newRow("a line without a colon is no field")
        << QByteArray("garbage\nX-A: 1\n") << QList<QByteArray>{"X-A"} << QList<QByteArray>{"1"};
    // The colon has to be looked for within one line. A search running on from the first line
    // would find the one behind the second "From" and make a name out of both lines.
    QTest::newRow("an mbox From line does not swallow the From field")
        << QByteArray("From - \nFrom: a@b.example\n") << QList<QByteArray>{"From"}
        << QList<QByteArray>{"a@b.example"};
    QTest::newRow("the continuation lines of a line without a colon go with it")
        << QByteArray("garbage\n more: x\nX-A: 1\n") << QList<QByteArray>{"X-A"} << QList<QByteArray>{"1"};
    // The continuation goes with the line before it, which is dropped, so "here: x" neither
    // becomes a field nor extends X-A.
    QTest::newRow("a colon on a continuation line makes no field")
        << QByteArray("X-A: 1\nno colon\n here: x\n") << QList<QByteArray>{"X-A"} << QList<QByteArray>{"1"};
    // RFC 5322 section 4.5: obs-optional allows white space before the colon.
    QTest::newRow("white space before the colon is accepted")
        << QByteArray("Subject : x\nTo\t: a@b.example\n") << QList<QByteArray>{"Subject", "To"}
        << QList<QByteArray>{"x", "a@b.example"};
    QTest::newRow("text after the last header is dropped")
        << QByteArray("X-A: 1\ntrailing\n") << QList<QByteArray>{"X-A"} << QList<QByteArray>{"1"};
    QTest::newRow("empty value") << QByteArray("X-Empty:\nX-B: 2\n") << QList<QByteArray>{"X-Empty", "X-B"}
                                 << QList<QByteArray>{"", "2"};
    QTest::newRow("no final line feed") << QByteArray("X-A: 1\nX-B: 2") << QList<QByteArray>{"X-A", "X-B"}
                                        << QList<QByteArray>{"1", "2"};
    QTest::newRow("=20 continuation") << QByteArray("X-A: a\n=20b\n") << QList<QByteArray>{"X-A"}
                                      << QList<QByteArray>{"a b"};
    QTest::newRow("value on the continuation line") << QByteArray("X-A:\n text\n") << QList<QByteArray>{"X-A"}
                                                    << QList<QByteArray>{"text"};
    // A colon at the start of a line still gives a header, with an empty type, and is not treated
    // like a line without a colon.
    QTest::newRow("empty name") << QByteArray(": v\n") << QList<QByteArray>{""} << QList<QByteArray>{"v"};
    QTest::newRow("empty head") << QByteArray() << QList<QByteArray>() << QList<QByteArray>();
}

void HeaderBlockTest::splitHeaderBlock()
{
    QFETCH(QByteArray, head);
    QFETCH(QList<QByteArray>, types);
    QFETCH(QList<QByteArray>, values);
    const auto headers = owned(Ostrel::splitHeaderBlock(head));
    // A mismatch ends the test here, which keeps the indexing below within both lists.
    QCOMPARE(int(headers.size()), types.size());
    for (int i = 0; i < types.size(); ++i) {
        QCOMPARE(QByteArray(headers[i]->type()), types.at(i));
        // The argument false leaves out the field name, so the string is the unfolded value alone.
        QCOMPARE(headers[i]->as7BitString(false), values.at(i));
    }
}

// Each call takes one header off the front of head and hands it to the caller to delete, so the
// calls below depend on what the earlier ones left.
void HeaderBlockTest::extractFirstHeader()
{
    QByteArray head("Subject: one\n two\nTo: x@example.org\nX-Last: z");
    std::unique_ptr<Headers::Base> first(HeaderParsing::extractFirstHeader(head));
    QVERIFY(first);
    QVERIFY(first->is("Subject"));
    QCOMPARE(first->asUnicodeString(), QStringLiteral("one two"));
    // Both lines of the folded subject are gone, and the rest starts exactly at the next name.
    QCOMPARE(head, QByteArray("To: x@example.org\nX-Last: z"));

    std::unique_ptr<Headers::Base> second(HeaderParsing::extractFirstHeader(head));
    QVERIFY(second && second->is("To"));
    // A known name gives an object of its own class, while X-Last further down comes back as
    // Generic.
    QVERIFY(dynamic_cast<Headers::To *>(second.get()));
    QCOMPARE(head, QByteArray("X-Last: z"));

    std::unique_ptr<Headers::Base> third(HeaderParsing::extractFirstHeader(head));
    QVERIFY(third && dynamic_cast<Headers::Generic *>(third.get()));
    // The last header has no line feed, and the head must still be used up completely.
    QVERIFY(head.isEmpty());

    QByteArray noHeader("no colon here\n");
    // With no field to find the result is null, yet the head is emptied. A loop that runs until
    // the head is empty therefore ends.
    QVERIFY(!HeaderParsing::extractFirstHeader(noHeader));
    QVERIFY(noHeader.isEmpty());

    QByteArray afterGarbage("no colon here\nX-A: 1\nX-B: 2\n");
    std::unique_ptr<Headers::Base> found(HeaderParsing::extractFirstHeader(afterGarbage));
    QVERIFY(found && found->is("X-A"));
    // The line without a colon is removed together with the field found after it.
    QCOMPARE(afterGarbage, QByteArray("X-B: 2\n"));
}

// Broken heads made of the bytes that matter to the splitter: every
// function stays inside the buffer, and folding only inserts line feeds.
void HeaderBlockTest::arbitraryBytes()
{
    // The line feed is listed twice to make it twice as likely. '=' with '2', '0' and '9' can form
    // =20 and =09. The list has no closing NUL, so sizeof is the number of choices and the '\0' in
    // it is a deliberate one.
    static const char alphabet[] = {'\n', '\n', ' ', '\t', ':', '=', '2', '0', '9', ',', ';', '"', '\\', '\r',
                                    'a', 'S', '\0', '\xa0', '\x85'};
    QRandomGenerator random(20470101); // fixed: a failure can be replayed
    for (int round = 0; round < 2000; ++round) {
        QByteArray head;
        // The size runs from 0 to 199, so an empty head can occur too.
        const int size = int(random.bounded(200));
        for (int i = 0; i < size; ++i) {
            head += alphabet[random.bounded(int(sizeof(alphabet)))];
        }
        // What the headers hold is not compared; the splitter has to return for any bytes, and
        // owned frees the result. The two calls after it are run in the same way.
        const auto headers = owned(Ostrel::splitHeaderBlock(head));
        Q_UNUSED(headers);
        Ostrel::unfoldHeader(head);
        Ostrel::extractHeader(head, "S");
        QByteArray line = "Subject: " + head;
        QByteArray joined = Ostrel::foldHeader(line);
        joined.replace('\n', QByteArray());
        // The random part brings line feeds of its own, so they are taken out of both sides before
        // comparing. This must come after foldHeader has seen the line with them.
        line.replace('\n', QByteArray());
        QCOMPARE(joined, line);
        QByteArray rest = head;
        while (!rest.isEmpty()) {
            const int before = rest.size();
            std::unique_ptr<Headers::Base> header(HeaderParsing::extractFirstHeader(rest));
            // Each call must shorten the rest, whether or not it returns a header. If one doesn't,
            // the check leaves the test instead of looping forever.
            QVERIFY(rest.size() < before);
        }
    }
}

// Runs the test with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(HeaderBlockTest)
#include "tst_headerblock.moc"
