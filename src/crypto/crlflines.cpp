/*
 * Rewrites the line ends in one pass, copying the runs between line feeds whole.
 */
#include "crypto/crlflines_p.h"

#include <cstring>

namespace Ostrel {
namespace Crypto {
namespace Internal {

QByteArray withCrLfLineEnds(const QByteArray &lf)
{
    QByteArray out;
    out.reserve(lf.size() + lf.size() / 32 + 16);
    const char *const begin = lf.constData();
    const char *const end = begin + lf.size();
    const char *from = begin;
    while (from < end) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(from, '\n', size_t(end - from)));
        if (!lineFeed) {
            out.append(from, int(end - from));
            break;
        }
        out.append(from, int(lineFeed - from));
        // A CR before the line feed was already copied with the run, so "a\r\nb\n" gives
        // "a\r\nb\r\n"; a line feed at the very start has no byte before it to look at.
        out.append(lineFeed > begin && lineFeed[-1] == '\r' ? "\n" : "\r\n");
        from = lineFeed + 1;
    }
    return out;
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
