// Text codecs by charset name, through a per-thread table in front of Qt's
// registry.
#include "tamber/textcodecs_p.h"

#include <QHash>
#include <QTextCodec>

namespace Tamber {

namespace {

constexpr int maximumNamesPerThread = 64;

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

} // namespace Tamber
