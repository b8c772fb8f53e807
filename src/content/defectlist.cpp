// The defects of a node and of its subtree.
#include <ostrel/content.h>

#include "content/content_p.h"

#include <utility>

namespace Ostrel {

namespace {

// Gathers the defects of one node or of its whole subtree, each of the latter marked with the part
// it was found in. The subtree walk keeps its own stack of nodes and paths, and a path becomes a
// ContentIndex only for a node that has defects. Numbers are pushed last to first because push()
// puts each in front.
ContentIndex indexOfPath(const QVector<unsigned int> &path)
{
    ContentIndex index;
    for (int i = path.size() - 1; i >= 0; --i) {
        index.push(path.at(i));
    }
    return index;
}

} // namespace

QVector<Defect> Content::defects() const
{
    return d_func()->defectList(this);
}

QVector<Defect> Content::subtreeDefects() const
{
    QVector<Defect> all;
    // Depth first in child order, without recursion: trees may be deep.
    QVector<std::pair<const Content *, QVector<unsigned int>>> pending;
    pending.append(std::make_pair(this, QVector<unsigned int>()));
    while (!pending.isEmpty()) {
        const auto entry = pending.takeLast();
        const QVector<Defect> own = ContentPrivate::get(entry.first)->defectList(entry.first);
        if (!own.isEmpty()) {
            const ContentIndex part = indexOfPath(entry.second);
            for (Defect defect : own) {
                defect.setPart(part);
                all.append(defect);
            }
        }
        const QVector<Content *> children = entry.first->contents();
        // Children are stacked last first, so that takeLast() yields the first child next, and its
        // whole subtree before its siblings.
        for (int i = children.size() - 1; i >= 0; --i) {
            QVector<unsigned int> path = entry.second;
            path.append(unsigned(i + 1));
            pending.append(std::make_pair(static_cast<const Content *>(children.at(i)), path));
        }
    }
    return all;
}

} // namespace Ostrel
