// Properties of a parsed content tree.
#include "checksupport_p.h"
#include "treechecks_p.h"

#include <ostrel/content.h>
#include <ostrel/contentindex.h>
#include <ostrel/defect.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QSet>

namespace OstrelFuzz {
namespace {

// Part addresses are found by a depth-first search from the top, so asking
// for every node's address costs the square of the tree size; the first
// nodes are enough to check the conversion both ways.
constexpr int IndexedNodes = 256;

void readHeaders(Ostrel::Content *node)
{
    const QVector<Ostrel::Headers::Base *> headers = node->headers();
    for (Ostrel::Headers::Base *h : headers) {
        FUZZ_REQUIRE(h != nullptr, node->head());
        h->as7BitString(true);
        h->asUnicodeString();
        h->isEmpty();
    }
}

void checkAddress(Ostrel::Message &root, Ostrel::Content *node, const QByteArray &input)
{
    const Ostrel::ContentIndex index = node->index();
    FUZZ_REQUIRE((node == &root) == !index.isValid(), input);
    FUZZ_REQUIRE(root.content(index) == node, input);
    FUZZ_REQUIRE(root.indexForContent(node) == index, input);
    if (index.isValid()) {
        FUZZ_REQUIRE(Ostrel::ContentIndex(index.toString()) == index, index.toString().toLatin1());
    }
}

void checkLeaf(Ostrel::Content *node)
{
    node->decodedContent();
    node->decodedText();
    node->decodedText(true, true);
    node->readableText();
    node->size();
    node->lineCount();
}

void classify(Ostrel::Content *node, const QByteArray &input)
{
    // A name from the message, made safe: never a path.
    const QString safe = Ostrel::safeFileName(node->fileName());
    FUZZ_REQUIRE(!safe.contains(QLatin1Char('/')) && !safe.contains(QLatin1Char('\\'))
                     && !safe.startsWith(QLatin1Char('.')),
                 input);
    Ostrel::isAttachment(node);
    Ostrel::hasAttachment(node);
    Ostrel::isCryptoPart(node);
    Ostrel::isInvitation(node);
    Ostrel::hasInvitation(node);
}

void checkFoundNodes(Ostrel::Message &root, const QSet<Ostrel::Content *> &known, const QByteArray &input)
{
    const QVector<Ostrel::Content *> attachments = root.attachments();
    for (Ostrel::Content *a : attachments) {
        FUZZ_REQUIRE(known.contains(a), input);
    }
    // One rule: every node is marked an attachment exactly when the list holds it.
    for (Ostrel::Content *node : known) {
        FUZZ_REQUIRE(Ostrel::isAttachment(node) == attachments.contains(node), input);
    }
    Ostrel::Content *text = root.textContent();
    FUZZ_REQUIRE(text == nullptr || known.contains(text), input);
    Ostrel::Content *main = root.mainBodyPart();
    FUZZ_REQUIRE(main == nullptr || known.contains(main), input);
    Ostrel::isSigned(&root);
    Ostrel::isEncrypted(&root);
}

bool isTextLeaf(Ostrel::Content *node)
{
    Ostrel::Headers::ContentType *type = node->contentType(false);
    return node->contents().isEmpty() && (!type || type->isText());
}

// The shape an in-body file finder gives a text node it rebuilds.
bool isFinderRebuild(Ostrel::Content *node)
{
    Ostrel::Headers::ContentType *type = node->contentType(false);
    return type && (type->isPartial() || (type->isMultipart() && type->isSubtype("mixed")));
}

// The tree read again has the shape of the tree written. One change is in
// the rules: the uuencode finder reads a text body in its transfer
// encoding and leaves blocks that only a later pass rejects in the text,
// so a text leaf written back (re-encoded, or as the text part of a
// rebuilt node) may be rebuilt when read again.
void compareTrees(Ostrel::Content *read, Ostrel::Content *reread, const QByteArray &shown)
{
    const QVector<Ostrel::Content *> before = read->contents();
    const QVector<Ostrel::Content *> after = reread->contents();
    if (before.isEmpty() && !after.isEmpty() && isTextLeaf(read) && isFinderRebuild(reread)) {
        return;
    }
    FUZZ_REQUIRE(before.size() == after.size(), shown);
    for (int i = 0; i < before.size(); ++i) {
        compareTrees(before.at(i), after.at(i), shown);
    }
}

} // namespace

QVector<Ostrel::Content *> allNodes(Ostrel::Content *root)
{
    QVector<Ostrel::Content *> nodes;
    QVector<Ostrel::Content *> pending{ root };
    while (!pending.isEmpty()) {
        Ostrel::Content *node = pending.takeLast();
        nodes.append(node);
        const QVector<Ostrel::Content *> children = node->contents();
        for (int i = children.size() - 1; i >= 0; --i) {
            pending.append(children.at(i));
        }
    }
    return nodes;
}

QSet<int> defectKinds(Ostrel::Content *root, const QByteArray &input)
{
    const QVector<Ostrel::Content *> nodes = allNodes(root);
    for (Ostrel::Content *node : nodes) {
        if (node->contents().isEmpty()) {
            node->decodedContent();
        }
    }
    QSet<int> kinds;
    const QVector<Ostrel::Defect> defects = root->subtreeDefects();
    for (const Ostrel::Defect &defect : defects) {
        FUZZ_REQUIRE(defect.count() >= 1 && !defect.description().isEmpty(), input);
        FUZZ_REQUIRE(!Ostrel::Defect::kindName(defect.kind()).isEmpty(), input);
        kinds.insert(defect.kind());
    }
    return kinds;
}

namespace {

// The kinds of the defects of @p reread and its subtree, but those of the
// parts an in-body file finder built where the first reading, @p read,
// had a text leaf: compareTrees() lets that rebuild be, and its parts are
// the finder's reading of a text, not something that writing added.
void rereadKinds(Ostrel::Content *read, Ostrel::Content *reread, QSet<int> &kinds)
{
    const QVector<Ostrel::Defect> defects = reread->defects();
    for (const Ostrel::Defect &defect : defects) {
        kinds.insert(defect.kind());
    }
    const QVector<Ostrel::Content *> before = read ? read->contents() : QVector<Ostrel::Content *>();
    const QVector<Ostrel::Content *> after = reread->contents();
    if (read && before.isEmpty() && !after.isEmpty() && isTextLeaf(read) && isFinderRebuild(reread)) {
        return;
    }
    for (int i = 0; i < after.size(); ++i) {
        rereadKinds(i < before.size() ? before.at(i) : nullptr, after.at(i), kinds);
    }
}

} // namespace

void checkWritingAddsNoDefect(Ostrel::Message &message, const QSet<int> &kindsRead, const QByteArray &input)
{
    message.assemble();
    const QByteArray written = message.encodedContent();
    Ostrel::Message again;
    again.setContent(written);
    again.parse();
    defectKinds(&again, written);
    QSet<int> kindsReread;
    rereadKinds(&message, &again, kindsReread);
    const QSet<int> added = kindsReread - kindsRead;
    if (!added.isEmpty()) {
        QByteArray names;
        for (const int kind : added) {
            names += Ostrel::Defect::kindName(static_cast<Ostrel::Defect::Kind>(kind)) + ' ';
        }
        FUZZ_REQUIRE(added.isEmpty(), "writing added " + names + "\n" + input + "\n => " + written);
    }
}

void checkRoundTrip(Ostrel::Message &message, const QByteArray &input)
{
    message.assemble();
    const QByteArray written = message.encodedContent();
    Ostrel::Message again;
    again.setContent(written);
    again.parse();
    compareTrees(&message, &again, input + "\n => " + written);

    // CR LF output is the same bytes with their line ends converted.
    const QByteArray crlf = message.encodedContent(true);
    FUZZ_REQUIRE(crlf == Ostrel::LFtoCRLF(written), crlf);
}

void checkWalk(Ostrel::Message &message, const QByteArray &input)
{
    const QVector<Ostrel::Content *> nodes = allNodes(&message);
    QSet<Ostrel::Content *> known;
    for (int i = 0; i < nodes.size(); ++i) {
        Ostrel::Content *node = nodes.at(i);
        FUZZ_REQUIRE(!known.contains(node), input); // a tree: every node once
        known.insert(node);
        FUZZ_REQUIRE(node == &message || node->topLevel() == &message, input);
        readHeaders(node);
        if (i < IndexedNodes) {
            checkAddress(message, node, input);
        }
        if (node->contents().isEmpty()) {
            checkLeaf(node);
        }
        classify(node, input);
    }
    checkFoundNodes(message, known, input);

    message.assemble();
    const QByteArray written = message.encodedContent();
    Ostrel::Message again;
    again.setContent(written);
    again.parse();
    compareTrees(&message, &again, input + "\n => " + written);
}

} // namespace OstrelFuzz
