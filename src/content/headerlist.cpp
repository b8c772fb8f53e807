/*
 * Keeps header entries in order with a running count of those still lacking an object, from bare
 * fields through made objects to deletion or hand-over.
 */
#include "content/headerlist_p.h"

#include <ostrel/headers.h>

namespace Ostrel {

void HeaderList::setFields(const QVector<HeaderField> &fields)
{
    deleteAll();
    m_entries.reserve(fields.size());
    for (const HeaderField &field : fields) {
        m_entries.append(Entry{nullptr, field});
    }
    m_unmade = fields.size();
}

void HeaderList::setMade(int i, Headers::Base *h)
{
    Entry &entry = m_entries[i];
    // Only an entry's first object lowers the count, so it cannot drop twice for one field.
    if (!entry.header) {
        --m_unmade;
    }
    entry.header = h;
}

void HeaderList::append(Headers::Base *h)
{
    HeaderField none = {};
    // A negative end makes field() return null here.
    none.end = -1;
    m_entries.append(Entry{h, none});
}

Headers::Base *HeaderList::takeAt(int i)
{
    // The unmade count stays untouched, so the entry must already have its object.
    Headers::Base *h = m_entries.at(i).header;
    m_entries.remove(i);
    return h;
}

int HeaderList::indexOf(const Headers::Base *h) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).header == h) {
            return i;
        }
    }
    return -1;
}

QVector<Headers::Base *> HeaderList::objects() const
{
    QVector<Headers::Base *> all;
    all.reserve(m_entries.size());
    for (const Entry &entry : m_entries) {
        all.append(entry.header);
    }
    return all;
}

void HeaderList::deleteAll()
{
    // Unmade entries hold null, which delete ignores.
    for (const Entry &entry : m_entries) {
        delete entry.header;
    }
    releaseAll();
}

void HeaderList::releaseAll()
{
    m_entries.clear();
    // Back to the room inside the list: a large head read before keeps no heap.
    m_entries.squeeze();
    m_unmade = 0;
}

} // namespace Ostrel
