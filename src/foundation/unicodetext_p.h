// UTF-16 text as the writers cut and convert it.
#ifndef OSTREL_UNICODETEXT_P_H
#define OSTREL_UNICODETEXT_P_H

#include <QString>
#include <QTextCodec>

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

// codec->fromUnicode(text, length, state), and for UTF-32 under Qt 5 the
// bytes it wrote only: its UTF-32 converters size the result at four bytes
// per UTF-16 code unit and write four per character, so that four bytes
// at the end, never written, follow for each surrogate pair.
QByteArray fromUnicodeText(const QTextCodec *codec, const QChar *text, int length,
                           QTextCodec::ConverterState *state = nullptr);
inline QByteArray fromUnicodeText(const QTextCodec *codec, const QString &text, QTextCodec::ConverterState *state = nullptr)
{
    return fromUnicodeText(codec, text.constData(), text.size(), state);
}

} // namespace Ostrel

#endif
