// The boundaries of the multipart bodies that a parse is inside of, as a
// stack that answers "which of them does this line begin with" in time
// bounded by the line, not by how many are open.
#ifndef OSTREL_OPENBOUNDARIES_P_H
#define OSTREL_OPENBOUNDARIES_P_H

#include <QByteArray>

#include <QVarLengthArray>

namespace Ostrel {

/**
 * A stack of boundaries kept in a radix tree: each edge is labelled with a
 * run of the bytes of a boundary, and a node where a boundary ends knows
 * the outermost open level that ends there. Matching a text walks the tree
 * once along it, so its cost is the length of the longest boundary that
 * the text begins with, however many boundaries are open. Levels open and
 * close in stack order; closing a level undoes exactly what opening it did.
 */
class OpenBoundaries
{
public:
    /** Whether the bytes at @p at (up to @p end) may follow a boundary that matched just before them. */
    using EndTest = bool (*)(const char *at, const char *end);

    struct Match {
        int level = -1; // -1: no open boundary matched
        int length = 0; // the length of that boundary
    };

    /** Opens @p boundary (not empty) as the innermost level; returns its level. */
    int open(const QByteArray &boundary);
    /** Closes the innermost level. */
    void close();
    int count() const { return int(m_levels.size()); }
    bool isEmpty() const { return m_levels.empty(); }

    /**
     * The outermost open boundary that the bytes at @p text begin with and
     * after which @p acceptsEnd accepts what follows.
     */
    Match outermostMatch(const char *text, const char *end, EndTest acceptsEnd) const;

private:
    struct Node {
        const char *label = nullptr; // the bytes on the edge into this node
        int labelLength = 0;
        int firstChild = -1;
        int nextSibling = -1;
        int level = -1; // the outermost open level whose boundary ends here
        int ends = 0;   // how many open levels end here
    };
    // What opening a level did, so that closing it can undo it.
    struct Level {
        QByteArray boundary; // keeps the bytes that labels point into
        int endNode = -1;
        int splitNode = -1; // a node cut in two: its old label and subtree moved to a new child
        int leaf = -1;      // a new leaf, the first child of leafParent
        int leafParent = -1;
        int nodesBefore = 0;
    };

    int childStartingWith(int node, char c) const;
    int addNode(const char *label, int length);
    void splitAt(int node, int keep);

    // Held in place for the few levels of most messages: a multipart read
    // allocates nothing for its boundaries.
    QVarLengthArray<Node, 8> m_nodes{Node()}; // the root, with an empty label
    QVarLengthArray<Level, 4> m_levels;
};

} // namespace Ostrel

#endif
