#include "foundation/readingscope_p.h"

namespace Ostrel {
namespace {

// Asked by every setter: the initial-exec model makes that one load.
#if defined(__GNUC__) || defined(__clang__)
thread_local int readingDepth __attribute__((tls_model("initial-exec"))) = 0;
#else
thread_local int readingDepth = 0;
#endif

} // namespace

ReadingScope::ReadingScope()
{
    ++readingDepth;
}

ReadingScope::~ReadingScope()
{
    --readingDepth;
}

bool ReadingScope::isReading()
{
    return readingDepth > 0;
}

} // namespace Ostrel
