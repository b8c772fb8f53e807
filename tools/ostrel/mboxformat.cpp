#include "mboxformat.h"

#include <cstring>

namespace OstrelTool {

namespace {

const char separator[] = "From ";
const qint64 separatorLength = 5;

bool hasSeparatorAt(const char *data, qint64 size, qint64 pos)
{
    return size - pos >= separatorLength && std::memcmp(data + pos, separator, separatorLength) == 0;
}

// The index just after the line that starts at pos (its "\n" included), or size.
qint64 nextLineStart(const char *data, qint64 size, qint64 pos)
{
    const void *lf = std::memchr(data + pos, '\n', static_cast<size_t>(size - pos));
    return lf ? static_cast<const char *>(lf) - data + 1 : size;
}

// The start of the next separator line at or after pos (pos itself being a line start), or size.
qint64 nextSeparator(const char *data, qint64 size, qint64 pos)
{
    if (hasSeparatorAt(data, size, pos)) {
        return pos;
    }
    static const char pattern[] = "\nFrom ";
    const void *hit = memmem(data + pos, static_cast<size_t>(size - pos), pattern, sizeof(pattern) - 1);
    return hit ? static_cast<const char *>(hit) - data + 1 : size;
}

// ">From ", ">>From ", ...: a quoted separator line.
bool isQuotedSeparator(const char *line, qint64 length)
{
    qint64 i = 0;
    while (i < length && line[i] == '>') {
        ++i;
    }
    return i > 0 && hasSeparatorAt(line, length, i);
}

} // namespace

bool startsWithMboxSeparator(const char *data, qint64 size)
{
    return hasSeparatorAt(data, size, 0);
}

QVector<MboxRange> splitMbox(const char *data, qint64 size)
{
    QVector<MboxRange> ranges;
    qint64 separatorStart = nextSeparator(data, size, 0);
    while (separatorStart < size) {
        const qint64 messageStart = nextLineStart(data, size, separatorStart);
        const qint64 messageEnd = messageStart < size ? nextSeparator(data, size, messageStart) : size;
        ranges.append(MboxRange{messageStart, messageEnd - messageStart});
        separatorStart = messageEnd;
    }
    return ranges;
}

QByteArray unquoteMboxMessage(const char *data, qint64 size)
{
    // The writer puts an empty line between a message and the next separator.
    if (size >= 2 && data[size - 1] == '\n' && data[size - 2] == '\n') {
        size -= 1;
    } else if (size >= 4 && std::memcmp(data + size - 4, "\r\n\r\n", 4) == 0) {
        size -= 2;
    }
    QByteArray out;
    out.reserve(static_cast<int>(qMin<qint64>(size, 0x7fffffff)));
    qint64 pos = 0;
    while (pos < size) {
        const qint64 lineEnd = nextLineStart(data, size, pos);
        const qint64 skip = isQuotedSeparator(data + pos, lineEnd - pos) ? 1 : 0;
        out.append(data + pos + skip, static_cast<int>(lineEnd - pos - skip));
        pos = lineEnd;
    }
    return out;
}

} // namespace OstrelTool
