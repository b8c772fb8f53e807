// Where a message of an mbox begins, looked for from any offset: where the
// parts of one mbox file that readers on several threads read are cut.
#include <ostrel/mailbox.h>

#include "mailbox/envelopeline_p.h"

#include <cstring>
#include <unistd.h>

namespace Ostrel {

namespace {

// The bytes looked at a time; a window holds three bytes before them, for
// the empty line before a candidate, and an envelope line after them.
const int searchStep = 16 * 1024;
const int bytesBefore = 3;
using MailboxInternal::envelopePrefix;
using MailboxInternal::envelopePrefixLength;

// Whether the line at @p at of @p bytes begins a message as the mbox
// splitter reads one: it follows an empty line (LF or CR LF line ends, RFC
// 4155 section 2) and is an envelope line, ended by a line feed.
bool startsMessage(const char *bytes, int size, int at)
{
    const bool afterEmptyLine = bytes[at - 1] == '\n'
        && (bytes[at - 2] == '\n' || (bytes[at - 2] == '\r' && bytes[at - 3] == '\n'));
    if (!afterEmptyLine) {
        return false;
    }
    const int rest = qMin(size - at, MailboxInternal::longestEnvelopeLine + 2);
    const void *lineFeed = std::memchr(bytes + at, '\n', size_t(rest));
    if (!lineFeed) {
        return false;
    }
    int length = int(static_cast<const char *>(lineFeed) - (bytes + at));
    if (length > 0 && bytes[at + length - 1] == '\r') {
        --length;
    }
    return length <= MailboxInternal::longestEnvelopeLine
        && MailboxInternal::isEnvelopeLine(QByteArray(bytes + at, length));
}

} // namespace

qint64 MailboxReader::nextMessageStart(int fileDescriptor, qint64 from, qint64 end)
{
    if (from <= 0) {
        return 0;
    }
    QByteArray window(bytesBefore + searchStep + MailboxInternal::longestEnvelopeLine + 2, Qt::Uninitialized);
    for (qint64 step = from; step < end; step += searchStep) {
        // The window starts three bytes before the step, so that index
        // bytesBefore is the step's first byte; bytes before the file read
        // as NUL, which ends no line.
        const qint64 windowStart = step - bytesBefore;
        const int missing = windowStart < 0 ? int(-windowStart) : 0;
        std::memset(window.data(), 0, size_t(missing));
        const qint64 wanted = qMin<qint64>(window.size(), end - windowStart) - missing;
        const ssize_t read = ::pread(fileDescriptor, window.data() + missing, size_t(wanted), windowStart + missing);
        const qint64 got = read < 0 ? 0 : missing + read;
        if (got < bytesBefore + envelopePrefixLength) {
            return end;
        }
        const char *const bytes = window.constData();
        const int stepEnd = int(qMin<qint64>(got, bytesBefore + searchStep));
        for (int i = bytesBefore; i < stepEnd;) {
            const void *found = ::memmem(bytes + i, size_t(got - i), envelopePrefix, envelopePrefixLength);
            if (!found) {
                break;
            }
            const int at = int(static_cast<const char *>(found) - bytes);
            if (at >= stepEnd) {
                break;
            }
            if (startsMessage(bytes, int(got), at)) {
                return windowStart + at;
            }
            i = at + 1;
        }
    }
    return end;
}

} // namespace Ostrel
