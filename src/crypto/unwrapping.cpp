// Report::unwrappedContent(): the message with its opened encrypted layers
// replaced by the entities they hold.
#include <ostrel/content.h>
#include <ostrel/util.h>

#include "crypto/headfields_p.h"
#include "crypto/report_p.h"

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

bool hasDelimiterLine(const QByteArray &bytes, const QByteArray &boundary)
{
    const QByteArray dashes = "--" + boundary;
    if (bytes.startsWith(dashes)) {
        return true;
    }
    return bytes.contains('\n' + dashes);
}

// RFC 2046 section 5.1.1: a boundary must not appear in what it encloses.
// Decrypted text may hold a line that an enclosing boundary would end: that
// multipart gets a fresh boundary, so that no decrypted line can close it.
void keepBoundariesApart(Content *replaced, const QByteArray &inner)
{
    for (Content *above = replaced->parent(); above; above = above->parent()) {
        Headers::ContentType *ct = above->contentType(false);
        if (!ct || !ct->isMultipart() || !hasDelimiterLine(inner, ct->boundary())) {
            continue;
        }
        QByteArray fresh;
        do {
            fresh = multiPartBoundary();
        } while (hasDelimiterLine(inner, fresh));
        ct->setBoundary(fresh);
    }
}

// Puts @p replacement where @p member stands among the members of
// @p parent, and deletes @p member: the other members keep their places.
void replaceMember(Content *parent, Content *member, Content *replacement)
{
    const QVector<Content *> members = parent->contents();
    parent->clearContents(false); // the members are ours until added again
    for (Content *m : members) {
        parent->addContent(m == member ? replacement : m);
    }
    delete member;
}

bool isMultipart(Content *node)
{
    const Headers::ContentType *ct = node->contentType(false);
    return ct && ct->isMultipart();
}

QVector<const Layer *> openedLayersOfTree(Content *root, const ReportPrivate &report)
{
    QVector<const Layer *> opened;
    for (const Layer &layer : report.layers) {
        const bool openedEncryption
            = layer.kind() == Layer::Encrypted && layer.outcome() == Layer::Done && layer.content();
        if (openedEncryption && layer.node() && layer.node()->topLevel() == root) {
            opened.append(&layer);
        }
    }
    return opened;
}

} // namespace

QByteArray unwrappedTree(Content *root, const ReportPrivate &report)
{
    const QVector<const Layer *> opened = openedLayersOfTree(root, report);
    if (opened.isEmpty()) {
        return root->encodedContent();
    }
    // A copy of the tree, read from what the tree writes: the nodes of the
    // copy stand where the tree's do, and the tree itself is not changed.
    Message copy;
    copy.setContent(root->encodedContent());
    copy.parse();
    for (const Layer *layer : opened) {
        Content *node = copy.content(root->indexForContent(layer->node()));
        if (!node) {
            continue;
        }
        // A message keeps its own headers; only its MIME fields and body are the entity's.
        QByteArray bytes = unwrappedTree(layer->content().data(), report);
        if (dynamic_cast<Message *>(node)) {
            bytes = headFields(node->head(), FieldChoice::OtherFields) + bytes;
        }
        // An encapsulated message is replaced with the message/rfc822 part that holds it.
        while (node->parent() && !isMultipart(node->parent())) {
            node = node->parent();
            bytes = node->head() + '\n' + bytes;
        }
        if (!node->parent()) {
            return bytes; // the whole tree was the encrypted layer
        }
        auto *replacement = new Content; // owned by the multipart from replaceMember() on
        replacement->setFrozen(true);
        replacement->setContent(bytes);
        replacement->parse();
        replaceMember(node->parent(), node, replacement);
        keepBoundariesApart(replacement, bytes);
    }
    return copy.encodedContent();
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
