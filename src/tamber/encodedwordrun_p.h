// Adjacent encoded-words converted as one run of bytes.
#ifndef OSTREL_TAMBER_ENCODEDWORDRUN_P_H
#define OSTREL_TAMBER_ENCODEDWORDRUN_P_H

#include "tamber/tamber.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class QTextCodec;

namespace Tamber {

/**
 * The decoded bytes of adjacent encoded-words in one charset, joined before
 * they are converted, so that a character split between two words stays
 * whole. RFC 2047 section 5 forbids the split ("each 'encoded-word' MUST
 * represent an integral number of characters"): where there is one, the
 * observer, when given, hears of the first word of the run that split it.
 */
class EncodedWordRun
{
public:
    explicit EncodedWordRun(RFC2047Observer *observer)
        : m_observer(observer)
    {
    }

    /**
     * Appends the decoded bytes of the word in [begin, end) of the value,
     * in @p codec; what the run held in another charset is converted onto
     * @p text first, and a word in a stateful charset at once.
     */
    void append(QString &text, QTextCodec *codec, const QByteArray &decoded, const char *begin, const char *end);
    /** Converts what the run holds onto @p text and empties it. */
    void flush(QString &text);

private:
    void reportSplitCharacter(int joinedReplacements) const;

    // A word of the run: where it stands in the value and which of the
    // joined bytes are its own.
    struct Word {
        const char *begin;
        const char *end;
        int from;
        int to;
    };
    RFC2047Observer *const m_observer;
    QTextCodec *m_codec = nullptr;
    QByteArray m_bytes;
    QVector<Word> m_words;
};

} // namespace Tamber

#endif
