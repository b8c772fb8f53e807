// Part addressing: ContentIndex and the Content operations that convert
// between index paths and nodes.
#include <ostrel/contentindex.h>

#include <ostrel/content.h>

#include <QHash>
#include <QSharedData>
#include <QStringList>
#include <QStringView>
#include <QVector>

namespace Ostrel {

// Converts between nodes of a content tree and paths of child numbers, written as text such as
// "2.1". An empty path addresses the starting node itself, and is also what unreadable text and a
// search without a match give. content() walks down, taking one number off the front per level;
// indexForContent() builds the path while returning upwards, putting each child's number in front.
class ContentIndexPrivate : public QSharedData
{
public:
    QVector<unsigned int> path; // 1-based child numbers, outermost first
};

namespace {

// One piece of the text form: decimal digits only, within 32 bits.
bool readIndexNumber(QStringView piece, unsigned int &number)
{
    if (piece.isEmpty()) {
        return false;
    }
    quint64 value = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        value = value * 10 + static_cast<quint64>(c.unicode() - '0');
        // Checked after each digit, so value is at most 4294967295 before the next multiplication
        // and cannot overflow 64 bits; "4294967296" is refused at its last digit.
        if (value > 0xffffffffULL) {
            return false;
        }
    }
    number = static_cast<unsigned int>(value);
    return true;
}

// The text of the empty index, which addresses the node itself: the root
// of a message is part 0, as the ostrel command writes it.
QString rootText()
{
    return QStringLiteral("0");
}

} // namespace

ContentIndex::ContentIndex()
    : d(new ContentIndexPrivate)
{
}

ContentIndex::ContentIndex(const QString &index)
    : d(new ContentIndexPrivate)
{
    if (index == rootText()) {
        return;
    }
    const auto pieces = QStringView(index).split(QLatin1Char('.'));
    QVector<unsigned int> path;
    path.reserve(pieces.size());
    for (const QStringView piece : pieces) {
        unsigned int number = 0;
        if (!readIndexNumber(piece, number)) {
            // The numbers gather in a local path, so text is taken whole or not at all: "1.x" and
            // "1..2" leave the index empty, not "1".
            return;
        }
        path.append(number);
    }
    d->path = path;
}

ContentIndex::ContentIndex(const ContentIndex &other) = default;

ContentIndex &ContentIndex::operator=(const ContentIndex &other) = default;

ContentIndex::~ContentIndex() = default;

bool ContentIndex::isValid() const
{
    return !d->path.isEmpty();
}

// Takes the outermost number, leaving the path as seen from that child: "2.1.3" gives 2 and leaves
// "1.3". The index must not be empty.
unsigned int ContentIndex::pop()
{
    Q_ASSERT(isValid());
    return d->path.takeFirst();
}

// Takes the innermost number, leaving the path of the parent: "2.1.3" gives 3 and leaves "2.1".
// The index must not be empty.
unsigned int ContentIndex::up()
{
    Q_ASSERT(isValid());
    return d->path.takeLast();
}

void ContentIndex::push(unsigned int index)
{
    d->path.prepend(index);
}

QString ContentIndex::toString() const
{
    if (d->path.isEmpty()) {
        return rootText();
    }
    QStringList pieces;
    pieces.reserve(d->path.size());
    for (const unsigned int number : d->path) {
        pieces.append(QString::number(number));
    }
    return pieces.join(QLatin1Char('.'));
}

bool ContentIndex::operator==(const ContentIndex &index) const
{
    return d->path == index.d->path;
}

bool ContentIndex::operator!=(const ContentIndex &index) const
{
    return !(*this == index);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
uint qHash(const ContentIndex &index)
{
    // Equal paths have equal text, so indexes that compare equal also hash alike, as QHash
    // requires.
    return qHash(index.toString(), 0);
}
#else
size_t qHash(const ContentIndex &index, size_t seed) noexcept
{
    return qHash(index.toString(), seed);
}
#endif

Content *Content::content(const ContentIndex &index) const
{
    if (!index.isValid()) {
        return const_cast<Content *>(this);
    }
    ContentIndex rest = index;
    const unsigned int number = rest.pop();
    const QVector<Content *> children = contents();
    // Zero has to be ruled out before the subtraction below, where it would wrap around. A number
    // out of range at any level makes the whole lookup null.
    if (number < 1 || number > static_cast<unsigned int>(children.size())) {
        return nullptr;
    }
    return children.at(static_cast<int>(number - 1))->content(rest);
}

ContentIndex Content::indexForContent(Content *content) const
{
    const QVector<Content *> children = contents();
    const int direct = children.indexOf(content);
    if (direct >= 0) {
        ContentIndex index;
        index.push(static_cast<unsigned int>(direct + 1));
        return index;
    }
    for (int i = 0; i < children.size(); ++i) {
        ContentIndex index = children.at(i)->indexForContent(content);
        if (index.isValid()) {
            // The child's answer is relative to the child, so its own number goes in front: "1"
            // found below the second child becomes "2.1".
            index.push(static_cast<unsigned int>(i + 1));
            return index;
        }
    }
    return ContentIndex();
}

ContentIndex Content::index() const
{
    const Content *top = topLevel();
    if (!top || top == this) {
        return ContentIndex();
    }
    return top->indexForContent(const_cast<Content *>(this));
}

} // namespace Ostrel
