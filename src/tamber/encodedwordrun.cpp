#include "tamber/encodedwordrun_p.h"

#include "tamber/textcodecs_p.h"

#include <QTextCodec>

namespace Tamber {

namespace {

// A stateful charset such as ISO-2022-JP (RFC 1468) returns to ASCII at the
// end of every word; joined, the escape sequences would meet and confuse
// the decoder, so each word is converted on its own.
bool isStatefulCharset(QTextCodec *codec)
{
    return codec->name().contains("2022");
}

int replacementCount(const QString &text)
{
    return int(text.count(QChar(QChar::ReplacementCharacter)));
}

} // namespace

void EncodedWordRun::append(QString &text, QTextCodec *codec, const QByteArray &decoded, const char *begin,
                            const char *end)
{
    if (codec != m_codec) {
        flush(text);
        m_codec = codec;
    }
    const int from = m_bytes.size();
    m_bytes += decoded;
    if (m_observer) {
        m_words.append(Word{begin, end, from, m_bytes.size()});
    }
    if (isStatefulCharset(codec)) {
        flush(text);
    }
}

void EncodedWordRun::flush(QString &text)
{
    if (!m_bytes.isEmpty()) {
        const QString converted = toUnicode(m_codec, m_bytes);
        if (m_words.size() > 1) {
            reportSplitCharacter(replacementCount(converted));
        }
        text += converted;
        m_bytes.clear();
    }
    m_words.clear();
}

// A word whose bytes alone convert to more replacement characters than the
// joined run split a character with its neighbour.
void EncodedWordRun::reportSplitCharacter(int joinedReplacements) const
{
    for (const Word &word : m_words) {
        const QString alone = toUnicode(m_codec, m_bytes.constData() + word.from, word.to - word.from);
        if (replacementCount(alone) > joinedReplacements) {
            m_observer->brokenWord(word.begin, word.end, EncodedWordFault::SplitCharacter);
            return;
        }
    }
}

} // namespace Tamber
