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
 * A value type with implicitly shared, copy-on-write data.
 */
class OSTREL_EXPORT ContentIndex
{
public:
    /** An empty, invalid index. */
    ContentIndex();
    /** Reads the text form; any piece that is not an unsigned number gives the empty index. */
    explicit ContentIndex(const QString &index);
    ContentIndex(const ContentIndex &other);
    ContentIndex &operator=(const ContentIndex &other);
    ~ContentIndex();

    /** Whether the index holds at least one number. */
    bool isValid() const;

    /** Removes and returns the first (outermost) number; only for a valid index. */
    unsigned int pop();
    /** Removes and returns the last (innermost) number; only for a valid index. */
    unsigned int up();
    /** Puts @p index in front of the path, as a new outermost level. */
    void push(unsigned int index);

    /** The numbers joined by "."; empty for an empty index. */
    QString toString() const;

    bool operator==(const ContentIndex &index) const;
    bool operator!=(const ContentIndex &index) const;

private:
    QSharedDataPointer<ContentIndexPrivate> d;
};

OSTREL_EXPORT uint qHash(const ContentIndex &index);

} // namespace Ostrel

Q_DECLARE_TYPEINFO(Ostrel::ContentIndex, Q_MOVABLE_TYPE);

#endif
