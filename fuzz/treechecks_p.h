// Checks of a parsed content tree, shared by the message and finder checks.
#ifndef OSTREL_FUZZ_TREECHECKS_P_H
#define OSTREL_FUZZ_TREECHECKS_P_H

#include <QByteArray>
#include <QSet>
#include <QVector>

namespace Ostrel {
class Content;
class Message;
}

namespace OstrelFuzz {

/** Every node below and including @p root, depth first in child order. */
QVector<Ostrel::Content *> allNodes(Ostrel::Content *root);

/**
 * The kinds of the defects of @p root and its subtree, every leaf decoded
 * first so that the defects of the bodies are there too; every defect has
 * a description and a count.
 */
QSet<int> defectKinds(Ostrel::Content *root, const QByteArray &input);

/**
 * Writes a freshly parsed message, whose defects were @p kindsRead, and
 * reads it again: every kind of defect found then was found in the first
 * reading too, so writing added none.
 */
void checkWritingAddsNoDefect(Ostrel::Message &message, const QSet<int> &kindsRead, const QByteArray &input);

/**
 * Assembles a freshly parsed message and parses the written form again,
 * which must give a tree of the same shape (a text leaf may come back
 * rebuilt by an in-body file finder); the CR LF form must be the same bytes
 * with other line ends. @p input is shown on failure.
 */
void checkRoundTrip(Ostrel::Message &message, const QByteArray &input);

/**
 * Walks a parsed message: headers, decoded leaves, classification, part
 * addresses; then writes it and reads the written form again, which must
 * give a tree of the same shape as for checkRoundTrip().
 *
 * decodedText() holds a text body decoded from then on, and writing encodes
 * it again, so a quoted-printable body may come out with other line breaks
 * than it came in with: which is why the uuencode finder may then find a
 * file in it.
 */
void checkWalk(Ostrel::Message &message, const QByteArray &input);

} // namespace OstrelFuzz

#endif
