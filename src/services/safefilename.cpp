// File names taken from messages made safe to create in a chosen
// directory on every common file system.
#include <ostrel/util.h>

#include <QStringList>
#include <QStringView>

namespace Ostrel {

namespace {

const int maximumNameBytes = 200; // leaves room for "-NNNN" below NAME_MAX (255)
const int maximumExtensionChars = 16;

const ushort escape = 0x1b;
const ushort bell = 0x07;
const ushort stringTerminator = 0x9c; // ST, C1 form; ESC \ is the 7-bit form
const ushort controlSequenceIntroducer = 0x9b; // CSI, C1 form; ESC [ is the 7-bit form

bool isBetween(ushort c, ushort first, ushort last)
{
    return c >= first && c <= last;
}

// ECMA-48 section 5.4: after CSI, parameter bytes 03/00-03/15, intermediate bytes
// 02/00-02/15, one final byte 04/00-07/14. Returns where the sequence ends; an
// unexpected character ends it early and is kept.
int endOfControlSequence(const QString &text, int i)
{
    const int n = text.size();
    while (i < n && isBetween(text.at(i).unicode(), 0x30, 0x3f)) {
        ++i;
    }
    while (i < n && isBetween(text.at(i).unicode(), 0x20, 0x2f)) {
        ++i;
    }
    return i < n && isBetween(text.at(i).unicode(), 0x40, 0x7e) ? i + 1 : i;
}

// ECMA-48 section 8.3: OSC, DCS, SOS, PM and APC open a string that ST ends
// (xterm ends OSC at BEL as well). Unterminated, it takes the rest of the text.
int endOfControlString(const QString &text, int i)
{
    const int n = text.size();
    for (; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        if (c == bell || c == stringTerminator) {
            return i + 1;
        }
        if (c == escape && i + 1 < n && text.at(i + 1) == QLatin1Char('\\')) {
            return i + 2;
        }
    }
    return n;
}

bool opensControlString(ushort c)
{
    return c == 0x90 || c == 0x98 || c == 0x9d || c == 0x9e || c == 0x9f; // DCS, SOS, OSC, PM, APC
}

// Where the escape sequence (ECMA-35, ECMA-48) that starts with ESC at i ends.
int endOfEscapeSequence(const QString &text, int i)
{
    const int n = text.size();
    if (i + 1 >= n) {
        return n;
    }
    const ushort next = text.at(i + 1).unicode();
    if (next == '[') {
        return endOfControlSequence(text, i + 2);
    }
    if (next == ']' || next == 'P' || next == 'X' || next == '^' || next == '_') {
        return endOfControlString(text, i + 2);
    }
    int j = i + 1;
    while (j < n && isBetween(text.at(j).unicode(), 0x20, 0x2f)) { // intermediate bytes
        ++j;
    }
    return j < n && isBetween(text.at(j).unicode(), 0x30, 0x7e) ? j + 1 : j; // the final byte
}

// Escape sequences and control strings removed whole: what a terminal would take as
// part of one must not be left behind as text ("[31m").
QString withoutEscapeSequences(const QString &name)
{
    QString out;
    out.reserve(name.size());
    int i = 0;
    while (i < name.size()) {
        const ushort c = name.at(i).unicode();
        if (c == escape) {
            i = endOfEscapeSequence(name, i);
        } else if (c == controlSequenceIntroducer) {
            i = endOfControlSequence(name, i + 1);
        } else if (opensControlString(c)) {
            i = endOfControlString(name, i + 1);
        } else {
            out += name.at(i++);
        }
    }
    return out;
}

QString lastPathComponent(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Control characters (C0, DEL, C1), invisible formatting (bidirectional
// overrides, zero-width characters) and unpaired surrogates.
QString withoutInvisibleCharacters(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(c, name.at(i + 1));
            if (QChar::category(code) != QChar::Other_Format) {
                out += c;
                out += name.at(i + 1);
            }
            ++i;
            continue;
        }
        const QChar::Category category = c.category();
        if (c.isSurrogate() || category == QChar::Other_Control || category == QChar::Other_Format) {
            continue;
        }
        out += c;
    }
    return out;
}

// No hidden files, nothing that reads as a command option.
QString withoutLeadingDotsAndDashes(const QString &name)
{
    int start = 0;
    while (start < name.size()
           && (name.at(start) == QLatin1Char('.') || name.at(start) == QLatin1Char('-') || name.at(start).isSpace())) {
        ++start;
    }
    return name.mid(start);
}

// Characters that Windows file systems refuse in a name (":" would also name a
// drive or an alternate data stream); the path separators are gone already.
QString withoutReservedCharacters(QString name)
{
    for (QChar &c : name) {
        if (QStringView(u"<>:\"|?*").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return name;
}

// Windows drops trailing dots and spaces, so "evil.exe." would be saved as another name there.
QString withoutTrailingDotsAndSpaces(const QString &name)
{
    int end = name.size();
    while (end > 0 && (name.at(end - 1) == QLatin1Char('.') || name.at(end - 1).isSpace())) {
        --end;
    }
    return name.left(end);
}

// The device names of Windows, which name a device in any directory and with any
// extension ("aux.txt", "COM1.log"); compared without case, before the first dot.
bool isReservedDeviceName(const QString &name)
{
    static const QStringList devices = {
        QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"), QStringLiteral("nul"),
        QStringLiteral("conin$"), QStringLiteral("conout$"), QStringLiteral("clock$"),
    };
    const QString stem = name.left(name.indexOf(QLatin1Char('.'))).trimmed().toLower();
    if (devices.contains(stem)) {
        return true;
    }
    // COM0-COM9 and LPT0-LPT9, and with the superscript digits one to three.
    if (stem.size() != 4 || !(stem.startsWith(QLatin1String("com")) || stem.startsWith(QLatin1String("lpt")))) {
        return false;
    }
    const QChar digit = stem.at(3);
    return isBetween(digit.unicode(), '0', '9') || digit == QChar(0xb9) || digit == QChar(0xb2)
        || digit == QChar(0xb3);
}

// The longest prefix of text whose UTF-8 form has at most maxBytes bytes, cut between characters.
QString utf8Prefix(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const int length = pair ? 2 : 1;
        const int size = text.mid(i, length).toUtf8().size();
        if (bytes + size > maxBytes) {
            break;
        }
        bytes += size;
        i += length;
    }
    return text.left(i);
}

QString limitedLength(const QString &name)
{
    if (name.toUtf8().size() <= maximumNameBytes) {
        return name;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.isEmpty() || extension.size() > maximumExtensionChars) {
        return utf8Prefix(name, maximumNameBytes);
    }
    const QString stem = name.left(dot);
    return utf8Prefix(stem, maximumNameBytes - extension.toUtf8().size()).trimmed() + extension;
}

} // namespace

QString safeFileName(const QString &proposed)
{
    QString name = withoutInvisibleCharacters(lastPathComponent(withoutEscapeSequences(proposed)));
    name = withoutReservedCharacters(name).trimmed();
    name = withoutTrailingDotsAndSpaces(limitedLength(withoutLeadingDotsAndDashes(name)));
    if (isReservedDeviceName(name)) {
        name.prepend(QLatin1Char('_'));
    }
    return name;
}

} // namespace Ostrel
