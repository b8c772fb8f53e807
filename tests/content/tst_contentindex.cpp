// Tests of part addressing: ContentIndex values and the Content operations
// that map index paths to nodes and back.
#include <ostrel/content.h>
#include <ostrel/contentindex.h>

#include <QTest>

#include <memory>

using namespace Ostrel;

namespace {

// Parts: 1 text, 2 message/rfc822 (its body multipart/alternative),
// 3 multipart/mixed of two texts.
const char nestedMessage[] =
    "From: a@example.org\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\n"
    "\n"
    "--outer\n"
    "Content-Type: text/plain\n"
    "\n"
    "one\n"
    "--outer\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "Subject: inner\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/alternative; boundary=\"inner\"\n"
    "\n"
    "--inner\n"
    "Content-Type: text/plain\n"
    "\n"
    "plain\n"
    "--inner\n"
    "Content-Type: text/html\n"
    "\n"
    "<p>html</p>\n"
    "--inner--\n"
    "--outer\n"
    "Content-Type: multipart/mixed; boundary=\"third\"\n"
    "\n"
    "--third\n"
    "Content-Type: text/plain\n"
    "\n"
    "first grandchild\n"
    "--third\n"
    "Content-Type: text/plain\n"
    "\n"
    "second grandchild\n"
    "--third--\n"
    "--outer--\n";

// Every call parses the same text into a new tree, so two calls give different nodes with equal
// paths. The nodes that content() returns belong to this tree and must not be used once the
// message is gone.
std::unique_ptr<Message> parsedNestedMessage()
{
    std::unique_ptr<Message> message(new Message);
    message->setContent(QByteArray(nestedMessage));
    message->parse();
    return message;
}

// Shortens index literals in the checks. Text that is not a path gives an invalid index rather
// than an error, so a typing mistake in a literal would quietly address the node itself.
ContentIndex indexOf(const char *text)
{
    return ContentIndex(QString::fromLatin1(text));
}

} // namespace

// The first group of slots tests index values alone, without any message; the second resolves
// paths against the nested message above.
class ContentIndexTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textForm_data();
    void textForm();
    void popUpPush();
    void copiesDoNotShareChanges();
    void equalityAndHash_data();
    void equalityAndHash();

    void contentByIndex_data();
    void contentByIndex();
    void indexOfNodes();
    void indexIntoEncapsulatedMessage();
    void indexForForeignContent();
};

void ContentIndexTest::textForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("written");
    QTest::newRow("three levels") << QStringLiteral("1.2.3") << true << QStringLiteral("1.2.3");
    QTest::newRow("one level") << QStringLiteral("7") << true << QStringLiteral("7");
    // 4294967295 is the highest value of an unsigned 32-bit number and is accepted. One more,
    // 4294967296 further down, must be refused instead of wrapping round to 0.
    QTest::newRow("largest 32-bit number") << QStringLiteral("4294967295") << true << QStringLiteral("4294967295");
    QTest::newRow("leading zeros are read as decimal") << QStringLiteral("01.002") << true << QStringLiteral("1.2");
    // One bad piece makes the whole text invalid; the good number before or after it is not kept.
    // An invalid index is written as "0".
    QTest::newRow("doubled dot") << QStringLiteral("1..2") << false << QStringLiteral("0");
    QTest::newRow("leading dot") << QStringLiteral(".1") << false << QStringLiteral("0");
    QTest::newRow("trailing dot") << QStringLiteral("1.") << false << QStringLiteral("0");
    QTest::newRow("letter") << QStringLiteral("a") << false << QStringLiteral("0");
    QTest::newRow("letter after a number") << QStringLiteral("1.2a") << false << QStringLiteral("0");
    QTest::newRow("empty text") << QString() << false << QStringLiteral("0");
    QTest::newRow("number beyond 32 bits") << QStringLiteral("4294967296") << false << QStringLiteral("0");
    QTest::newRow("negative number") << QStringLiteral("-1") << false << QStringLiteral("0");
    QTest::newRow("sign") << QStringLiteral("+1") << false << QStringLiteral("0");
    QTest::newRow("space") << QStringLiteral("1. 2") << false << QStringLiteral("0");
    // "0" alone reads as the invalid index, and the invalid index is written as "0", so the root
    // survives a trip through text.
    QTest::newRow("the root, as the ostrel command writes it") << QStringLiteral("0") << false
                                                               << QStringLiteral("0");
    QTest::newRow("a 0 in a longer path names no part") << QStringLiteral("0.1") << true << QStringLiteral("0.1");
}

void ContentIndexTest::textForm()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, written);
    const ContentIndex index(text);
    QCOMPARE(index.isValid(), valid);
    QCOMPARE(index.toString(), written);
}

void ContentIndexTest::popUpPush()
{
    ContentIndex popped = indexOf("3.2.1");
    // pop() takes the number at the front, the outermost level, and returns it: 3.2.1 becomes 2.1.
    // up() below takes the one at the back, so 3.2.1 becomes 3.2.
    QCOMPARE(popped.pop(), 3u);
    QCOMPARE(popped.toString(), QStringLiteral("2.1"));

    ContentIndex upped = indexOf("3.2.1");
    QCOMPARE(upped.up(), 1u);
    QCOMPARE(upped.toString(), QStringLiteral("3.2"));

    ContentIndex pushed = indexOf("2.1");
    // push() adds at the front, the reverse of pop(), so a path can be built from a node upwards
    // by pushing the position at each level.
    pushed.push(4);
    QCOMPARE(pushed.toString(), QStringLiteral("4.2.1"));

    ContentIndex single = indexOf("5");
    QCOMPARE(single.pop(), 5u);
    QVERIFY(!single.isValid());
    // Taking the last number away leaves the same value as a default-made index, not a special
    // empty state.
    QCOMPARE(single, ContentIndex());

    ContentIndex empty;
    QVERIFY(!empty.isValid());
    empty.push(9);
    QCOMPARE(empty.toString(), QStringLiteral("9"));
}

void ContentIndexTest::copiesDoNotShareChanges()
{
    const ContentIndex original = indexOf("1.2.3");
    ContentIndex copy = original;
    ContentIndex assigned;
    // Assignment is tested apart from copy construction. Each copy is then changed in its own way,
    // and the original must keep 1.2.3 in both cases.
    assigned = original;
    QCOMPARE(copy.pop(), 1u);
    assigned.push(8);
    QCOMPARE(original.toString(), QStringLiteral("1.2.3"));
    QCOMPARE(copy.toString(), QStringLiteral("2.3"));
    QCOMPARE(assigned.toString(), QStringLiteral("8.1.2.3"));
}

void ContentIndexTest::equalityAndHash_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same path") << QStringLiteral("1.2") << QStringLiteral("1.2") << true;
    QTest::newRow("same numbers in other order") << QStringLiteral("1.2") << QStringLiteral("2.1") << false;
    QTest::newRow("prefix") << QStringLiteral("1.2") << QStringLiteral("1.2.1") << false;
    // Neither text is a path, so both sides end up as the invalid index and compare equal,
    // although the texts differ.
    QTest::newRow("two empty indexes") << QString() << QStringLiteral("x") << true;
    QTest::newRow("empty and valid") << QString() << QStringLiteral("1") << false;
}

void ContentIndexTest::equalityAndHash()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, equal);
    const ContentIndex a(left);
    const ContentIndex b(right);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
    // Ties the hash to the text form with seed 0. A change to toString() therefore changes the
    // hash as well.
    QCOMPARE(qHash(a), qHash(a.toString(), 0));
    if (equal) {
        // QHash and QSet rely on this: equal keys with different hashes would not be found.
        QCOMPARE(qHash(a), qHash(b));
    }
}

void ContentIndexTest::contentByIndex_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("first child") << QStringLiteral("1") << QByteArray("one");
    QTest::newRow("second grandchild of the third child") << QStringLiteral("3.2") << QByteArray("second grandchild");
    QTest::newRow("first grandchild of the third child") << QStringLiteral("3.1") << QByteArray("first grandchild");
    // Read from the left: 2 is the message/rfc822 part, the first 1 is the message inside it, and
    // the last 1 is the first part of that message. The encapsulated message takes up a level of
    // its own.
    QTest::newRow("into the encapsulated message") << QStringLiteral("2.1.1") << QByteArray("plain");
    QTest::newRow("second part of the encapsulated message") << QStringLiteral("2.1.2") << QByteArray("<p>html</p>");
}

void ContentIndexTest::contentByIndex()
{
    QFETCH(QString, index);
    QFETCH(QByteArray, body);
    const auto message = parsedNestedMessage();
    Content *node = message->content(ContentIndex(index));
    QVERIFY(node);
    QCOMPARE(node->body().trimmed(), body);
    // The way back is checked by two routes: the node works out its own path, and the root
    // searches for the node. Both must give the path used to find it.
    QCOMPARE(node->index(), ContentIndex(index));
    QCOMPARE(message->indexForContent(node), ContentIndex(index));
}

void ContentIndexTest::indexOfNodes()
{
    const auto message = parsedNestedMessage();
    // An invalid index stands for the node that is asked, not for a missing part. Null is returned
    // only for a valid path that leads nowhere.
    QCOMPARE(message->content(ContentIndex()), message.get());
    QCOMPARE(message->content(indexOf("4")), nullptr);
    QCOMPARE(message->content(indexOf("0")), message.get());
    // This index is valid, but positions count from 1, so its leading 0 matches no child. It must
    // not be taken for the root followed by part 1.
    QCOMPARE(message->content(indexOf("0.1")), nullptr);
    QCOMPARE(message->content(indexOf("3.3")), nullptr);
    // Part 1 is plain text without sub-nodes, so the second step finds nothing. In 3.3 above, the
    // third part has only two children.
    QCOMPARE(message->content(indexOf("1.1")), nullptr);
    QVERIFY(!message->index().isValid());
    QCOMPARE(message->index().toString(), QStringLiteral("0"));

    Content *third = message->content(indexOf("3"));
    QVERIFY(third);
    // A path is resolved from the node it is given to: 2 from the third part is the same node as
    // 3.2 from the root. indexForContent() is relative in the same way, while index() counts from
    // the top.
    Content *grandchild = third->content(indexOf("2"));
    QCOMPARE(grandchild, message->content(indexOf("3.2")));
    QCOMPARE(third->indexForContent(grandchild), indexOf("2"));
    QCOMPARE(grandchild->index(), indexOf("3.2"));
}

void ContentIndexTest::indexIntoEncapsulatedMessage()
{
    const auto message = parsedNestedMessage();
    Content *forwarded = message->content(indexOf("2"));
    QVERIFY(forwarded);
    QVERIFY(forwarded->bodyIsMessage());
    // The temporary shared pointer ends with this line. The plain pointer stays usable because the
    // tree, kept alive by the message, holds the encapsulated message too.
    Content *encapsulated = forwarded->bodyAsMessage().data();
    QVERIFY(encapsulated);
    QCOMPARE(message->content(indexOf("2.1")), encapsulated);
    QCOMPARE(message->indexForContent(encapsulated), indexOf("2.1"));
    QCOMPARE(encapsulated->index(), indexOf("2.1"));
}

void ContentIndexTest::indexForForeignContent()
{
    const auto message = parsedNestedMessage();
    // Built from the same text, so its part 1 has a twin at the same path in the first tree. Only
    // a lookup by node, not by path or content, can tell them apart.
    const auto other = parsedNestedMessage();
    QVERIFY(!message->indexForContent(other->content(indexOf("1"))).isValid());
    // The node itself gives the same invalid index as a foreign node or null, so a caller that
    // needs to know the difference has to compare the pointers first.
    QVERIFY(!message->indexForContent(message.get()).isValid());
    QVERIFY(!message->indexForContent(nullptr).isValid());
}

QTEST_GUILESS_MAIN(ContentIndexTest)
#include "tst_contentindex.moc"
