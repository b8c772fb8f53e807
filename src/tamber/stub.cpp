/*
 * Identity versions of the codec functions: encoding and decoding hand the input bytes back
 * unchanged, and lookup by name finds no codec.
 */
#include "tamber/tamber.h"
namespace Tamber {
QByteArray base64Encode(const QByteArray &in, bool) { return in; }
QByteArray base64Decode(const QByteArray &in) { return in; }
QByteArray quotedPrintableEncode(const QByteArray &in, bool) { return in; }
QByteArray quotedPrintableDecode(const QByteArray &in) { return in; }
QByteArray uuencode(const QByteArray &in) { return in; }
QByteArray uudecode(const QByteArray &in) { return in; }
void uudecode(const QByteArray &in, QByteArray &out) { out = in; }
// Each byte becomes one character, so UTF-8 C3 A9 gives two; encoded-words stay literal and the
// caller's charset variable keeps its old value.
QString decodeRFC2047String(const QByteArray &src, QByteArray &, const QByteArray &, CharsetOption) { return QString::fromLatin1(src); }
Decoder::~Decoder() = default;
Encoder::~Encoder() = default;
Codec::~Codec() = default;
Codec *Codec::codecForName(const char *) { return nullptr; }
Codec *Codec::codecForName(const QByteArray &) { return nullptr; }
// Does not go through makeEncoder, so a subclass's encoder has no effect here.
QByteArray Codec::encode(const QByteArray &in, NewlineType) const { return in; }
QByteArray Codec::decode(const QByteArray &in, NewlineType) const { return in; }
}
