// The content node: raw parts, the header list, tree operations, parse()
// and assemble().
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/headers.h>

#include "content/headerlinesafety_p.h"

#include <memory>

using namespace Ostrel;

namespace {

// Gives a node that has gone through both steps, splitting in setContent() and reading the headers
// and sub-nodes in parse(). Tests that look at the state between the two steps, or that need a
// flag set before them, build their Content by hand instead. The returned pointer owns the whole
// tree, so child pointers taken from it are good only while it lives.
std::unique_ptr<Content> parsedContent(const QByteArray &bytes)
{
    std::unique_ptr<Content> c(new Content);
    c->setContent(bytes);
    c->parse();
    return c;
}

// Lists the names in header order and keeps duplicates, so one comparison checks presence, order
// and count. The Content-Type that parse() adds shows up here too, even when the head has no such
// line.
QList<QByteArray> headerNames(const Content *c)
{
    QList<QByteArray> names;
    const auto headers = c->headers();
    for (const Headers::Base *h : headers) {
        names.append(QByteArray(h->type()));
    }
    return names;
}

} // namespace

// Each test slot builds its own nodes, so the slots share no state and can run in any order. A
// slot ending in _data supplies the rows for the slot of the same name.
class ContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseAddsDefaultContentType();
    void headWithoutHeaders();
    void setHead_data();
    void setHead();
    void setContentSplitsOnly();
    void hasContent();
    void headerTemplate();
    void duplicateHeaders();
    void setHeaderAppendsAtEnd();
    void setHeaderWithOwnHeader();
    void frozenNodeKeepsItsBytes();
    void detachedNodeKeepsItsBytes();
    void editsAfterParse();
    void addContentPromotesSinglePart_data();
    void addContentPromotesSinglePart();
    void addContentToMultipartDoesNotPromote();
    void addContentToEmptyNodeAddsNoEmptyPart();
    void addContentToEncapsulatedMessageKeepsIt();
    void removeContentCollapses();
    void removeContentOfThreeDoesNotCollapse();
    void removeContentKeepsGrandchildren();
    void replaceContent();
    void setParentWithoutSubNodes();
    void setParentMovesBetweenParents();
    void clearContentsWithoutDeleting();
    void clearKeepsPreambleAndFrozen();
    void topLevel();
    void encapsulatedMessageOutlivesNode();
    void assembleHeadersSkipsEmpty();
    void assembleHeadersFoldsLongLines();
    void assembleHeadersConfinesLineBreaks_data();
    void assembleHeadersConfinesLineBreaks();
    void confineToHeaderLines_data();
    void confineToHeaderLines();
};

void ContentTest::parseAddsDefaultContentType()
{
    auto c = parsedContent("Subject: hello\n\nbody line\n");
    QCOMPARE(headerNames(c.get()), (QList<QByteArray>{"Subject", "Content-Type"}));
    QCOMPARE(c->contentType(false)->mimeType(), QByteArray("text/plain"));
    QCOMPARE(c->contentType(false)->charset(), QByteArray("us-ascii"));
    QCOMPARE(c->body(), QByteArray("body line\n"));

    // The type a reader assumes is not written into a head read without it.
    c->assemble();
    QCOMPARE(c->head(), QByteArray("Subject: hello\n"));
    // normalize() is what turns the assumed type into one that is written. The assemble() call is
    // the same before and after it, so the extra Content-Type line can only come from this step.
    c->normalize();
    c->assemble();
    QCOMPARE(c->head(), QByteArray("Subject: hello\nContent-Type: text/plain; charset=\"us-ascii\"\n"));
}

void ContentTest::headWithoutHeaders()
{
    Content c;
    // The first line feed is the empty line that closes a head of no lines, so the head is empty
    // and the body starts right after it.
    c.setContent("\nonly a body\n");
    QVERIFY(c.head().isEmpty());
    QCOMPARE(c.body(), QByteArray("only a body\n"));
    QVERIFY(c.headers().isEmpty());
    c.parse();
    QCOMPARE(headerNames(&c), (QList<QByteArray>{"Content-Type"}));
    // The list now holds a Content-Type, yet the node still writes the bytes it was given. Adding
    // the default in parse() must not change the encoded form.
    QCOMPARE(c.encodedContent(), QByteArray("\nonly a body\n"));
}

void ContentTest::setHead_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("a line without its line feed gets one") << QByteArray("Subject: x") << QByteArray("Subject: x\n");
    QTest::newRow("a line with its line feed stays") << QByteArray("Subject: x\n") << QByteArray("Subject: x\n");
    // Even without input the stored head ends in a line feed, so all three rows end the same way.
    QTest::newRow("an empty head becomes one line feed") << QByteArray() << QByteArray("\n");
}

void ContentTest::setHead()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stored);
    Content c;
    c.setHead(input);
    QCOMPARE(c.head(), stored);
}

void ContentTest::setContentSplitsOnly()
{
    // The field name "Bad Name" contains a space, which header syntax does not allow. This line is
    // there to cause the defect that is looked for after the second setContent().
    auto c = parsedContent("Subject: first\nBad Name: x\nTo: a@example.org\n\nbody\n");
    c->setContent("Subject: second\n\nother\n");
    // The header list and the defects stay until the next parse(), read
    // from the bytes before (no header of them had been made); the new
    // bytes are what the node writes.
    QCOMPARE(c->headerByType("Subject")->asUnicodeString(), QStringLiteral("first"));
    QCOMPARE(c->headerByType("To")->asUnicodeString(), QStringLiteral("a@example.org"));
    QVERIFY(!c->defects().isEmpty());
    QCOMPARE(c->head(), QByteArray("Subject: second\n"));
    QCOMPARE(c->encodedContent(), QByteArray("Subject: second\n\nother\n"));
    // parse() replaces the list rather than adding to it: To is gone, Subject has the new value,
    // and the defects of the earlier bytes are cleared.
    c->parse();
    QCOMPARE(c->headerByType("Subject")->asUnicodeString(), QStringLiteral("second"));
    QVERIFY(!c->headerByType("To"));
    QVERIFY(c->defects().isEmpty());
    QCOMPARE(c->encodedContent(), QByteArray("Subject: second\n\nother\n"));
}

void ContentTest::hasContent()
{
    Content c;
    QVERIFY(!c.hasContent());
    c.setBody("x");
    QVERIFY(c.hasContent());
    // With the body emptied again, the child added next is the only thing that can make
    // hasContent() true. That child is itself empty, so having a sub-node is enough.
    c.setBody(QByteArray());
    c.addContent(new Content);
    QVERIFY(c.hasContent());
}

void ContentTest::headerTemplate()
{
    auto c = parsedContent("From: a@example.org\n\nbody\n");
    // Counted after parse(), so the added Content-Type is included. Asking with false must return
    // null and leave the count as it is.
    const int before = c->headers().size();
    QVERIFY(!c->header<Headers::Subject>(false));
    QCOMPARE(c->headers().size(), before);

    // Asking with true creates the missing header, empty and at the end of the list. Asking again
    // must return the same object, or each call would add another Subject.
    Headers::Subject *subject = c->header<Headers::Subject>(true);
    QVERIFY(subject);
    QVERIFY(subject->isEmpty());
    QCOMPARE(c->headers().last(), static_cast<Headers::Base *>(subject));
    QCOMPARE(c->header<Headers::Subject>(true), subject);

    // An empty header is not written.
    c->assemble();
    QVERIFY(!c->head().contains("Subject"));
    subject->fromUnicodeString(QStringLiteral("now set"), "us-ascii");
    c->assemble();
    QVERIFY(c->head().contains("Subject: now set\n"));
}

void ContentTest::duplicateHeaders()
{
    auto c = parsedContent("Received: first\nReceived: second\nSubject: s\n\nbody\n");
    // The lookup ignores case, as the spellings "received" and "RECEIVED" show. headerByType()
    // gives the first match in list order, while headersByType() gives all of them in that order.
    QCOMPARE(c->headerByType("received")->asUnicodeString(), QStringLiteral("first"));
    const auto received = c->headersByType("RECEIVED");
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0)->asUnicodeString(), QStringLiteral("first"));
    QCOMPARE(received.at(1)->asUnicodeString(), QStringLiteral("second"));
    QVERIFY(c->headersByType("X-None").isEmpty());
    QVERIFY(!c->hasHeader("X-None"));

    // Only the first of several equal headers is removed, so "second" moves up to be the one
    // found. The result says whether anything was removed, which is why the unknown name below
    // gives false.
    QVERIFY(c->removeHeader("Received"));
    QCOMPARE(c->headersByType("Received").size(), 1);
    QCOMPARE(c->headerByType("Received")->asUnicodeString(), QStringLiteral("second"));
    QVERIFY(!c->removeHeader("X-None"));
}

void ContentTest::setHeaderAppendsAtEnd()
{
    auto c = parsedContent("Subject: old\nFrom: a@example.org\nTo: b@example.org\nX-One: 1\nX-Two: 2\n\nbody\n");
    QCOMPARE(headerNames(c.get()).first(), QByteArray("Subject"));
    c->removeHeader("Content-Type"); // five headers left
    auto *subject = new Headers::Subject;
    subject->fromUnicodeString(QStringLiteral("new"), "us-ascii");
    // The old Subject at the front goes and the new one is put at the end instead of in its place.
    // Five headers stay five, so the new one sits at index 4. The test does not delete it, since
    // the node takes it over.
    c->setHeader(subject);
    QCOMPARE(headerNames(c.get()),
             (QList<QByteArray>{"From", "To", "X-One", "X-Two", "Subject"}));
    QCOMPARE(c->headers().at(4), static_cast<Headers::Base *>(subject));
    QCOMPARE(c->headersByType("Subject").size(), 1);
}

void ContentTest::setHeaderWithOwnHeader()
{
    auto c = parsedContent("Subject: s\nFrom: a@example.org\n\nbody\n");
    // The checks below read through this same pointer after setHeader(). They work only if the
    // header is moved to the end as the same object, not deleted as the old Subject and then
    // appended.
    Headers::Base *subject = c->headerByType("Subject");
    c->setHeader(subject); // must not delete the header it keeps
    QCOMPARE(c->headers().last(), subject);
    QCOMPARE(subject->asUnicodeString(), QStringLiteral("s"));
    QCOMPARE(c->headersByType("Subject").size(), 1);
}

void ContentTest::frozenNodeKeepsItsBytes()
{
    const QByteArray raw = "Subject:   spaced   \nContent-Type: multipart/mixed; boundary=b\n\n"
                           "pre\n--b\n\none\n--b\nContent-Type: text/html\n\n<p>two</p>\n--b--\npost\n";
    Content c;
    // The flag is set before the content is read, so that parse() can hand it on to the children
    // it creates; the check on the first child relies on this.
    c.setFrozen(true);
    c.setContent(raw);
    c.parse();
    QCOMPARE(c.contents().size(), 2);
    QVERIFY(c.contents().at(0)->isFrozen());

    // Both edits touch parsed objects while the stored bytes stay. The odd spacing around "spaced"
    // would be lost if the head were built again from the header list, so comparing with raw shows
    // that assemble() rebuilt nothing, neither here nor in the children.
    c.headerByType("Subject")->fromUnicodeString(QStringLiteral("changed"), "us-ascii");
    c.contents().at(1)->setBody("changed\n");
    c.assemble();
    QCOMPARE(c.head(), QByteArray("Subject:   spaced   \nContent-Type: multipart/mixed; boundary=b\n"));
    QCOMPARE(c.encodedContent(), raw);
}

void ContentTest::detachedNodeKeepsItsBytes()
{
    // Declared outside the block so that the part outlives both the tree it came from and the
    // array that tree was read from. Its bytes must therefore not depend on either.
    std::unique_ptr<Content> member;
    {
        QByteArray raw = "Content-Type: multipart/mixed; boundary=b\n\n--b\nX-A: 1\n\none\n--b\n\ntwo\n--b--\n";
        auto c = parsedContent(raw);
        // Ownership is taken before the part leaves the tree, and the false below tells
        // removeContent() not to delete it. With true there, the part would be deleted twice.
        member.reset(c->contents().at(0));
        c->removeContent(member.get(), false);
        raw.fill('x'); // the caller's array changes: the tree keeps the bytes it read
    }
    QVERIFY(member->isTopLevel());
    QCOMPARE(member->head(), QByteArray("X-A: 1\n"));
    // The body has no line feed at its end, because in MIME the line break before a delimiter line
    // belongs to the delimiter.
    QCOMPARE(member->body(), QByteArray("one"));
    QCOMPARE(member->encodedContent(), QByteArray("X-A: 1\n\none"));
}

void ContentTest::editsAfterParse()
{
    const QByteArray raw = "Content-Type: multipart/mixed; boundary=b\n\npre\n--b\n\none\n"
                           "--b\nContent-Type: multipart/alternative; boundary=c\n\n--c\n\ndeep\n--c--\n--b--\npost\n";
    auto c = parsedContent(raw);
    Content *deep = c->contents().at(1)->contents().at(0);
    // Three edits at different depths: a body two levels down, the head of a sibling, and the
    // epilogue of the root. No assemble() follows, so encodedContent() has to pick them up by
    // itself and keep everything that was not edited, such as the preamble "pre" and both
    // boundaries.
    deep->setBody("changed\n");
    // Given without a line feed, which setHead() adds. The output therefore has "X-New: 1", an
    // empty line and then the old body "one".
    c->contents().at(0)->setHead("X-New: 1");
    c->setEpilogue("new epilogue\n");
    QCOMPARE(deep->body(), QByteArray("changed\n"));
    // The empty line before "--c--" is right: the new body ends in its own line feed, and the
    // delimiter brings another. The old body "deep" had none of its own, so there was no empty
    // line in the input.
    QCOMPARE(c->encodedContent(),
             QByteArray("Content-Type: multipart/mixed; boundary=b\n\npre\n--b\nX-New: 1\n\none\n"
                        "--b\nContent-Type: multipart/alternative; boundary=c\n\n--c\n\nchanged\n\n--c--\n"
                        "--b--\nnew epilogue\n"));
}

void ContentTest::addContentPromotesSinglePart_data()
{
    QTest::addColumn<bool>("prepend");
    QTest::newRow("appended after the former body") << false;
    QTest::newRow("put before the former body") << true;
}

void ContentTest::addContentPromotesSinglePart()
{
    QFETCH(bool, prepend);
    auto c = parsedContent("From: a@example.org\nSubject: s\nContent-Type: text/plain; charset=utf-8\n"
                           "Content-Transfer-Encoding: 8bit\n\nthe body\n");
    auto *added = new Content;
    added->contentType()->setMimeType("image/png");
    // The node is a single text part at this point. Adding a child turns it into a multipart, and
    // its former body moves into a new child so that it is not lost.
    c->addContent(added, prepend);

    // The container keeps its four header names in their old order. Content-Type and
    // Content-Transfer-Encoding now describe the container, while their former values are found on
    // the child that took over the body.
    QCOMPARE(headerNames(c.get()),
             (QList<QByteArray>{"From", "Subject", "Content-Type", "Content-Transfer-Encoding"}));
    Headers::ContentType *ct = c->contentType(false);
    QCOMPARE(ct->mimeType(), QByteArray("multipart/mixed"));
    QVERIFY(!ct->boundary().isEmpty());
    QCOMPARE(ct->category(), Headers::CategoryContainer);
    // The 8bit encoding belonged to the text and went with it. The container is left with 7bit,
    // marked as decoded, and its own body is empty.
    QCOMPARE(c->contentTransferEncoding(false)->encoding(), Headers::Encoding7Bit);
    QVERIFY(c->contentTransferEncoding(false)->isDecoded());
    QVERIFY(c->body().isEmpty());

    const auto children = c->contents();
    QCOMPARE(children.size(), 2);
    // Without prepend the former body is child 0 and the added part child 1; with prepend the two
    // change places. The same switch picks the right child after reading back.
    Content *former = children.at(prepend ? 1 : 0);
    QCOMPARE(children.at(prepend ? 0 : 1), added);
    QCOMPARE(added->parent(), c.get());
    QCOMPARE(former->parent(), c.get());
    // Only the headers that describe the content go to the child. From and Subject stay with the
    // container, since they belong to the message as a whole.
    QCOMPARE(headerNames(former), (QList<QByteArray>{"Content-Type", "Content-Transfer-Encoding"}));
    QCOMPARE(former->contentType(false)->mimeType(), QByteArray("text/plain"));
    QCOMPARE(former->contentType(false)->charset(), QByteArray("utf-8"));
    QCOMPARE(former->contentType(false)->category(), Headers::CategoryMixedPart);
    QCOMPARE(former->contentTransferEncoding(false)->encoding(), Headers::Encoding8Bit);
    QCOMPARE(former->body(), QByteArray("the body\n"));

    // The promoted node writes and parses back as a two-part multipart.
    c->assemble();
    Content reread;
    reread.setContent(c->encodedContent());
    reread.parse();
    QCOMPARE(reread.contents().size(), 2);
    // The former body comes back with its own line feed. The writer must add a separate one before
    // the delimiter, or reading would take this one as part of the delimiter.
    QCOMPARE(reread.contents().at(prepend ? 1 : 0)->body(), QByteArray("the body\n"));
}

void ContentTest::addContentToMultipartDoesNotPromote()
{
    Content c;
    c.contentType()->setMimeType("multipart/alternative");
    c.contentType()->setBoundary("xyz");
    auto *child = new Content;
    c.addContent(child);
    // The node is a multipart already, so the child is simply added. A second child here would
    // mean that an empty former body had been wrapped, and a changed boundary that the type had
    // been set anew.
    QCOMPARE(c.contents(), QVector<Content *>{child});
    QCOMPARE(c.contentType(false)->mimeType(), QByteArray("multipart/alternative"));
    QCOMPARE(c.contentType(false)->boundary(), QByteArray("xyz"));
}

// A fresh message has no single part to keep: the added part is its only
// member, and no empty text/plain part goes out before it.
void ContentTest::addContentToEmptyNodeAddsNoEmptyPart()
{
    Message m;
    // The message has a header but neither body nor content type. A subject alone must not count
    // as a single part worth keeping.
    m.subject()->fromUnicodeString(QStringLiteral("s"), "us-ascii");
    auto *part = new Content;
    part->contentType()->setMimeType("text/plain");
    part->setBody("the only part\n");
    m.addContent(part);
    QCOMPARE(m.contents(), QVector<Content *>{part});
    QCOMPARE(m.contentType(false)->mimeType(), QByteArray("multipart/mixed"));
    // Nothing in the test sets a boundary, so addContent() must have made one. The message could
    // not be written as a multipart and read back below without it.
    QVERIFY(!m.contentType(false)->boundary().isEmpty());

    m.assemble();
    Message reread;
    reread.setContent(m.encodedContent());
    reread.parse();
    QCOMPARE(reread.contents().size(), 1);
    QCOMPARE(reread.contents().at(0)->body(), QByteArray("the only part\n"));
}

void ContentTest::addContentToEncapsulatedMessageKeepsIt()
{
    auto c = parsedContent("Content-Type: message/rfc822\n\nSubject: inner\n\ninner body\n");
    // The shared pointer keeps hold of the very message object, so the test can tell below whether
    // that object was moved or replaced by a copy.
    QSharedPointer<Message> inner = c->bodyAsMessage();
    QVERIFY(inner);
    auto *added = new Content;
    added->contentType()->setMimeType("text/plain");
    added->setBody("added\n");
    c->addContent(added);

    const auto children = c->contents();
    QCOMPARE(children.size(), 2);
    // The encapsulated message is handed down as the same object under the new first child, and
    // its parent is changed to match. The outer node is now a multipart and no longer answers
    // bodyAsMessage().
    QCOMPARE(children.at(0)->contents(), QVector<Content *>{inner.data()});
    QCOMPARE(inner->parent(), children.at(0));
    QVERIFY(!c->bodyAsMessage());

    c->assemble();
    const QByteArray written = c->encodedContent();
    QVERIFY(written.contains("Subject: inner\n"));
    QVERIFY(written.contains("inner body\n"));
    QVERIFY(written.contains("added\n"));
}

void ContentTest::removeContentCollapses()
{
    auto c = parsedContent("From: a@example.org\nContent-Type: multipart/mixed; boundary=b\n\n"
                           "--b\nContent-Type: text/plain\n\nfirst\n"
                           "--b\nContent-Type: text/html\nContent-Description: second\n\n<p>second</p>\n--b--\n");
    QCOMPARE(c->contents().size(), 2);
    Content *first = c->contents().at(0);
    // Two children less one leaves a multipart with a single part, which is folded into its
    // parent: the node takes over the type, description and body of the second part, and From
    // stays in front. With true the removed part is deleted too, so first must not be used after
    // this.
    c->removeContent(first, true);

    QVERIFY(c->contents().isEmpty());
    QCOMPARE(headerNames(c.get()), (QList<QByteArray>{"From", "Content-Type", "Content-Description"}));
    QCOMPARE(c->contentType(false)->mimeType(), QByteArray("text/html"));
    QCOMPARE(c->body(), QByteArray("<p>second</p>"));
}

void ContentTest::removeContentOfThreeDoesNotCollapse()
{
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n"
                           "--b\n\none\n--b\n\ntwo\n--b\n\nthree\n--b--\n");
    QCOMPARE(c->contents().size(), 3);
    Content *second = c->contents().at(1);
    // Three less one leaves two, so the node stays a multipart. With false the part is only
    // detached, its parent is cleared, and the test has to delete it.
    c->removeContent(second, false);
    QVERIFY(!second->parent());
    QCOMPARE(c->contents().size(), 2);
    QCOMPARE(c->contentType(false)->mimeType(), QByteArray("multipart/mixed"));
    delete second;

    // Not a child: nothing happens.
    Content stranger;
    c->removeContent(&stranger, false);
    QCOMPARE(c->contents().size(), 2);
}

void ContentTest::removeContentKeepsGrandchildren()
{
    auto c = parsedContent("Subject: s\nContent-Type: multipart/mixed; boundary=outer\n\n"
                           "--outer\n\nfirst\n"
                           "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
                           "inner preamble\n--inner\n\nplain\n--inner\nContent-Type: text/html\n\n<p>html</p>\n"
                           "--inner--\ninner epilogue\n"
                           "--outer--\n");
    Content *alternative = c->contents().at(1);
    QCOMPARE(alternative->contents().size(), 2);
    // A copy of the child pointers taken before the collapse. Comparing it afterwards shows that
    // the same nodes were moved up, not read anew.
    const QVector<Content *> grandchildren = alternative->contents();

    // The only part left is itself a multipart. Folding it in must also hand its children,
    // preamble and epilogue to the root. Each child gets the root as its parent, or it would go on
    // pointing at a node that is no longer in the tree.
    c->removeContent(c->contents().at(0), true);

    QCOMPARE(c->contentType(false)->mimeType(), QByteArray("multipart/alternative"));
    QCOMPARE(c->contents(), grandchildren);
    for (Content *g : grandchildren) {
        QCOMPARE(g->parent(), c.get());
    }
    // Neither text ends in a line feed: the one after "inner preamble" belongs to the delimiter
    // "--inner", and the one after "inner epilogue" to "--outer--".
    QCOMPARE(c->preamble(), QByteArray("inner preamble"));
    QCOMPARE(c->epilogue(), QByteArray("inner epilogue"));

    c->assemble();
    Content reread;
    reread.setContent(c->encodedContent());
    reread.parse();
    QCOMPARE(reread.contents().size(), 2);
    QCOMPARE(reread.contents().at(0)->body(), QByteArray("plain"));
    QCOMPARE(reread.contents().at(1)->body(), QByteArray("<p>html</p>"));
    QCOMPARE(reread.preamble(), QByteArray("inner preamble"));
}

void ContentTest::replaceContent()
{
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n"
                           "--b\n\none\n--b\n\ntwo\n--b\n\nthree\n--b--\n");
    auto *replacement = new Content;
    Content stranger;
    // The node to be replaced is not a child here, so the call changes nothing and does not adopt
    // the replacement either. The test still owns it until the successful call below.
    c->replaceContent(&stranger, replacement);
    QCOMPARE(c->contents().size(), 3);
    QVERIFY(!replacement->parent());

    Content *first = c->contents().at(0);
    Content *second = c->contents().at(1);
    // The new node does not take the old one's place but goes to the end: one, two, three becomes
    // two, three, replacement.
    c->replaceContent(first, replacement);
    QCOMPARE(c->contents().size(), 3);
    QCOMPARE(c->contents().at(0), second);
    QCOMPARE(c->contents().last(), replacement);
    QCOMPARE(replacement->parent(), c.get());

    // Replacing a child with itself keeps it.
    c->replaceContent(replacement, replacement);
    QCOMPARE(c->contents().last(), replacement);
}

void ContentTest::setParentWithoutSubNodes()
{
    Content parent;
    // The test keeps ownership, because the parent does not list this child. Being declared after
    // the parent, the child is also destroyed before it, so its parent pointer never dangles.
    auto child = std::make_unique<Content>();
    // A parent without sub-nodes is linked upwards only: the child knows its parent and top level,
    // but contents() of the parent stays empty.
    child->setParent(&parent);
    QCOMPARE(child->parent(), &parent);
    QVERIFY(parent.contents().isEmpty());
    QVERIFY(!child->isTopLevel());
    QCOMPARE(child->topLevel(), &parent);
}

void ContentTest::setParentMovesBetweenParents()
{
    auto first = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b\n\ntwo\n--b\n\nthree\n--b--\n");
    auto second = parsedContent("Content-Type: multipart/mixed; boundary=c\n\n--c\n\nalpha\n--c\n\nbeta\n--c--\n");
    Content *moved = first->contents().at(2);
    // Both parents have sub-nodes, so both lists change along with the pointer: the first goes
    // from three to two, the second from two to three, with the moved node last.
    moved->setParent(second.get());
    QCOMPARE(moved->parent(), second.get());
    QCOMPARE(first->contents().size(), 2);
    QCOMPARE(second->contents().size(), 3);
    QCOMPARE(second->contents().last(), moved);
}

void ContentTest::clearContentsWithoutDeleting()
{
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b\n\ntwo\n--b--\n");
    // The list is copied before it is cleared; without the copy the children could not be reached,
    // or deleted, afterwards.
    const QVector<Content *> former = c->contents();
    c->clearContents(false);
    QVERIFY(c->contents().isEmpty());
    for (Content *child : former) {
        // Clearing without deleting leaves the parent pointer of each child as it was. They are
        // deleted below while the former parent still exists.
        QCOMPARE(child->parent(), c.get());
        QVERIFY(child->hasContent());
    }
    qDeleteAll(former);
}

void ContentTest::clearKeepsPreambleAndFrozen()
{
    auto c = parsedContent("Subject: s\nContent-Type: multipart/mixed; boundary=b\n\npre\n--b\n\none\n--b--\npost\n");
    c->setFrozen(true);
    // Headers, head, body and children go, while the preamble, the epilogue and the frozen flag
    // stay. Code that reuses a cleared node has to reset those three itself.
    c->clear();
    QVERIFY(c->headers().isEmpty());
    QVERIFY(c->contents().isEmpty());
    QVERIFY(c->head().isEmpty());
    QVERIFY(c->body().isEmpty());
    QCOMPARE(c->preamble(), QByteArray("pre"));
    QCOMPARE(c->epilogue(), QByteArray("post\n"));
    QVERIFY(c->isFrozen());
}

void ContentTest::topLevel()
{
    auto c = parsedContent("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: message/rfc822\n\n"
                           "Content-Type: multipart/mixed; boundary=c\n\n--c\n\ndeep\n--c--\n\n--b--\n");
    // An encapsulated message is a level of its own: the message/rfc822 part has the message as
    // its only child, and "deep" is a child of that message.
    Content *part = c->contents().at(0);
    Content *message = part->contents().at(0);
    Content *deep = message->contents().at(0);
    QCOMPARE(deep->body(), QByteArray("deep"));
    // The way up does not stop at the encapsulated message, although it is a message in its own
    // right. It ends at the node without a parent.
    QCOMPARE(deep->topLevel(), c.get());
    QCOMPARE(c->topLevel(), c.get());
    QVERIFY(c->isTopLevel());
    QCOMPARE(message->parent(), part);
}

void ContentTest::encapsulatedMessageOutlivesNode()
{
    // Lives outside the block, so this pointer holds the message after the node around it is
    // destroyed.
    QSharedPointer<Message> kept;
    {
        auto c = parsedContent("Content-Type: message/rfc822\n\nSubject: inner\n\nbody\n");
        kept = c->bodyAsMessage();
        QVERIFY(kept);
        QCOMPARE(kept->parent(), c.get());
    }
    // The holder now has a top-level message, not one whose parent is gone.
    QVERIFY(kept->isTopLevel());
    QCOMPARE(kept->topLevel(), kept.data());
    QCOMPARE(kept->subject(false)->asUnicodeString(), QStringLiteral("inner"));
}

void ContentTest::assembleHeadersSkipsEmpty()
{
    Content c;
    QVERIFY(c.assembleHeaders().isEmpty());
    // This creates the header without a value. The output must stay as empty as it was with no
    // header at all, not show a bare "Content-Description:".
    c.contentDescription(true);
    QVERIFY(c.assembleHeaders().isEmpty());
    c.contentDescription()->fromUnicodeString(QStringLiteral("a picture"), "us-ascii");
    QCOMPARE(c.assembleHeaders(), QByteArray("Content-Description: a picture\n"));
}

void ContentTest::assembleHeadersFoldsLongLines()
{
    Content c;
    // The thirty words make 199 characters once the last space is trimmed, far more than fits on
    // one customary header line, so folding has to happen.
    QString words;
    for (int i = 0; i < 30; ++i) {
        words += QStringLiteral("word%1 ").arg(i);
    }
    c.contentDescription()->fromUnicodeString(words.trimmed(), "us-ascii");
    const QByteArray head = c.assembleHeaders();
    // The final line feed is cut off first; otherwise split() would return an empty last entry,
    // which would fail the check for leading white space.
    const QList<QByteArray> lines = head.left(head.size() - 1).split('\n');
    QVERIFY(lines.size() > 1);
    for (int i = 1; i < lines.size(); ++i) {
        QVERIFY(lines.at(i).startsWith(' ') || lines.at(i).startsWith('\t'));
    }
    c.setHead(head);
    c.parse();
    // Unfolding has to give back exactly one space between words, so folding may neither drop nor
    // add white space.
    QCOMPARE(c.contentDescription(false)->asUnicodeString(), words.trimmed());
}

void ContentTest::assembleHeadersConfinesLineBreaks_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("CR LF then a header") << QStringLiteral("hello\r\nBcc: victim@example.org");
    QTest::newRow("bare LF then a header") << QStringLiteral("hello\nBcc: victim@example.org");
    QTest::newRow("bare CR then a header") << QStringLiteral("hello\rBcc: victim@example.org");
    QTest::newRow("an empty line ends the head") << QStringLiteral("hello\n\nBcc: victim@example.org");
    QTest::newRow("blank line of spaces") << QStringLiteral("hello\n \nBcc: victim@example.org");
    // One of the rows has no Bcc text, so the check that the text survives is skipped for it. The
    // others all want the text kept within the description.
    QTest::newRow("trailing line break") << QStringLiteral("hello\r\n");
    QTest::newRow("line break first") << QStringLiteral("\r\nBcc: victim@example.org");
}

void ContentTest::assembleHeadersConfinesLineBreaks()
{
    QFETCH(QString, value);
    Content c;
    c.contentDescription()->fromUnicodeString(value, "us-ascii");
    // A second header that follows the description. If a line break in the value ended the head
    // early, this one would be missing when the head is read again.
    c.contentType()->setMimeType("text/plain");
    const QByteArray head = c.assembleHeaders();

    QVERIFY(!head.contains('\r'));
    QVERIFY(!head.contains("\n\n"));
    const QList<QByteArray> lines = head.left(head.size() - 1).split('\n');
    for (const QByteArray &line : lines) {
        QVERIFY2(!line.isEmpty(), head.constData());
        if (line.startsWith(' ') || line.startsWith('\t')) {
            continue;
        }
        // A line that does not continue the one before must start one of the two headers that were
        // set. A "Bcc:" at the start of a line would fail here.
        QVERIFY2(line.startsWith("Content-Description:") || line.startsWith("Content-Type:"), head.constData());
    }

    Content reread;
    reread.setHead(head);
    reread.parse();
    QCOMPARE(headerNames(&reread), (QList<QByteArray>{"Content-Description", "Content-Type"}));
    QVERIFY(!reread.hasHeader("Bcc"));
    const QString description = reread.contentDescription(false)->asUnicodeString();
    if (value.contains(QLatin1String("Bcc"))) {
        // The text after the line break is not thrown away; it stays as plain text inside the
        // description.
        QVERIFY(description.contains(QLatin1String("Bcc: victim@example.org")));
    }

    // From then on the head is stable.
    const QByteArray second = reread.assembleHeaders();
    Content again;
    again.setHead(second);
    again.parse();
    QCOMPARE(again.assembleHeaders(), second);
    QCOMPARE(again.contentDescription(false)->asUnicodeString(), description);
}

void ContentTest::confineToHeaderLines_data()
{
    QTest::addColumn<QByteArray>("folded");
    QTest::addColumn<QByteArray>("confined");
    QTest::newRow("folds stay as they are") << QByteArray("To: a,\n b,\n\tc") << QByteArray("To: a,\n b,\n\tc");
    QTest::newRow("a fold line of spaces only stays") << QByteArray("X: a\n   ") << QByteArray("X: a\n   ");
    // A run of CR and LF becomes a single line feed followed by white space. Where no space or tab
    // follows the run, a space is put in, so "X: a", CR, LF, "Bcc: b" turns into "X: a" and the
    // continuation " Bcc: b".
    QTest::newRow("CR LF becomes one fold") << QByteArray("X: a\r\nBcc: b") << QByteArray("X: a\n Bcc: b");
    QTest::newRow("bare CR becomes a fold") << QByteArray("X: a\rBcc: b") << QByteArray("X: a\n Bcc: b");
    QTest::newRow("an empty line becomes one fold") << QByteArray("X: a\n\nb") << QByteArray("X: a\n b");
    QTest::newRow("CR before a fold merges into it") << QByteArray("X: a\r\n b") << QByteArray("X: a\n b");
    // White space that already follows the run is kept and nothing is added: the tab remains the
    // only character between the line feed and "b".
    QTest::newRow("an empty line before a fold merges into it") << QByteArray("X: a\n\n\tb") << QByteArray("X: a\n\tb");
    QTest::newRow("breaks at the end are dropped") << QByteArray("X: a\r\n\n") << QByteArray("X: a");
    QTest::newRow("breaks at the start are dropped") << QByteArray("\r\n\nBcc: b") << QByteArray("Bcc: b");
    // There is no header line before this fold that it could continue, so the break and its white
    // space both go. A leading space left behind would turn the text into a continuation line.
    QTest::newRow("a fold at the start goes with its white space") << QByteArray("\n Bcc: b") << QByteArray("Bcc: b");
}

void ContentTest::confineToHeaderLines()
{
    QFETCH(QByteArray, folded);
    QFETCH(QByteArray, confined);
    // The namespace has to be written out. Inside this member function the bare name would find
    // the test slot of the same name, which takes no arguments, and the call would not compile.
    QCOMPARE(Ostrel::confineToHeaderLines(folded), confined);
}

// Runs the slots without needing a display. The moc output is included below because the class
// with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(ContentTest)
#include "tst_content.moc"
