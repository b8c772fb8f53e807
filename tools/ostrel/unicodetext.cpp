/*
 * Counts what is no character in UTF-16 text, and walks JSON values recursively down to their
 * strings to add up the same count.
 */
#include "unicodetext.h"

#include <QJsonArray>
#include <QJsonObject>

namespace OstrelTool {

int nonCharacterCount(const QString &text)
{
    int count = 0;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort unit = text.at(i).unicode();
        // A whole pair is judged as one code point: D83F DFFF is U+1FFFF, a noncharacter, and adds
        // 1, not 2.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            count += QChar::isNonCharacter(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode())) ? 1 : 0;
            ++i;
        } else if (QChar::isSurrogate(unit) || QChar::isNonCharacter(unit)) {
            ++count;
        }
    }
    return count;
}

int nonCharacterCount(const QJsonValue &value)
{
    // Stays 0 for numbers, booleans and null, which hold no text.
    int count = 0;
    if (value.isString()) {
        count = nonCharacterCount(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            count += nonCharacterCount(element);
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            count += nonCharacterCount(it.key()) + nonCharacterCount(it.value());
        }
    }
    return count;
}

} // namespace OstrelTool
