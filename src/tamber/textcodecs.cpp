// Text codecs by charset name, through a per-thread table in front of Qt's
// registry.
#include "tamber/textcodecs_p.h"

#include "tamber/tamber.h"

#include <QHash>
#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <iterator>

namespace Tamber {

namespace {

constexpr int maximumNamesPerThread = 64;

// The IANA MIB numbers of the stateless charsets that extend US-ASCII:
// US-ASCII, ISO-8859-1 to -10, EUC-JP, EUC-KR, UTF-8, ISO-8859-13 to -16,
// GBK, GB18030, Big5, KOI8-R, KOI8-U, windows-1250 to -1258, TIS-620.
constexpr int asciiCompatibleMibs[] = {3,   4,   5,   6,    7,    8,    9,    10,   11,   12,   13,
                                       18,  38,  106, 109,  110,  111,  112,  113,  114,  2026, 2084,
                                       2088, 2250, 2251, 2252, 2253, 2254, 2255, 2256, 2257, 2258, 2259};

bool hasAsciiCompatibleMib(const QTextCodec *codec)
{
    const int mib = codec->mibEnum();
    return std::find(std::begin(asciiCompatibleMibs), std::end(asciiCompatibleMibs), mib)
        != std::end(asciiCompatibleMibs);
}

// Every ASCII byte alone, as the codec reads it: a table that maps one of
// them elsewhere (as ICU's Shift_JIS does 0x1A, 0x1C and 0x7F) is not taken.
bool readsEveryAsciiByteAsIs(QTextCodec *codec)
{
    for (int byte = 0; byte < 0x80; ++byte) {
        const char c = static_cast<char>(byte);
        const QString text = codec->toUnicode(&c, 1);
        if (text.size() != 1 || text.at(0).unicode() != byte) {
            return false;
        }
    }
    return true;
}

struct AsciiVerdict {
    QTextCodec *codec;
    bool keepsAscii;
};

} // namespace

QTextCodec *textCodecForName(const QByteArray &name)
{
    thread_local QHash<QByteArray, QTextCodec *> known;
    const auto it = known.constFind(name);
    if (it != known.constEnd()) {
        return it.value();
    }
    QTextCodec *const codec = QTextCodec::codecForName(name);
    if (codec && known.size() < maximumNamesPerThread) {
        // A deep copy: the name may be a view of bytes that go away.
        known.insert(QByteArray(name.constData(), name.size()), codec);
    }
    return codec;
}

bool keepsAsciiAsIs(QTextCodec *codec)
{
    // A few codecs a thread: a short list searched from its start.
    thread_local QVector<AsciiVerdict> verdicts;
    for (const AsciiVerdict &verdict : qAsConst(verdicts)) {
        if (verdict.codec == codec) {
            return verdict.keepsAscii;
        }
    }
    const bool keepsAscii = hasAsciiCompatibleMib(codec) && readsEveryAsciiByteAsIs(codec);
    if (verdicts.size() < maximumNamesPerThread) {
        verdicts.append({codec, keepsAscii});
    }
    return keepsAscii;
}

namespace {

bool readsAsLatin1(QTextCodec *codec, const char *data, int size)
{
    // An empty input keeps the codec's own result (null or not, as each
    // overload and Qt gives it).
    return size > 0 && isAscii(data, data + size) && keepsAsciiAsIs(codec);
}

} // namespace

QString toUnicode(QTextCodec *codec, const char *data, int size)
{
    return readsAsLatin1(codec, data, size) ? QString::fromLatin1(data, size) : codec->toUnicode(data, size);
}

QString toUnicode(QTextCodec *codec, const QByteArray &bytes)
{
    return readsAsLatin1(codec, bytes.constData(), bytes.size()) ? QString::fromLatin1(bytes.constData(), bytes.size())
                                                                : codec->toUnicode(bytes);
}

} // namespace Tamber
