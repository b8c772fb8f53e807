/*
 * Turns the bytes of arguments and file names into QString and back. Reading goes through
 * sequenceLength(), which accepts one well-formed UTF-8 sequence at a time; a byte it refuses is
 * stored as a single unit at escapeBase plus the byte. localNameOf() and displayName() find such
 * units by their range, one to restore the byte, the other to print it, so all of them must agree
 * on escapeBase.
 */
#include "localnames.h"

namespace OstrelTool {

namespace {

const ushort escapeBase = 0xdc00; // U+DC80 ... U+DCFF stand for the bytes 0x80 ... 0xFF

bool isContinuation(uchar c)
{
    return (c & 0xc0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at data[i] (RFC 3629 section 4), or 0.
int sequenceLength(const uchar *data, int i, int size)
{
    const uchar lead = data[i];
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    uchar low = 0x80; // the range of the second byte, narrower after some leads
    uchar high = 0xbf;
    // C0, C1 and F5 to FF are in no range, nor is a continuation byte standing first; they end in
    // the final else.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80; // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The length is compared first, so that no byte past the end is read. For E2 82 at the end of
    // the data, 2 < 3 gives 0.
    if (size - i < length || data[i + 1] < low || data[i + 1] > high) {
        return 0;
    }
    for (int k = 2; k < length; ++k) {
        if (!isContinuation(data[i + k])) {
            return 0;
        }
    }
    return length;
}

bool isEscapedByte(const QString &name, int i)
{
    const ushort unit = name.at(i).unicode();
    return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xff;
}

} // namespace

QString localNameToString(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    int i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(data, i, bytes.size());
        if (length == 0) {
            // ASCII bytes have length 1, so a byte that gets here is at least 0x80 and lands in
            // the range isEscapedByte() tests: E9 becomes U+DCE9.
            text += QChar(ushort(escapeBase + data[i]));
            // Only one byte is skipped, as the next may begin a valid sequence: E9 41 gives U+DCE9
            // and then "A".
            ++i;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + i, length);
        i += length;
    }
    return text;
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << localNameToString(QByteArray(argv[i]));
    }
    return arguments;
}

QByteArray localNameOf(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    // Start of the text not yet copied. It is encoded as a run whenever an escaped byte interrupts
    // it: "a", U+DCE9, "b" gives 61 E9 62.
    int runStart = 0;
    for (int i = 0; i < name.size(); ++i) {
        if (isEscapedByte(name, i)) {
            bytes += name.mid(runStart, i - runStart).toUtf8();
            bytes += char(name.at(i).unicode() - escapeBase);
            runStart = i + 1;
        }
    }
    // The rest after the last escaped byte, or the whole name if there was none.
    bytes += name.mid(runStart).toUtf8();
    return bytes;
}

QString displayName(const QString &name)
{
    QString text;
    for (int i = 0; i < name.size(); ++i) {
        if (isEscapedByte(name, i)) {
            text += QStringLiteral("\\x%1").arg(name.at(i).unicode() - escapeBase, 2, 16, QLatin1Char('0'));
        } else {
            text += name.at(i);
        }
    }
    return text;
}

} // namespace OstrelTool
