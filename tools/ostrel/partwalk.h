#ifndef OSTREL_TOOL_PARTWALK_H
#define OSTREL_TOOL_PARTWALK_H

#include <QString>
#include <QVector>

#include <functional>

namespace Ostrel {
class Content;
}

namespace OstrelTool {

// The path by which the tool names the top-level node (ContentIndex paths start below it).
QString rootPath();

// One node of a message tree with its ContentIndex path ("0" for the top level).
struct PartEntry {
    Ostrel::Content *node = nullptr;
    QString path;
    QString parentPath; // empty for the top level
    int depth = 0;
};

/**
 * Calls visit for every node of the tree, the top level first, in
 * depth-first order over Content::contents() (so an encapsulated message is
 * number 1 below its message/rfc822 part). Iterative, and holding only the
 * path from the top to the node visited: neither deep nor wide trees cost
 * more than their depth.
 */
void forEachPart(Ostrel::Content *root, const std::function<void(const PartEntry &)> &visit);

/** Every node of the tree, in the order of forEachPart(). */
QVector<PartEntry> walkParts(Ostrel::Content *root);

/**
 * Calls visit for every node of the tree, in the order of walkParts, while
 * holding only the nodes on the way down to the one visited: memory in
 * proportion to the depth of the tree, not to its number of nodes.
 */
void visitParts(Ostrel::Content *root, const std::function<void(const PartEntry &)> &visit);

// The path of the child at index (from 0) of the node of parent.
QString childPath(const PartEntry &parent, int index);

enum class PathLookup { Found, Invalid, Missing };

// The node that a path ("0" or a ContentIndex path such as 2.1) names.
PathLookup findPart(Ostrel::Content *root, const QString &path, Ostrel::Content *&node);

} // namespace OstrelTool

#endif
