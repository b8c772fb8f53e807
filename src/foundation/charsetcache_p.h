// The process-wide cache of charset names, shared by every content tree.
#ifndef OSTREL_CHARSETCACHE_P_H
#define OSTREL_CHARSETCACHE_P_H

#include <QByteArray>

namespace Ostrel {

// The one stored spelling (upper case) of a charset name; all spellings
// that differ only in case give the same entry. Safe on any thread.
QByteArray internCharsetName(const QByteArray &name);

// internCharsetName("ISO-8859-1"): the charset assumed when none is given.
QByteArray defaultCharsetName();

} // namespace Ostrel

#endif
