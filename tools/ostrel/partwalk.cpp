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
