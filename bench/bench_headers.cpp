// Header-level work: encoded-words, address and parameter lists, dates,
// folding and header blocks.
#include "benchdata.h"

#include "foundation/encoders_p.h"
#include "foundation/headerblock_p.h"
#include "tamber/tamber.h"

#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QMap>

namespace {

using namespace OstrelBench;

// The benchmark argument, 0 or 1, becomes the addressHeader flag, so the same text is timed once
// for each setting.
void BM_ToEncodedWords(benchmark::State &state)
{
    const QString text = mixedHeaderText();
    const QByteArray charset = QByteArrayLiteral("utf-8");
    const bool addressHeader = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ostrel::toEncodedWords(text, charset, addressHeader));
    }
    // Counts UTF-8 bytes rather than QString's UTF-16 units: an e with an acute accent is one unit
    // but two bytes. The conversion runs after the loop and is not timed.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_ToEncodedWords)->Arg(0)->Arg(1)->ArgName("address");

void BM_DecodeRFC2047String(benchmark::State &state)
{
    const QByteArray value = encodedWordValue();
    for (auto _ : state) {
        // A new output string for each pass, so that no pass starts with the charset left by the
        // one before.
        QByteArray usedCharset;
        benchmark::DoNotOptimize(Tamber::decodeRFC2047String(value, usedCharset));
    }
    state.SetBytesProcessed(state.iterations() * value.size());
}
BENCHMARK(BM_DecodeRFC2047String);

// The input cycles through six address forms. With 3 addresses only the plain, named and quoted
// forms occur; with 60 each form occurs ten times, comments and groups included. The two byte
// rates therefore differ in mix as well as in length.
void BM_ParseAddressList(benchmark::State &state)
{
    const QByteArray value = addressListValue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Cursor and result start afresh in each pass, so that no pass begins where the last one
        // stopped or adds to its addresses.
        const char *cursor = value.constData();
        QVector<Ostrel::Types::Address> result;
        benchmark::DoNotOptimize(Ostrel::HeaderParsing::parseAddressList(
            cursor, value.constData() + value.size(), result));
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(state.iterations() * value.size());
}
BENCHMARK(BM_ParseAddressList)->Arg(3)->Arg(60);

// The header class on top of the grammar: parse, then read the mailboxes.
void BM_ToHeaderMailboxes(benchmark::State &state)
{
    const QByteArray value = addressListValue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Building and destroying the header object is part of the measured time, as it would be
        // for each field of a real message.
        Ostrel::Headers::To to;
        to.from7BitString(value);
        benchmark::DoNotOptimize(to.mailboxes());
    }
    state.SetBytesProcessed(state.iterations() * value.size());
}
BENCHMARK(BM_ToHeaderMailboxes)->Arg(3)->Arg(60);

// The list holds a name split into three pieces, so joining and percent-decoding them is timed
// along with plain parameters.
void BM_ParseParameterList(benchmark::State &state)
{
    const QByteArray value = parameterListValue();
    for (auto _ : state) {
        const char *cursor = value.constData();
        QMap<QString, QString> result;
        benchmark::DoNotOptimize(Ostrel::HeaderParsing::parseParameterList(
            cursor, value.constData() + value.size(), result));
        benchmark::DoNotOptimize(result.size());
    }
    state.SetBytesProcessed(state.iterations() * value.size());
}
BENCHMARK(BM_ParseParameterList);

void BM_ContentTypeHeader(benchmark::State &state)
{
    // The parameter list begins with its own semicolon, so plain concatenation gives "text/plain;
    // charset=..." and no separator is needed.
    const QByteArray value = "text/plain" + parameterListValue();
    for (auto _ : state) {
        Ostrel::Headers::ContentType contentType;
        contentType.from7BitString(value);
        // Both values are read after parsing, so that work a header might put off until it is
        // asked is timed too.
        benchmark::DoNotOptimize(contentType.charset());
        benchmark::DoNotOptimize(contentType.name());
    }
    state.SetBytesProcessed(state.iterations() * value.size());
}
BENCHMARK(BM_ContentTypeHeader);

void BM_ParseDateTime(benchmark::State &state)
{
    // Picked by the benchmark argument: a full date, one without a weekday, one with a two-digit
    // year and a trailing comment, and the refused form. Their lengths differ, so compare times
    // rather than byte rates.
    const QByteArray values[] = {
        QByteArrayLiteral("Tue, 22 Dec 2026 05:34:38 +0100"),
        QByteArrayLiteral("22 Dec 2026 04:34:38 GMT"),
        QByteArrayLiteral("Tue, 22 Dec 26 05:34:38 -0800 (PST)"),
        QByteArrayLiteral("Tuesday, 22-Dec-2026 05:34 EST"), // RFC 850: refused, the time of the refusal
    };
    const QByteArray &value = values[state.range(0)];
    for (auto _ : state) {
        const char *cursor = value.constData();
        QDateTime result;
        benchmark::DoNotOptimize(Ostrel::HeaderParsing::parseDateTime(
            cursor, value.constData() + value.size(), result));
        // the value only: a conversion to seconds would time Qt's mktime
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * value.size());
}
// The range must match the array of forms, which is indexed without a bounds check; a fifth form
// needs 0 to 4 here.
BENCHMARK(BM_ParseDateTime)->DenseRange(0, 3)->ArgName("form");

void BM_FoldHeader(benchmark::State &state)
{
    // The generator cuts its line to exactly the requested size, so the arguments 200 and 4000 are
    // also the byte counts.
    const QByteArray line = longHeaderLine(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ostrel::foldHeader(line));
    }
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_FoldHeader)->Arg(200)->Arg(4000);

void BM_UnfoldHeader(benchmark::State &state)
{
    // The input is the folder's own output, prepared before timing, so the breaks sit where this
    // library puts them. The counter uses the folded size, line breaks included.
    const QByteArray folded = Ostrel::foldHeader(longHeaderLine(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ostrel::unfoldHeader(folded));
    }
    state.SetBytesProcessed(state.iterations() * folded.size());
}
BENCHMARK(BM_UnfoldHeader)->Arg(200)->Arg(4000);

void BM_SplitHeaderBlock(benchmark::State &state)
{
    const QByteArray head = typicalHead();
    for (auto _ : state) {
        const QVector<Ostrel::Headers::Base *> headers = Ostrel::splitHeaderBlock(head);
        benchmark::DoNotOptimize(headers.size());
        // The vector holds bare pointers that the caller has to delete. Doing so in the loop times
        // the release and keeps memory from growing with the iteration count.
        qDeleteAll(headers);
    }
    state.SetBytesProcessed(state.iterations() * head.size());
}
BENCHMARK(BM_SplitHeaderBlock);

} // namespace
