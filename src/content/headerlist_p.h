// The headers of a node: the header objects made so far, in order, and
// the fields as read of which the others are made when asked for.
#ifndef OSTREL_HEADERLIST_P_H
#define OSTREL_HEADERLIST_P_H

#include <QVarLengthArray>
#include <QVector>

#include "foundation/headerblock_p.h"

namespace Ostrel {
namespace Headers {
class Base;
}

/**
 * An ordered list of headers that owns its objects. An entry read from a
 * head holds its field until an object is made of it; one entry lives
 * inside the list, so that a part of one header allocates none for it.
 */
class HeaderList
{
public:
    HeaderList() = default;
    ~HeaderList() { deleteAll(); }
    HeaderList(const HeaderList &) = delete;
    HeaderList &operator=(const HeaderList &) = delete;

    int size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    /** The object at @p i, or null while it is not made. */
    Headers::Base *made(int i) const { return m_entries.at(i).header; }
    /** The field at @p i as read, or null for a header a program gave. */
    const HeaderField *field(int i) const
    {
        const Entry &entry = m_entries.at(i);
        return entry.field.end >= 0 ? &entry.field : nullptr;
    }
    /** How many fields have no object yet. */
    int unmadeCount() const { return m_unmade; }

    /** Replaces the list by the fields of a head, none of them made. */
    void setFields(const QVector<HeaderField> &fields);
    /** Gives the field at @p i its object @p h, which the list then owns. */
    void setMade(int i, Headers::Base *h);
    /** Appends @p h, which the list then owns. */
    void append(Headers::Base *h);
    /** Takes the entry at @p i out, made; the caller owns the object returned. */
    Headers::Base *takeAt(int i);
    /** The index of the object @p h, or -1. */
    int indexOf(const Headers::Base *h) const;
    /** The objects, in order; every entry must be made. */
    QVector<Headers::Base *> objects() const;

    /** Deletes the objects and empties the list. */
    void deleteAll();
    /** Empties the list without deleting the objects, which another owner took. */
    void releaseAll();

private:
    struct Entry {
        Headers::Base *header;
        HeaderField field; // field.end < 0: no field, a header a program gave
    };

    QVarLengthArray<Entry, 1> m_entries;
    int m_unmade = 0;
};

} // namespace Ostrel

#endif
