#include "partwalk.h"

#include <ostrel/content.h>
#include <ostrel/contentindex.h>

namespace OstrelTool {

QString rootPath()
{
    return QStringLiteral("0");
}

QVector<PartEntry> walkParts(Ostrel::Content *root)
{
    QVector<PartEntry> parts;
    QVector<PartEntry> pending;
    pending.append(PartEntry{root, rootPath(), QString(), 0});
    while (!pending.isEmpty()) {
        const PartEntry entry = pending.takeLast();
        parts.append(entry);
        const QVector<Ostrel::Content *> children = entry.node->contents();
        const QString prefix = entry.depth == 0 ? QString() : entry.path + QLatin1Char('.');
        for (int i = children.size() - 1; i >= 0; --i) {
            pending.append(PartEntry{children.at(i), prefix + QString::number(i + 1), entry.path, entry.depth + 1});
        }
    }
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
    visit(top);
    frames.append(Frame{top, root->contents(), 0});
    while (!frames.isEmpty()) {
        Frame &frame = frames.last();
        if (frame.next == frame.children.size()) {
            frames.removeLast();
            continue;
        }
        const int index = frame.next++;
        const PartEntry entry{frame.children.at(index), childPath(frame.entry, index), frame.entry.path,
                              frame.entry.depth + 1};
        visit(entry);
        frames.append(Frame{entry, entry.node->contents(), 0}); // invalidates frame
    }
}

PathLookup findPart(Ostrel::Content *root, const QString &path, Ostrel::Content *&node)
{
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
