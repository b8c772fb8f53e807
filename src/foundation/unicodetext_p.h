// UTF-16 text as the writers cut and convert it.
#ifndef OSTREL_UNICODETEXT_P_H
#define OSTREL_UNICODETEXT_P_H

#include <QString>

namespace Ostrel {

// The code units of the character at `pos`: 2 for a surrogate pair, else 1.
inline int characterLengthAt(const QString &s, int pos)
{
    return (s.at(pos).isHighSurrogate() && pos + 1 < s.size() && s.at(pos + 1).isLowSurrogate()) ? 2 : 1;
}

// `text` with every surrogate that is not half of a pair replaced by
// U+FFFD. A text codec given a state holds a trailing surrogate back for
// the next call, so a converted piece that ended in a lone one lost it.
QString withLoneSurrogatesReplaced(const QString &text);

} // namespace Ostrel

#endif
