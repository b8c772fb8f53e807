// Codec lookup by name and the whole-buffer conversions of every codec.
#include "tamber/codecs_p.h"

#include <QScopedPointer>

namespace Tamber {

Decoder::~Decoder() = default;
Encoder::~Encoder() = default;
Codec::~Codec() = default;

Codec *Codec::codecForName(const char *name)
{
    if (!name) {
        return nullptr;
    }
    struct Entry {
        const char *name;
        Codec *(*codec)();
    };
    static const Entry entries[] = {
        {"base64", Internal::base64Codec},
        {"quoted-printable", Internal::quotedPrintableCodec},
        {"b", Internal::bCodec},
        {"q", Internal::qCodec},
        {"x-ostrel-rfc2231", Internal::rfc2231Codec},
        {"x-uuencode", Internal::uuencodeCodec},
    };
    for (const Entry &entry : entries) {
        if (qstricmp(name, entry.name) == 0) {
            return entry.codec();
        }
    }
    return nullptr;
}

Codec *Codec::codecForName(const QByteArray &name)
{
    // A QByteArray may hold a NUL byte: such a name matches nothing.
    if (name.isEmpty() || name.indexOf('\0') >= 0) {
        return nullptr;
    }
    return codecForName(name.constData());
}

namespace {

// A bound clamped at INT_MAX means that the result could not be held in a
// QByteArray at all; such a conversion yields an empty result instead of a
// failed allocation.
bool fitsInByteArray(int bound)
{
    return bound < INT_MAX - 64;
}

} // namespace

QByteArray Codec::encode(const QByteArray &in, NewlineType nl) const
{
    const int bound = maxEncodedSizeFor(in.size(), nl);
    if (!fitsInByteArray(bound)) {
        return QByteArray();
    }
    QByteArray out(bound, Qt::Uninitialized);
    QScopedPointer<Encoder> encoder(makeEncoder(nl));
    const char *scursor = in.constData();
    const char *const send = scursor + in.size();
    char *const dbegin = out.data();
    char *dcursor = dbegin;
    const char *const dend = dbegin + out.size();
    const bool complete = encoder->encode(scursor, send, dcursor, dend) && encoder->finish(dcursor, dend);
    Q_ASSERT(complete); // the size bound is exact or larger
    Q_UNUSED(complete);
    out.truncate(int(dcursor - dbegin));
    return out;
}

QByteArray Codec::decode(const QByteArray &in, NewlineType nl) const
{
    const int bound = maxDecodedSizeFor(in.size(), nl);
    if (!fitsInByteArray(bound)) {
        return QByteArray();
    }
    QByteArray out(bound, Qt::Uninitialized);
    QScopedPointer<Decoder> decoder(makeDecoder(nl));
    const char *scursor = in.constData();
    const char *const send = scursor + in.size();
    char *const dbegin = out.data();
    char *dcursor = dbegin;
    const char *const dend = dbegin + out.size();
    const bool complete = decoder->decode(scursor, send, dcursor, dend) && decoder->finish(dcursor, dend);
    Q_ASSERT(complete);
    Q_UNUSED(complete);
    out.truncate(int(dcursor - dbegin));
    return out;
}

} // namespace Tamber
