// The libFuzzer entry point of one target; OSTREL_FUZZ_TARGET names its check.
#include "checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Set once by LLVMFuzzerInitialize() before the first input, then called for each input without a
// null test.
OstrelFuzz::Check targetCheck = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    OstrelFuzz::quietLogging();
    targetCheck = OstrelFuzz::checkForTarget(QStringLiteral(OSTREL_FUZZ_TARGET));
    if (!targetCheck) {
        std::fprintf(stderr, "unknown fuzz target %s\n", OSTREL_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes are copied, so the check works on its own array and not on the fuzzer's buffer.
    targetCheck(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
