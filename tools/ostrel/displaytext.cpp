/*
 * Prepares bytes and header text for a terminal or for JSON. Decoding comes first, by
 * bytesToText() or repairRawUtf8(), and escaping last; readableLine() does both in that order. The
 * other way round, bytes from 0x80 to 0x9f would be escaped before they could be joined into UTF-8
 * characters.
 */
#include "displaytext.h"

#include <QTextCodec>

namespace OstrelTool {

bool isValidUtf8(const QByteArray &bytes)
{
    static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // The remaining characters count as well: a sequence cut off at the end, such as a lone byte
    // 0xc3, is not an invalid character yet.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

QString bytesToText(const QByteArray &bytes)
{
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QString repairRawUtf8(const QString &text)
{
    bool eightBit = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xff) {
            return text; // real Unicode text: decoded from an encoded-word or a charset
        }
        eightBit = eightBit || c.unicode() >= 0x80;
    }
    if (!eightBit) {
        return text;
    }
    // Nothing is lost here, as every character is at most 0xff by now. U+00C3 U+00A9 gives the
    // bytes c3 a9 and so "é"; a single U+00E9 is not valid UTF-8 and stays.
    const QByteArray bytes = text.toLatin1();
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : text;
}

namespace {

// Bidirectional controls (Unicode 6.3 and earlier ones) can reorder what a terminal shows.
bool isBidiControl(ushort u)
{
    return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Must come before the range below, which includes the tab.
        if (u == '\t') {
            out += QLatin1Char(' ');
        } else if (u < 0x20 || (u >= 0x7f && u < 0xa0)) {
            // Line feeds are escaped too, as "\x0a", so the result stays on one line.
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else if (isBidiControl(u)) {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString escapeControlsInText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // Only a CR right before a line feed is dropped; a lone one is shown as "\x0d", since it
        // could overwrite the line on a terminal.
        if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            continue; // a CR LF line end left in the text
        }
        if (u != '\n' && u != '\t' && (u < 0x20 || (u >= 0x7f && u < 0xa0))) {
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString readableLine(const QString &text)
{
    return escapeControls(repairRawUtf8(text));
}

QString fitToWidth(const QString &text, int width)
{
    if (text.size() <= width) {
        return text.leftJustified(width, QLatin1Char(' '));
    }
    // One place is kept for the ellipsis: "abcdef" at width 4 becomes "abc…". A surrogate pair is
    // not split; the place this frees is filled with a blank.
    int cut = width - 1;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return (text.left(cut) + QChar(0x2026)).leftJustified(width, QLatin1Char(' '));
}

} // namespace OstrelTool
