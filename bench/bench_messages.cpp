// Whole messages: a small text mail, a 10 MiB base64 attachment and a
// multipart of 1 000 parts, through the content tree.
#include "benchdata.h"

#include <ostrel/content.h>

#include <benchmark/benchmark.h>

namespace {

using namespace OstrelBench;

// The values travel as integer benchmark arguments, so they appear as kind 0, 1 and 2 in the
// results.
enum MessageKind { SmallText, Attachment, ThousandParts };

// Builds the input for one kind. The default branch serves ThousandParts and any other number, so
// there is a result for every argument.
QByteArray messageOfKind(int kind)
{
    switch (kind) {
    case SmallText:
        return smallTextMail();
    case Attachment:
        return attachmentMail(10 * OneMiB);
    default:
        return multipartMail(1000);
    }
}

// Shared by the three benchmarks below, so that they run on the same inputs and can be compared
// kind by kind.
void nameArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("kind")->Arg(SmallText)->Arg(Attachment)->Arg(ThousandParts);
}

// Visits every node and reads its media type and charset.
qint64 walkTypes(Ostrel::Content &node)
{
    // The sum means nothing in itself; returning it gives every lookup a use, so none can be
    // optimized away.
    qint64 seen = node.contentType()->mimeType().size() + node.contentType()->charset().size();
    const QVector<Ostrel::Content *> subNodes = node.contents();
    for (Ostrel::Content *sub : subNodes) {
        seen += walkTypes(*sub);
    }
    return seen;
}

// Adds up the decoded sizes of the leaves. A node with children is not decoded itself; it only
// passes on their total. The recursion goes as deep as the parts are nested.
qint64 decodeLeaves(Ostrel::Content &node)
{
    const QVector<Ostrel::Content *> subNodes = node.contents();
    if (subNodes.isEmpty()) {
        return node.decodedContent().size();
    }
    qint64 seen = 0;
    for (Ostrel::Content *sub : subNodes) {
        seen += decodeLeaves(*sub);
    }
    return seen;
}

void BM_MessageParse(benchmark::State &state)
{
    const QByteArray raw = messageOfKind(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new message each time, so building and tearing down the tree are both timed.
        Ostrel::Message message;
        message.setContent(raw);
        message.parse();
        benchmark::DoNotOptimize(walkTypes(message));
    }
    state.SetBytesProcessed(state.iterations() * raw.size());
}
BENCHMARK(BM_MessageParse)->Apply(nameArguments);

void BM_MessageParseAndDecode(benchmark::State &state)
{
    const QByteArray raw = messageOfKind(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ostrel::Message message;
        message.setContent(raw);
        message.parse();
        // Replaces the type walk of BM_MessageParse, so the difference between the two results is
        // not decoding time alone.
        benchmark::DoNotOptimize(decodeLeaves(message));
    }
    state.SetBytesProcessed(state.iterations() * raw.size());
}
BENCHMARK(BM_MessageParseAndDecode)->Apply(nameArguments);

void BM_MessageRoundtrip(benchmark::State &state)
{
    const QByteArray raw = messageOfKind(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ostrel::Message message;
        message.setContent(raw);
        message.parse();
        // Rebuilds the encoded form from the parsed tree before it is read back on the next line.
        message.assemble();
        benchmark::DoNotOptimize(message.encodedContent());
    }
    state.SetBytesProcessed(state.iterations() * raw.size());
}
BENCHMARK(BM_MessageRoundtrip)->Apply(nameArguments);

} // namespace
