// The codec layer on 1 MiB inputs, beside memcpy of the same size.
#include "benchdata.h"

#include "tamber/tamber.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace OstrelBench;

// The yardstick: copying the decoded size once.
void BM_Memcpy(benchmark::State &state)
{
    const QByteArray source = randomBytes(OneMiB);
    // Left uninitialized because the copy below overwrites each of its bytes.
    QByteArray target(OneMiB, Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(target.data(), source.constData(), OneMiB);
        // The pair keeps the copy alive: the first lets the buffer's address escape, the second
        // makes the compiler assume that memory is read. Without them it could drop a memcpy whose
        // result nothing uses.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    // The iteration count is 64 bits wide, so the product is too; in int it would overflow at 2048
    // iterations of 1 MiB.
    state.SetBytesProcessed(state.iterations() * OneMiB);
}
BENCHMARK(BM_Memcpy);

// Copying into a freshly allocated array, as a decoder that returns a new array must.
void BM_MemcpyAllocating(benchmark::State &state)
{
    const QByteArray source = randomBytes(OneMiB);
    for (auto _ : state) {
        // Declared inside the loop so that each iteration pays for one allocation and one release
        // as well as the copy.
        QByteArray target(OneMiB, Qt::Uninitialized);
        std::memcpy(target.data(), source.constData(), OneMiB);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * OneMiB);
}
BENCHMARK(BM_MemcpyAllocating);

// Counters are bytes of the decoded form per second, for encoders and
// decoders alike, so the two directions compare.
void BM_Base64Encode(benchmark::State &state)
{
    const QByteArray input = randomBytes(OneMiB);
    for (auto _ : state) {
        // The returned array is a temporary that dies in the same iteration, so its release is
        // timed too.
        benchmark::DoNotOptimize(Tamber::base64Encode(input, true));
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State &state)
{
    // Encoded once, outside the timed loop. Four characters stand for three bytes, so 1,048,576
    // bytes become at least 1,398,104 characters; the counter below still uses the decoded size.
    const QByteArray input = Tamber::base64Encode(randomBytes(OneMiB), true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tamber::base64Decode(input));
    }
    state.SetBytesProcessed(state.iterations() * OneMiB);
}
BENCHMARK(BM_Base64Decode);

// The streaming decoder into a buffer sized once, as Content::decodedContent uses it.
void BM_Base64DecoderStream(benchmark::State &state)
{
    const QByteArray input = Tamber::base64Encode(randomBytes(OneMiB), true);
    const Tamber::Codec *codec = Tamber::Codec::codecForName("base64");
    for (auto _ : state) {
        // Sized by the codec's own upper bound for this input, since the exact decoded length is
        // known only after finish().
        QByteArray output(codec->maxDecodedSizeFor(input.size()), Qt::Uninitialized);
        // A decoder carries state from call to call, so each iteration makes its own and has to
        // delete it.
        Tamber::Decoder *decoder = codec->makeDecoder();
        const char *in = input.constData();
        char *out = output.data();
        // Moves out past the bytes written, so finish() carries on from there and must come
        // second.
        decoder->decode(in, input.constData() + input.size(), out, output.data() + output.size());
        decoder->finish(out, output.data() + output.size());
        delete decoder;
        // The distance out has travelled is the number of bytes produced; the unused tail of the
        // estimate is cut off.
        output.truncate(out - output.data());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(state.iterations() * OneMiB);
}
BENCHMARK(BM_Base64DecoderStream);

void BM_QuotedPrintableEncode(benchmark::State &state)
{
    const QByteArray input = latinText(OneMiB);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tamber::quotedPrintableEncode(input));
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_QuotedPrintableEncode);

void BM_QuotedPrintableDecode(benchmark::State &state)
{
    // Kept beside its encoded form because the counter needs the size before encoding.
    const QByteArray plain = latinText(OneMiB);
    const QByteArray input = Tamber::quotedPrintableEncode(plain);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tamber::quotedPrintableDecode(input));
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(BM_QuotedPrintableDecode);

void BM_UuEncode(benchmark::State &state)
{
    const QByteArray input = randomBytes(OneMiB);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tamber::uuencode(input));
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_UuEncode);

void BM_UuDecode(benchmark::State &state)
{
    // The encoder's result is only the body, so the frame is added here: a begin line with mode
    // and name, then the backtick line, which uuencoding reads as length zero, and end.
    const QByteArray input = "begin 644 data.bin\n" + Tamber::uuencode(randomBytes(OneMiB)) + "`\nend\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tamber::uudecode(input));
    }
    state.SetBytesProcessed(state.iterations() * OneMiB);
}
BENCHMARK(BM_UuDecode);

} // namespace
