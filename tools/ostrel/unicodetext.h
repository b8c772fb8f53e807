#ifndef OSTREL_TOOL_UNICODETEXT_H
#define OSTREL_TOOL_UNICODETEXT_H

#include <QJsonValue>
#include <QString>

namespace OstrelTool {

/*
 * JSON text is Unicode text (RFC 8259 section 8.2), and I-JSON (RFC 7493
 * section 2.1) names the code points that are none: surrogates that stand
 * alone (not as one half of a pair) and noncharacters (U+FDD0 to U+FDEF,
 * and the last two code points of every plane: QChar::isNonCharacter()).
 * Decoded mail can hold them: a UTF-7 or UTF-16 encoded-word can encode
 * half a pair. The JSON writer puts U+FFFD in their place.
 */

// The code points of text that are no characters: lone surrogates and noncharacters.
int nonCharacterCount(const QString &text);

// The same over every string and member name of a JSON value, however deep.
int nonCharacterCount(const QJsonValue &value);

} // namespace OstrelTool

#endif
