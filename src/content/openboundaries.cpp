/*
 * Opening a boundary walks the tree along its bytes, splits an edge where they part from it, adds
 * a leaf for what remains, and records these changes in the level so that closing can reverse
 * them. Nodes refer to each other by index, and labels point into the byte arrays held by the
 * levels. Matching walks the same edges without changing them.
 */
#include "content/openboundaries_p.h"

#include <algorithm>
#include <cstring>

namespace Ostrel {

// At most one child can match, since siblings start with different bytes: open() adds a leaf only
// where this search failed or just after a split.
int OpenBoundaries::childStartingWith(int node, char c) const
{
    for (int child = m_nodes[node].firstChild; child >= 0; child = m_nodes[child].nextSibling) {
        if (m_nodes[child].label[0] == c) {
            return child;
        }
    }
    return -1;
}

int OpenBoundaries::addNode(const char *label, int length)
{
    Node node;
    node.label = label;
    node.labelLength = length;
    m_nodes.push_back(node);
    return int(m_nodes.size()) - 1;
}

// Cuts the edge into @p node after @p keep bytes: the node keeps its place
// among its siblings with the first bytes, and a new only child takes the
// rest of the label with everything the node had.
void OpenBoundaries::splitAt(int node, int keep)
{
    // A copy, because addNode() may move the array; references are taken only after it.
    const Node old = m_nodes[node];
    const int rest = addNode(old.label + keep, old.labelLength - keep);
    Node &moved = m_nodes[rest];
    moved.firstChild = old.firstChild;
    moved.level = old.level;
    moved.ends = old.ends;
    Node &cut = m_nodes[node];
    cut.labelLength = keep;
    cut.firstChild = rest;
    cut.level = -1;
    cut.ends = 0;
}

int OpenBoundaries::open(const QByteArray &boundary)
{
    Level entry;
    entry.boundary = boundary;
    entry.nodesBefore = int(m_nodes.size());
    const int level = count();
    const char *const bytes = entry.boundary.constData();
    const int length = entry.boundary.size();

    int node = 0;
    int matched = 0;
    while (matched < length) {
        const int child = childStartingWith(node, bytes[matched]);
        if (child < 0) {
            break;
        }
        const Node &edge = m_nodes[child];
        const int most = std::min(edge.labelLength, length - matched);
        // The first byte was already compared by childStartingWith().
        int common = 1;
        while (common < most && edge.label[common] == bytes[matched + common]) {
            ++common;
        }
        if (common < edge.labelLength) {
            splitAt(child, common);
            entry.splitNode = child;
        }
        node = child;
        matched += common;
        // The rest of the split edge differs at the next byte or the boundary is used up, so no
        // child can match further.
        if (entry.splitNode >= 0) {
            break;
        }
    }
    if (matched < length) {
        const int leaf = addNode(bytes + matched, length - matched);
        m_nodes[leaf].nextSibling = m_nodes[node].firstChild;
        m_nodes[node].firstChild = leaf;
        entry.leaf = leaf;
        entry.leafParent = node;
        node = leaf;
    }

    Node &end = m_nodes[node];
    // A repeated boundary only raises the count: the earlier level is the outer one and stays.
    if (end.ends++ == 0) {
        end.level = level;
    }
    entry.endNode = node;
    m_levels.push_back(entry);
    return level;
}

void OpenBoundaries::close()
{
    if (m_levels.empty()) {
        return;
    }
    const Level entry = m_levels.back();
    m_levels.pop_back();

    Node &end = m_nodes[entry.endNode];
    if (--end.ends == 0) {
        end.level = -1;
    }
    // Every level opened later is closed already, so the leaf is again the
    // first child of its parent, and the split node has its one new child.
    if (entry.leaf >= 0) {
        m_nodes[entry.leafParent].firstChild = m_nodes[entry.leaf].nextSibling;
    }
    if (entry.splitNode >= 0) {
        Node &cut = m_nodes[entry.splitNode];
        const Node rest = m_nodes[cut.firstChild];
        // The two labels are adjacent in memory, so adding lengths restores the edge. With "abc"
        // open, opening "abd" leaves "ab" over "c" and "d"; closing it unlinks "d" and makes 2 + 1
        // = 3 bytes again.
        cut.labelLength += rest.labelLength;
        cut.firstChild = rest.firstChild;
        cut.level = rest.level;
        cut.ends = rest.ends;
    }
    m_nodes.resize(entry.nodesBefore);
}

OpenBoundaries::Match OpenBoundaries::outermostMatch(const char *text, const char *end, EndTest acceptsEnd) const
{
    Match best;
    int node = 0;
    int walked = 0;
    for (;;) {
        const Node &here = m_nodes[node];
        // A longer match replaces a shorter one only if its level is further out. This comes
        // before the end check so that a boundary filling the whole text counts.
        if (here.ends > 0 && (best.level < 0 || here.level < best.level) && acceptsEnd(text + walked, end)) {
            best.level = here.level;
            best.length = walked;
        }
        if (text + walked >= end) {
            break;
        }
        const int child = childStartingWith(node, text[walked]);
        if (child < 0) {
            break;
        }
        const Node &edge = m_nodes[child];
        if (end - (text + walked) < edge.labelLength
            || std::memcmp(edge.label, text + walked, size_t(edge.labelLength)) != 0) {
            break;
        }
        walked += edge.labelLength;
        node = child;
    }
    return best;
}

} // namespace Ostrel
