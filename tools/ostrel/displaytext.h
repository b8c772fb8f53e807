#ifndef OSTREL_TOOL_DISPLAYTEXT_H
#define OSTREL_TOOL_DISPLAYTEXT_H

#include <QByteArray>
#include <QString>

namespace OstrelTool {

bool isValidUtf8(const QByteArray &bytes);

// Raw bytes as text: UTF-8 when they are valid UTF-8, else ISO-8859-1 (byte = code point).
QString bytesToText(const QByteArray &bytes);

/**
 * Header text that was read from raw 8-bit bytes as ISO-8859-1 although the
 * bytes are UTF-8 (RFC 6532 headers): read again as UTF-8. Other text is
 * returned unchanged.
 */
QString repairRawUtf8(const QString &text);

// Control characters made visible ("\x1b"), tabs turned into spaces: safe on one terminal line.
QString escapeControls(const QString &text);

// Control characters but line feeds and tabs made visible ("\x1b"), CR LF read as a line feed:
// text of many lines for a terminal.
QString escapeControlsInText(const QString &text);

// repairRawUtf8() and escapeControls(): header text ready for one line of output.
QString readableLine(const QString &text);

// The columns a terminal gives text: two for East Asian wide characters,
// none for combining marks and invisible formatting, one for the rest.
int displayWidth(const QString &text);

// Pads or cuts text to a width in terminal columns (cut text ends in "…").
QString fitToWidth(const QString &text, int width);

} // namespace OstrelTool

#endif
