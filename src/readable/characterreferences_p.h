// Numeric character references as the HTML standard reads them.
#ifndef OSTREL_CHARACTERREFERENCES_P_H
#define OSTREL_CHARACTERREFERENCES_P_H

#include <QByteArray>

namespace Ostrel {

/**
 * Returns @p html with each numeric character reference to a code point
 * from 128 to 159 ("&#146;", "&#x96;") replaced by a reference to the
 * windows-1252 character of that byte, as the HTML standard's parsing of
 * character references does ("&#146;" is U+2019, not the C1 control
 * U+0092). The five bytes that windows-1252 leaves undefined keep their
 * references; so does all other text.
 */
QByteArray withWindows1252References(const QByteArray &html);

} // namespace Ostrel

#endif
