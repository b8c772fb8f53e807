#include "foundation/unicodetext_p.h"

namespace Ostrel {

QString withLoneSurrogatesReplaced(const QString &text)
{
    QString result = text;
    for (int i = 0; i < result.size();) {
        const int length = characterLengthAt(result, i);
        if (length == 1 && result.at(i).isSurrogate()) {
            result[i] = QChar(QChar::ReplacementCharacter);
        }
        i += length;
    }
    return result;
}

} // namespace Ostrel
