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

namespace {

// East Asian Wide and Fullwidth characters (Unicode Standard Annex #11),
// which a terminal gives two columns, as wcwidth() does in a UTF-8 locale;
// the ranges of the CJK scripts, Hangul, the fullwidth forms and emoji.
bool isWide(uint c)
{
    static const struct {
        uint first;
        uint last;
    } wide[] = {
        {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x2E80, 0x303E},
        {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xA960, 0xA97F},
        {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto &range : wide) {
        if (c >= range.first && c <= range.last) {
            return true;
        }
    }
    return false;
}

// The columns a terminal gives one character: none for combining marks and
// invisible formatting, two for wide ones, else one.
int columnsOf(uint c)
{
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || category == QChar::Other_Format) {
        return 0;
    }
    return isWide(c) ? 2 : 1;
}

// The character that starts at i (a surrogate pair whole) and its length in UTF-16 units.
uint characterAt(const QString &text, int i, int &length)
{
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    }
    length = 1;
    return text.at(i).unicode();
}

} // namespace

int displayWidth(const QString &text)
{
    int columns = 0;
    for (int i = 0, length = 1; i < text.size(); i += length) {
        columns += columnsOf(characterAt(text, i, length));
    }
    return columns;
}

QString fitToWidth(const QString &text, int width)
{
    const int columns = displayWidth(text);
    if (columns <= width) {
        return text + QString(width - columns, QLatin1Char(' '));
    }
    // Cut where the text and an ellipsis fill the columns at most.
    int used = 0;
    int cut = 0;
    for (int length = 1; cut < text.size(); cut += length) {
        const int next = columnsOf(characterAt(text, cut, length));
        if (used + next > width - 1) {
            break;
        }
        used += next;
    }
    return text.left(cut) + QChar(0x2026) + QString(width - 1 - used, QLatin1Char(' '));
}

} // namespace OstrelTool
