#include <ostrel/util.h>

#include <atomic>

namespace Ostrel {
namespace {
// Off by default: RFC 2231 parameter values unless a caller asks otherwise.
std::atomic<bool> outlookAttachmentEncoding{false};
}

void setUseOutlookAttachmentEncoding(bool violateStandard)
{
    outlookAttachmentEncoding.store(violateStandard, std::memory_order_relaxed);
}

bool useOutlookAttachmentEncoding()
{
    return outlookAttachmentEncoding.load(std::memory_order_relaxed);
}

} // namespace Ostrel
