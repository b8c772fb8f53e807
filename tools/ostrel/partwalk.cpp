/*
 * Walks a message tree and translates between nodes and dotted paths. Both walkers keep an
 * explicit stack of frames, one a level, and call visit on a node before they ask for its
 * children; walkParts() collects the entries into a list. findPart() goes the other way, from a
 * path to its node.
 */
#include "partwalk.h"

#include <ostrel/content.h>
#include <ostrel/contentindex.h>

namespace OstrelTool {

QString rootPath()
{
    return Ostrel::ContentIndex().toString();
}

void forEachPart(Ostrel::Content *root, const std::function<void(const PartEntry &)> &visit)
{
    // One frame a level: the node's entry, its sub-nodes and the next one to visit.
    struct Frame {
        PartEntry entry;
        QVector<Ostrel::Content *> children;
        int next = 0;
    };
    QVector<Frame> path;
    // visit runs before contents() is called, so the children walked are those the node has once
    // visit has returned.
    const auto enter = [&](const PartEntry &entry) {
        visit(entry);
        path.append(Frame{entry, entry.node->contents(), 0});
    };
    enter(PartEntry{root, rootPath(), QString(), 0});
    while (!path.isEmpty()) {
        Frame &top = path.last();
        // All children are done: dropping the frame takes the walk back to the parent, whose next
        // is already past this node.
        if (top.next == top.children.size()) {
            path.removeLast();
            continue;
        }
        // Numbers count from 1, so number - 1 is the index. The counter moves on before the
        // descent, or the walk would enter the same child again on its return.
        const int number = ++top.next;
        // The top level's own path is left out: its second child is "2", and the first child of
        // that is "2.1".
        const QString prefix = top.entry.depth == 0 ? QString() : top.entry.path + QLatin1Char('.');
        // enter() may grow the path: everything needed from top is taken first.
        const PartEntry child{top.children.at(number - 1), prefix + QString::number(number), top.entry.path,
                              top.entry.depth + 1};
        enter(child);
    }
}

QVector<PartEntry> walkParts(Ostrel::Content *root)
{
    QVector<PartEntry> parts;
    forEachPart(root, [&parts](const PartEntry &entry) { parts.append(entry); });
    return parts;
}

QString childPath(const PartEntry &parent, int index)
{
    const QString number = QString::number(index + 1);
    return parent.depth == 0 ? number : parent.path + QLatin1Char('.') + number;
}

void visitParts(Ostrel::Content *root, const std::function<void(const PartEntry &)> &visit)
{
    // One frame per level: the node's entry, its children and the next one to visit.
    struct Frame {
        PartEntry entry;
        QVector<Ostrel::Content *> children;
        int next = 0;
    };
    QVector<Frame> frames;
    const PartEntry top{root, rootPath(), QString(), 0};
    // The top level is visited outside the loop because it has no parent frame from which a path
    // could be made.
    visit(top);
    frames.append(Frame{top, root->contents(), 0});
    while (!frames.isEmpty()) {
        Frame &frame = frames.last();
        if (frame.next == frame.children.size()) {
            frames.removeLast();
            continue;
        }
        // Here the index counts from 0, as childPath() expects; that function adds the 1.
        const int index = frame.next++;
        const PartEntry entry{frame.children.at(index), childPath(frame.entry, index), frame.entry.path,
                              frame.entry.depth + 1};
        visit(entry);
        frames.append(Frame{entry, entry.node->contents(), 0}); // invalidates frame
    }
}

PathLookup findPart(Ostrel::Content *root, const QString &path, Ostrel::Content *&node)
{
    // Cleared first, so a path that turns out invalid leaves null and not an old pointer.
    node = nullptr;
    if (path == rootPath()) {
        node = root;
        return PathLookup::Found;
    }
    const Ostrel::ContentIndex index(path);
    if (!index.isValid()) {
        return PathLookup::Invalid;
    }
    node = root->content(index);
    return node ? PathLookup::Found : PathLookup::Missing;
}

} // namespace OstrelTool
