/*
 * Readies UTF-16 text for a codec and trims what the codec returns. Both functions step over a
 * surrogate pair as one character.
 */
#include "foundation/unicodetext_p.h"

namespace Ostrel {

QString withLoneSurrogatesReplaced(const QString &text)
{
    QString result = text;
    for (int i = 0; i < result.size();) {
        const int length = characterLengthAt(result, i);
        // A pair has length 2, so a surrogate of length 1 is a lone one; replacing it one for one
        // keeps later positions valid.
        if (length == 1 && result.at(i).isSurrogate()) {
            result[i] = QChar(QChar::ReplacementCharacter);
        }
        i += length;
    }
    return result;
}

QByteArray fromUnicodeText(const QTextCodec *codec, const QChar *text, int length, QTextCodec::ConverterState *state)
{
    QByteArray bytes = codec->fromUnicode(text, length, state);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // MIBenums of UTF-32BE, UTF-32LE and UTF-32 (IANA character set registry)
    const int mib = codec->mibEnum();
    if (mib == 1017 || mib == 1018 || mib == 1019) {
        int pairs = 0;
        for (int i = 0; i + 1 < length; ++i) {
            if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
                ++pairs;
                ++i;
            }
        }
        // One letter and one pair are three code units: 12 bytes sized, 8 written, 4 cut.
        bytes.chop(4 * pairs);
    }
#endif
    return bytes;
}

} // namespace Ostrel
