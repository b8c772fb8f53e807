// The codec layer from hostile bytes.
#include "checks.h"
#include "checksupport_p.h"

#include "tamber/tamber.h"

#include <memory>

namespace OstrelFuzz {
namespace {

// Runs one input through a codec chosen by its selector and through the free encode and decode
// functions, and requires that results agree and size promises hold. checkCodec() uses the same
// bytes as encoded text for the decoders and as raw data for the encoders. The position of a name
// in this table decides which selector values reach it, so inserting or moving one changes what a
// given input tests.
const char *const codecNames[] = { "base64", "quoted-printable", "x-uuencode", "b", "q", "x-ostrel-rfc2231" };
constexpr int codecCount = int(sizeof(codecNames) / sizeof(codecNames[0]));

// Streams @p input through a decoder in chunks of @p chunk bytes into a
// buffer of the size the codec promises; the promise must hold.
QByteArray streamDecode(const Tamber::Codec *codec, const QByteArray &input, int chunk,
                        Tamber::NewlineType newline)
{
    const int room = codec->maxDecodedSizeFor(input.size(), newline);
    // A negative size, such as an overflowed computation would give, has to stop here, before it
    // becomes a buffer length.
    FUZZ_REQUIRE(room >= 0, input);
    QByteArray output(room, '\0');
    std::unique_ptr<Tamber::Decoder> decoder(codec->makeDecoder(newline));
    FUZZ_REQUIRE(decoder != nullptr, QByteArray(codec->name()));
    char *out = output.data();
    char *const outEnd = output.data() + output.size();
    const ExactBuffer buffer(input);
    const char *in = buffer.begin();
    // Empty input skips the loop and goes straight to finish(); 10 bytes in chunks of 4 go in as
    // 4, 4 and 2.
    while (in != buffer.end()) {
        const char *const stop = qMin(in + chunk, buffer.end());
        const char *const before = in;
        FUZZ_REQUIRE(decoder->decode(in, stop, out, outEnd), QByteArray(codec->name()) + ": " + input);
        // With the room promised, a decoder takes the whole chunk.
        FUZZ_REQUIRE(in == stop && in > before, QByteArray(codec->name()) + ": " + input);
        FUZZ_REQUIRE(out >= output.data() && out <= outEnd, input);
    }
    // finish() may still write bytes held back from the last chunk, so the bounds are checked
    // again and the length is taken only afterwards.
    FUZZ_REQUIRE(decoder->finish(out, outEnd), QByteArray(codec->name()) + ": " + input);
    FUZZ_REQUIRE(out >= output.data() && out <= outEnd, input);
    output.truncate(int(out - output.data()));
    return output;
}

void checkDecoder(const char *name, const QByteArray &input, int chunk)
{
    const Tamber::Codec *codec = Tamber::Codec::codecForName(name);
    FUZZ_REQUIRE(codec != nullptr, QByteArray(name));
    FUZZ_REQUIRE(Tamber::Codec::codecForName(QByteArray(name).toUpper()) == codec, QByteArray(name));
    const QByteArray whole = codec->decode(input);
    const QByteArray streamed = streamDecode(codec, input, input.size() + 1, Tamber::NewlineLF);
    FUZZ_REQUIRE(streamed == whole, QByteArray(name) + ": " + input);
    const QByteArray chunked = streamDecode(codec, input, chunk, Tamber::NewlineLF);
    FUZZ_REQUIRE(chunked == whole, QByteArray(name) + " in chunks of " + QByteArray::number(chunk) + ": " + input);
    // There is no CRLF result to compare with, so only the checks inside streamDecode() count
    // here.
    streamDecode(codec, input, chunk, Tamber::NewlineCRLF);
}

// Depends on checkDecoder() having run first with the same name: the null check on the codec is
// made there, and the pointer is used here without one.
void checkEncoder(const char *name, const QByteArray &input)
{
    const Tamber::Codec *codec = Tamber::Codec::codecForName(name);
    for (Tamber::NewlineType newline : { Tamber::NewlineLF, Tamber::NewlineCRLF }) {
        const QByteArray encoded = codec->encode(input, newline);
        FUZZ_REQUIRE(encoded.size() <= codec->maxEncodedSizeFor(input.size(), newline), QByteArray(name) + ": " + input);
    }
}

void checkRoundTrips(const QByteArray &input)
{
    FUZZ_REQUIRE(Tamber::base64Decode(Tamber::base64Encode(input, false)) == input, input);
    FUZZ_REQUIRE(Tamber::base64Decode(Tamber::base64Encode(input, true)) == input, input);
    FUZZ_REQUIRE(Tamber::quotedPrintableDecode(Tamber::quotedPrintableEncode(input, false)) == input, input);
    FUZZ_REQUIRE(Tamber::uudecode(Tamber::uuencode(input)) == input, input);
    const Tamber::Codec *base64 = Tamber::Codec::codecForName("base64");
    FUZZ_REQUIRE(base64->decode(base64->encode(input)) == input, input);
    const Tamber::Codec *b = Tamber::Codec::codecForName("b");
    FUZZ_REQUIRE(b->decode(b->encode(input)) == input, input);
}

void checkFreeDecoders(const QByteArray &input)
{
    Tamber::base64Decode(input);
    Tamber::quotedPrintableDecode(input);
    const QByteArray uu = Tamber::uudecode(input);
    QByteArray uuOut;
    Tamber::uudecode(input, uuOut);
    FUZZ_REQUIRE(uuOut == uu, input);
    QByteArray usedCharset;
    Tamber::decodeRFC2047String(input, usedCharset, QByteArrayLiteral("utf-8"));
    Tamber::decodeRFC2047String(input, usedCharset, QByteArray(), Tamber::ForceDefaultCharset);
    // Only the empty name must find no codec; other input may or may not match one.
    FUZZ_REQUIRE(Tamber::Codec::codecForName(input) == nullptr || !input.isEmpty(), input);
}

} // namespace

void checkCodec(const QByteArray &data)
{
    const Selected s = select(data);
    const char *name = codecNames[s.selector % codecCount];
    // The remainder picks the name and the quotient the chunk: selector 20 gives 20 % 6 = 2,
    // x-uuencode, and 20 / 6 = 3, a chunk of 4. The added 1 matters because a chunk of 0 would
    // never move streamDecode() forward.
    const int chunk = 1 + (s.selector / codecCount) % 7;
    checkDecoder(name, s.input, chunk);
    checkEncoder(name, s.input);
    checkFreeDecoders(s.input);
    checkRoundTrips(s.input);
}

} // namespace OstrelFuzz
