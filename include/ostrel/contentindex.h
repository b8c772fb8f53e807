#ifndef OSTREL_CONTENTINDEX_H
#define OSTREL_CONTENTINDEX_H

#include <QSharedDataPointer>
#include <QString>

#include <ostrel/ostrel_export.h>

namespace Ostrel {

class ContentIndexPrivate;

/**
 * The address of a part inside a content tree: the 1-based child numbers
 * from the outermost level inwards, written as decimal numbers joined by
 * "." (for example "2.1", the first sub-part of the second part).
 *
 * Content::content() finds the node of an index, Content::index() and
 * Content::indexForContent() the index of a node; the message itself has
 * the empty index. The `ostrel` command prints and accepts the same paths.
 *
 * A value type with implicitly shared, copy-on-write data. \reentrant
 */
class OSTREL_EXPORT ContentIndex
{
public:
    /** An empty, invalid index. */
    ContentIndex();
    /**
     * Reads the text form \a index ("2.1"); any piece that is not a decimal
     * number below 2^32 gives the empty index. "0" alone is the empty
     * index, the node itself (a message's root is part 0, as toString()
     * writes it); "0" pieces of a longer path are read but name no part.
     */
    explicit ContentIndex(const QString &index);
    /** Makes a copy of \a other; the data is shared until one of them changes. */
    ContentIndex(const ContentIndex &other);
    /** Makes this a copy of \a other and returns it. */
    ContentIndex &operator=(const ContentIndex &other);
    /** Destroys the index. */
    ~ContentIndex();

    /** Whether the index holds at least one number. */
    bool isValid() const;

    /** Removes and returns the first (outermost) number; only for a valid index (asserted in debug builds). */
    unsigned int pop();
    /** Removes and returns the last (innermost) number: the index becomes its parent's. Only for a valid index. */
    unsigned int up();
    /** Puts @p index in front of the path, as a new outermost level. */
    void push(unsigned int index);

    /**
     * The numbers joined by "."; "0" for the empty index, which addresses
     * the node itself (the index() of a top-level node), as the ostrel
     * command writes the root's path.
     */
    QString toString() const;

    /** Returns whether \a index holds the same numbers. */
    bool operator==(const ContentIndex &index) const;
    /** Returns whether \a index holds other numbers. */
    bool operator!=(const ContentIndex &index) const;

private:
    QSharedDataPointer<ContentIndexPrivate> d;
};

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
/** Returns a hash of \a index, for QHash and QSet (Qt 5). */
OSTREL_EXPORT uint qHash(const ContentIndex &index);
#else
/** Returns a hash of \a index mixed with \a seed, for QHash and QSet (Qt 6,
    whose own qHash() overloads take a seed and return size_t). */
OSTREL_EXPORT size_t qHash(const ContentIndex &index, size_t seed = 0) noexcept;
#endif

} // namespace Ostrel

Q_DECLARE_TYPEINFO(Ostrel::ContentIndex, Q_MOVABLE_TYPE);

#endif
