// What assemble() writes of a message that was read: what the program did
// not change goes out as the bytes it was read from, what it changed by
// the writer's rules, and a change reaches no further than it must.
#include <QTest>
#include <QThread>

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <memory>

using namespace Ostrel;

namespace {

// setContent() hands over the raw bytes and parse() builds the headers and parts from them, so
// both calls are needed before contents() is of use. The caller owns the message; the Content
// pointers taken from it belong to its tree and must not outlive it.
std::unique_ptr<Message> parsed(const QByteArray &bytes)
{
    std::unique_ptr<Message> m(new Message);
    m->setContent(bytes);
    m->parse();
    return m;
}

// assemble() comes first so that changes made to the tree reach the bytes encodedContent()
// returns. It works on the message itself, hence the non-const reference, and a test may save the
// same message more than once.
QByteArray saved(Message &m)
{
    m.assemble();
    return m.encodedContent();
}

// Every leaf read as a program that shows a message reads it.
void readEverything(Content *node)
{
    // Passing true makes a missing header come into being. That is wanted here: the tests then
    // prove that headers made by mere reading stay out of the output.
    node->contentType(true);
    node->contentTransferEncoding(true);
    node->contentDisposition(true);
    // The address, date and subject shortcuts belong to Message, so a node that is a plain Content
    // skips them.
    if (auto *message = dynamic_cast<Message *>(node)) {
        message->subject(true);
        message->from(true);
        message->date(true);
        message->to(true);
    }
    const QVector<Content *> subNodes = node->contents();
    if (subNodes.isEmpty()) {
        // The results are dropped on purpose. The calls are made for what they might leave behind
        // in the node, which must not show in the bytes saved later.
        node->decodedContent();
        node->decodedSize();
        node->decodedText();
        node->readableText();
        node->size();
    }
    for (Content *c : subNodes) {
        // This takes one call a level, which suits the shallow inputs it is used on; the test with
        // 40000 levels does not go through here.
        readEverything(c);
    }
}

// The tests reach the parts by index: 0 is the plain text, 1 the alternative with quoted-printable
// text at 0 and html at 1, and 2 is data.bin. They also search for pieces of this text, such as
// "<p>html" and the inner closing delimiter, so a change here must be followed there. The two
// spaces after the first outer delimiter tell a delimiter line written as read from one written
// anew.
const QByteArray multipartMessage = "From: a@example.org\n"
                                    "Subject: parts\n"
                                    "Content-Type: multipart/mixed; boundary=outer\n"
                                    "\n"
                                    "preamble\n"
                                    "--outer  \n"
                                    "Content-Type: text/plain; charset=us-ascii\n"
                                    "\n"
                                    "first\n"
                                    "--outer\n"
                                    "Content-Type: multipart/alternative; boundary=inner\n"
                                    "\n"
                                    "--inner\n"
                                    "Content-Type: text/plain\n"
                                    "Content-Transfer-Encoding: quoted-printable\n"
                                    "\n"
                                    "caf=C3=A9 =\n"
                                    "au lait\n"
                                    "--inner\n"
                                    "Content-Type: text/html\n"
                                    "\n"
                                    "<p>html</p>\n"
                                    "--inner--\n"
                                    "--outer\n"
                                    "Content-Type: application/octet-stream; name=data.bin\n"
                                    "Content-Transfer-Encoding: base64\n"
                                    "\n"
                                    "AAECAw==\n"
                                    "--outer--\n"
                                    "epilogue\n";

} // namespace

// QTest runs the private slots in the order they are declared and feeds each test from the slot of
// the same name ending in _data, if there is one. Each test parses or builds its own message, so
// none depends on another having run.
class EditingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedAsRead_data();
    void savedAsRead();
    void headerChangedAlone_data();
    void headerChangedAlone();
    void leafBodyChanged();
    void memberAddedOrRemoved();
    void memberReadAgain();
    void nothingAddedThatIsNotNeeded();
    void normalizeWritesByTheRules();
    void frozenNodesAsRead_data();
    void frozenNodesAsRead();
    void headerMadeOnReadIsNotWritten();
    void builtNestingDeeperThanTheStack();
};

// A row holds just an input, because the expected output is that same input. Each one has
// something the writer would form differently if it wrote the header or body by its own rules.
void EditingTest::savedAsRead_data()
{
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("folds, no space after the colon, a name's case") << QByteArray(
        "Message-Id: <a@example.org>\nSubject:no space\n  and a fold\nX-Empty: \nReceived: one\nReceived: two\n\nbody\n");
    QTest::newRow("repeated fields that may stand once")
        << QByteArray("To: one@example.org\nTo: two@example.org\nFrom: a@example.org\nFrom: b@example.org\n\nbody\n");
    QTest::newRow("lines that are no field") << QByteArray(
        "no colon here\n continued\nFrom: a@example.org\ntrailing junk\n\nbody\n");
    QTest::newRow("a head of no field") << QByteArray(" starts with a space\nno colon\n\nbody\n");
    QTest::newRow("an unquoted parameter and a space before the equals sign")
        << QByteArray("Content-Type: multipart/related; boundary =bar\n\n--bar\n\npart\n--bar--\n");
    QTest::newRow("zone unknown and comments in addresses")
        << QByteArray("Date: Mon, 14 Dec 2026 10:00:00 -0000 (UTC)\nFrom: x@example.org (\xe5\xbc\xa0\xe4\xb8\x89)\n\nbody\n");
    // The header line is 9 + 13 + 977 + 2 = 1001 characters, over the 998 a mail line may have,
    // and the encoded-word is far over its limit of 75. Writing it by the rules would have to
    // split it.
    QTest::newRow("a long encoded-word") << QByteArray("Subject: =?us-ascii?q?" + QByteArray(977, 'a') + "?=\n\nbody\n");
    QTest::newRow("a type without a subtype and MIME-Version 2.0")
        << QByteArray("MIME-Version: 2.0\nContent-Type: BINARY;name=\"x.bin\"\n\nbytes\n");
    QTest::newRow("8-bit text under 7bit, a line over 998")
        << QByteArray("Content-Transfer-Encoding: 7bit\n\ncaf\xc3\xa9\n" + QByteArray(1200, 'x') + "\n");
    QTest::newRow("uuencoded files in a text body")
        << QByteArray("Subject: a file\n\ntext before\n\nbegin 644 a.txt\n#86)C\n`\nend\n\ntext after\n");
    // The input stops inside the second part, and no closing "--b--" may be added. The space and
    // tab after the first delimiter have to survive too.
    QTest::newRow("no closing delimiter, padding, preamble")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\npre\n--b \t\n\none\n--b\n\ntwo\n");
    QTest::newRow("a message inside in base64")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: message/rfc822\n"
                      "Content-Transfer-Encoding: base64\n\nU3ViamVjdDogaW5uZXIKCmJvZHkK\n--b--\n");
    // The first part has no bytes at all between its delimiters; the second has a header but no
    // empty line to end its head. Neither may gain a line.
    QTest::newRow("an empty part and a head without a body")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\nX-Only: head\n--b--\n");
    QTest::newRow("the nested parts of a message") << multipartMessage;
    // No line end may be added here, unlike the row of the same name in headerChangedAlone_data(),
    // where the header is changed.
    QTest::newRow("a head that ends the input") << QByteArray("Subject: no line end");
    QTest::newRow("an empty line first") << QByteArray("\nonly a body\n");
}

void EditingTest::savedAsRead()
{
    QFETCH(QByteArray, input);
    auto m = parsed(input);
    // Asked before assemble(), this is what parse() alone leaves. The next check shows that
    // assembling an unchanged message gives the same bytes.
    QCOMPARE(m->encodedContent(), input);
    QCOMPARE(saved(*m), input);
    // Reading changes nothing that is written.
    readEverything(m.get());
    QCOMPARE(saved(*m), input);
    // With true the line ends go out as CRLF. That must be the one difference from the input, even
    // in the parts copied as read.
    QCOMPARE(m->encodedContent(true), LFtoCRLF(input));
}

void EditingTest::headerChangedAlone_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // The whole old field goes, its folded second line included, and the two spaces after the
    // colon become the writer's one. The neighbours keep their place.
    QTest::newRow("in place") << QByteArray("From: a@example.org\nSubject:  old\n  folded\nX-A: 1\n\nbody\n")
                              << QByteArray("From: a@example.org\nSubject: new\nX-A: 1\n\nbody\n");
    QTest::newRow("after the lines that stood before it")
        << QByteArray("junk line\nSubject: old\n\nbody\n") << QByteArray("junk line\nSubject: new\n\nbody\n");
    // A new field goes after the last real field, which puts it before a line at the end of the
    // head that is no field.
    QTest::newRow("added at the end of the head")
        << QByteArray("From: a@example.org\ntrailing junk\n\nbody\n")
        << QByteArray("From: a@example.org\nSubject: new\ntrailing junk\n\nbody\n");
    // subject() gives the first field of that name, so the second stays in the output with its old
    // text.
    QTest::newRow("the first of two") << QByteArray("Subject: one\nSubject: two\n\nbody\n")
                                      << QByteArray("Subject: new\nSubject: two\n\nbody\n");
    // Once the field is written anew it gets the line end the input lacked.
    QTest::newRow("a head that ends the input") << QByteArray("Subject: old") << QByteArray("Subject: new\n");
    // replace() works in place, so it needs a copy of the constant.
    QTest::newRow("over a multipart") << multipartMessage
                                      << QByteArray(multipartMessage).replace("Subject: parts", "Subject: new");
}

void EditingTest::headerChangedAlone()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    auto m = parsed(input);
    // Reading first makes the headers that were missing, so the expected bytes also show that
    // changing one header does not bring those along.
    readEverything(m.get());
    m->subject()->fromUnicodeString(QStringLiteral("new"), "us-ascii");
    QCOMPARE(saved(*m), expected);
}

void EditingTest::leafBodyChanged()
{
    // The leaf's body and its transfer encoding are written anew; its
    // other headers, the delimiter lines and every other part as read.
    auto m = parsed(multipartMessage);
    Content *html = m->contents().at(1)->contents().at(1);
    html->fromUnicodeString(QStringLiteral("<p>caf\u00e9</p>\n"));
    const QByteArray written = saved(*m);
    // This ends with the empty line that closes the html part's head. The new transfer encoding
    // header goes in before that line, so the comparison below leaves off the last byte.
    const QByteArray before = multipartMessage.left(multipartMessage.indexOf("<p>html"));
    // The line feed before the delimiter is taken along, so this part begins right where the old
    // "<p>html</p>" ended.
    const QByteArray after = multipartMessage.mid(multipartMessage.indexOf("\n--inner--"));
    QVERIFY2(written.startsWith(before.left(before.size() - 1)), written.constData());
    QVERIFY(written.endsWith(after));
    // What is left between the two kept stretches: it starts one byte before the end of "before",
    // and the + 1 makes up for that byte in the length.
    const QByteArray leaf = written.mid(before.size() - 1, written.size() - before.size() - after.size() + 1);
    QVERIFY2(leaf.startsWith("Content-Transfer-Encoding: "), leaf.constData());
    Message reread;
    reread.setContent(written);
    reread.parse();
    // decodedText() gives the text without its final line end, so the expected string lacks the
    // one that was set.
    QCOMPARE(reread.contents().at(1)->contents().at(1)->decodedText(), QStringLiteral("<p>caf\u00e9</p>"));
}

void EditingTest::memberAddedOrRemoved()
{
    // The delimiter lines of that multipart are written anew, its boundary
    // kept; the parts kept and everything around it go out as read.
    auto m = parsed(multipartMessage);
    Content *alternative = m->contents().at(1);
    auto *added = new Content;
    added->contentType()->setMimeType("text/plain");
    added->setBody("added\n");
    alternative->addContent(added);
    QByteArray expected = multipartMessage;
    // The body "added\n" keeps its own line end and the delimiter brings another before it, hence
    // the empty line. In the same way the rewritten closing line ends in a line feed and the outer
    // delimiter, still as read, begins with one.
    expected.replace("<p>html</p>\n--inner--\n",
                     "<p>html</p>\n--inner\nContent-Type: text/plain\n\nadded\n\n--inner--\n\n");
    QCOMPARE(saved(*m), expected);

    auto again = parsed(multipartMessage);
    again->removeContent(again->contents().at(2), true);
    const QByteArray written = saved(*again);
    // The 9 is the length of "preamble\n", so everything up to the first outer delimiter is
    // compared.
    QVERIFY2(written.startsWith(multipartMessage.left(multipartMessage.indexOf("preamble\n") + 9)), written.constData());
    // The two spaces that stood after this delimiter are gone, which shows that the line was
    // written anew.
    QVERIFY(written.contains("\n--outer\nContent-Type: text/plain; charset=us-ascii\n\nfirst\n--outer\n"));
    // The inner multipart was not touched, so its closing line is followed directly by the outer
    // one, without the extra empty line seen above.
    QVERIFY(written.endsWith("<p>html</p>\n--inner--\n--outer--\nepilogue\n"));
    QVERIFY(!written.contains("data.bin"));
}

void EditingTest::memberReadAgain()
{
    // A member given bytes of its own and parsed again is new to its
    // multipart: it goes out between delimiter lines written anew.
    auto m = parsed(multipartMessage);
    Content *first = m->contents().at(0);
    // setContent() replaces the bytes the part was read from; parse() then has to run again for
    // its headers and body to match them.
    first->setContent("Content-Type: text/plain\n\nreplaced\n");
    first->parse();
    const QByteArray written = saved(*m);
    QVERIFY2(written.contains("\n--outer\nContent-Type: text/plain\n\nreplaced\n"), written.constData());
    QVERIFY(!written.contains("first\n"));
    Message reread;
    reread.setContent(written);
    reread.parse();
    QCOMPARE(reread.contents().size(), 3);
    // The line end stays in the body because the new delimiter brings a line feed of its own. In
    // the message as first read, the line feed after "first" belonged to the delimiter.
    QCOMPARE(reread.contents().at(0)->body(), QByteArray("replaced\n"));
}

void EditingTest::nothingAddedThatIsNotNeeded()
{
    // A header changed adds no MIME header; a body set that needs a
    // transfer encoding brings the MIME-Version that makes it one.
    auto m = parsed("From: a@example.org\nSubject: s\n\nplain\n");
    m->subject()->fromUnicodeString(QStringLiteral("t"), "us-ascii");
    QCOMPARE(saved(*m), QByteArray("From: a@example.org\nSubject: t\n\nplain\n"));

    m->contentType()->setCharset("utf-8");
    // The é becomes two bytes above 127 in UTF-8, so the body no longer fits the 7-bit default and
    // needs a transfer encoding header.
    m->fromUnicodeString(QStringLiteral("caf\u00e9\n"));
    const QByteArray written = saved(*m);
    QVERIFY2(written.contains("Content-Transfer-Encoding: "), written.constData());
    QVERIFY(written.contains("MIME-Version: 1.0\n"));
    QVERIFY(written.startsWith("From: a@example.org\nSubject: t\n"));
}

void EditingTest::normalizeWritesByTheRules()
{
    auto m = parsed("Message-Id: <a@example.org>\nSubject:x\nContent-Type: text/plain; charset=us-ascii\n\nbody\n");
    // Without this call the unchanged headers would go out as read. It gives up those bytes, so
    // the name's case, the space after the colon and the quotes around the charset come from the
    // writer, and MIME-Version is added.
    m->normalize();
    QCOMPARE(saved(*m), QByteArray("Message-ID: <a@example.org>\nSubject: x\nContent-Type: text/plain; "
                                   "charset=\"us-ascii\"\nMIME-Version: 1.0\n\nbody\n"));
}

void EditingTest::frozenNodesAsRead_data()
{
    QTest::addColumn<bool>("beforeParse");
    QTest::newRow("frozen before parse()") << true;
    QTest::newRow("frozen after parse()") << false;
}

// Frozen before parse(), the whole message is covered from its root; frozen afterwards, just the
// inner multipart is. Both changes are made inside that multipart, so the same bytes are expected
// either way.
void EditingTest::frozenNodesAsRead()
{
    // A frozen node is written as read whatever changed in it, also a
    // nested multipart.
    QFETCH(bool, beforeParse);
    Message m;
    m.setContent(multipartMessage);
    if (beforeParse) {
        m.setFrozen(true);
    }
    m.parse();
    Content *alternative = m.contents().at(1);
    if (!beforeParse) {
        alternative->setFrozen(true);
    }
    alternative->contents().at(0)->setBody("changed\n");
    alternative->removeContent(alternative->contents().at(1), true);
    QCOMPARE(saved(m), multipartMessage);
}

void EditingTest::headerMadeOnReadIsNotWritten()
{
    // Asked for with create true, a header is there to be set; until it is,
    // the head stays as read.
    auto m = parsed("From: a@example.org\n\nbody\n");
    m->cc()->addresses();
    // This header is left empty to the end, so the last check also shows that it stays out when
    // the head is changed by the Cc.
    m->contentTransferEncoding()->encoding();
    QCOMPARE(saved(*m), QByteArray("From: a@example.org\n\nbody\n"));
    m->cc()->addAddress("c@example.org");
    QCOMPARE(saved(*m), QByteArray("From: a@example.org\nCc: c@example.org\n\nbody\n"));
}

// A tree a program builds may nest deeper than calls would go: assemble(),
// the writer, normalize() and the destructor walk it with stacks of their
// own. The tree is built and written on a thread whose stack holds far
// fewer than a call a level (at 40 000 levels that ran out of 8 MiB).
void EditingTest::builtNestingDeeperThanTheStack()
{
    // A stack of 512 KiB shared among 40000 levels leaves about 13 bytes for each, less than any
    // call takes.
    const int levels = 40000;
    // The thread fills these through references. They are read after wait() has returned, so no
    // lock is needed.
    QByteArray written;
    QByteArray normalized;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // The message lives inside the function the thread runs, so its destructor works on the
        // small stack as well.
        Message m;
        Content *level = &m;
        for (int i = 0; i < levels; ++i) {
            level->contentType()->setMimeType("multipart/mixed");
            auto *member = new Content; // owned by its parent from addContent on
            level->addContent(member);
            level = member;
        }
        // After the loop this is the innermost member, the one node that is not a multipart.
        level->contentType()->setMimeType("text/plain");
        level->setBody("deep\n");
        m.assemble();
        written = m.encodedContent();
        m.normalize();
        m.assemble();
        normalized = m.encodedContent();
    }));
    // The size has effect only if it is set before start().
    thread->setStackSize(512 * 1024);
    thread->start();
    QVERIFY(thread->wait());
    // One header for each multipart: a level lost or written twice would change the count.
    QCOMPARE(written.count("Content-Type: multipart/mixed"), levels);
    QVERIFY(written.contains("\n\ndeep\n"));
    QVERIFY(written.endsWith("--\n"));
    // The tree was built and not read, so its headers already follow the writer's rules and
    // normalize() has nothing to alter.
    QCOMPARE(normalized, written);
}

// The tests need no GUI, so this main sets up a QCoreApplication. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(EditingTest)
#include "tst_editing.moc"
