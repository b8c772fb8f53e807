// Cutting an mbox into messages while its bytes stream by.
#include "mailbox/mboxsplitter_p.h"

#include "mailbox/envelopeline_p.h"
#include "mailbox/markedlines_p.h"

#include <cstring>
#include <new>

namespace Ostrel {
namespace MailboxInternal {

namespace {

// A Content-Length header line longer than this is not read.
const int longestLengthLine = 64;
// The empty line before a separator is not part of the message; it may
// make the message up to this much longer while it is read.
const int separatingLineBytes = 2;
// The most that is set aside for a message before its size is known: below
// the size from which the C library maps each allocation afresh.
const qint64 largestReservation = 64 * 1024;

const char lengthHeader[] = "content-length:";
const int lengthHeaderLength = 15;

bool startsWithIgnoringCase(const QByteArray &line, const char *prefix, int prefixLength)
{
    return line.size() >= prefixLength && qstrnicmp(line.constData(), prefix, static_cast<uint>(prefixLength)) == 0;
}

// Content-Length = 1*DIGIT, with blanks around it; -1 when the value is not that.
qint64 lengthValue(const QByteArray &line)
{
    int i = lengthHeaderLength;
    // The line still has its line end, which is left out here. "Content-Length: 120\r\n" is read
    // from index 15, past the blank, and gives 120; "12x" stops short of the end and gives -1.
    const int end = line.endsWith("\r\n") ? line.size() - 2 : line.size() - 1;
    while (i < end && (line.at(i) == ' ' || line.at(i) == '\t')) {
        ++i;
    }
    qint64 value = 0;
    int digits = 0;
    while (i < end && line.at(i) >= '0' && line.at(i) <= '9') {
        if (++digits > 18) {
            return -1; // more than any file holds, and more than a qint64 counts
        }
        value = value * 10 + (line.at(i) - '0');
        ++i;
    }
    while (i < end && (line.at(i) == ' ' || line.at(i) == '\t')) {
        ++i;
    }
    return digits > 0 && i == end ? value : -1;
}

} // namespace

int gapBeforeNextMessage(const QByteArray &following)
{
    if (following.isEmpty() || following.startsWith(envelopePrefix)) {
        return 0;
    }
    // Fewer bytes than asked for means the input ends after them.
    if (following == "\n" || following.startsWith("\nFrom ")) {
        return 1;
    }
    if (following == "\r\n" || following.startsWith("\r\nFrom ")) {
        return 2;
    }
    return -1;
}

MboxSplitter::MboxSplitter(MailboxReader::MboxVariant variant, qint64 maximumSize)
    : m_variant(variant)
    , m_maximumSize(maximumSize)
{
}

void MboxSplitter::beginMessage(bool keep)
{
    m_message = SplitMessage();
    m_message.offset = m_nextOffset;
    m_message.fromLine = m_nextFromLine;
    m_nextFromLine.clear();
    m_keep = keep;
    m_complete = false;
    m_begun = true;
    m_consumedAny = false;
    std::memset(m_tail, 0, sizeof(m_tail));
    m_inHeader = false;
    m_contentLength = -1;
    m_lengthCheck = false;
    m_countedPastEnd = false;
    m_state = State::Envelope;
    if (m_envelopeRead) {
        // The envelope line was read to tell it from a line of the last message.
        m_envelopeRead = false;
        m_inHeader = m_variant == MailboxReader::Mboxcl2;
        startLine(m_position);
    }
}

bool MboxSplitter::hasMessageInProgress() const
{
    // A "From " carried over is a message even when the input ends right after it; without that or
    // any byte read there is nothing to finish.
    return m_begun && !m_complete && (m_consumedAny || !m_message.fromLine.isEmpty());
}

qint64 MboxSplitter::consume(const char *data, qint64 length)
{
    qint64 done = 0;
    while (done < length && !m_complete && !m_lengthCheck) {
        const char *const at = data + done;
        const qint64 left = length - done;
        m_viewLeft = left;
        qint64 used = 0;
        switch (m_state) {
        case State::Envelope:
            used = consumeEnvelope(at, left);
            break;
        case State::LineStart:
            used = consumeLineStart(at, left);
            break;
        case State::InLine:
            used = consumeInLine(at, left);
            break;
        case State::Candidate:
            used = consumeCandidate(at, left);
            break;
        case State::CountedBody:
            used = consumeCountedBody(at, left);
            break;
        case State::Gap:
            used = consumeGap(at, left);
            break;
        }
        m_position += used;
        done += used;
    }
    m_consumedAny = m_consumedAny || done > 0;
    return done;
}

qint64 MboxSplitter::consumeEnvelope(const char *data, qint64 length)
{
    const void *lineFeed = std::memchr(data, '\n', static_cast<size_t>(length));
    const qint64 used = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : length;
    const qint64 text = lineFeed ? used - 1 : used;
    const qint64 room = longestEnvelopeLine - m_message.fromLine.size();
    // A line longer than the limit adds nothing more once the room is 0, but is still consumed up
    // to its line feed.
    m_message.fromLine.append(data, static_cast<int>(qBound<qint64>(0, text, room)));
    if (lineFeed) {
        // Looked for in the collected line, as the carriage return may have come with an earlier
        // piece.
        if (m_message.fromLine.endsWith('\r')) {
            m_message.fromLine.chop(1);
        }
        m_inHeader = m_variant == MailboxReader::Mboxcl2;
        startLine(m_position + used);
    }
    return used;
}

void MboxSplitter::startLine(qint64 offset)
{
    m_state = State::LineStart;
    m_lineStart = offset;
    m_quotes = 0;
    m_matched = 0;
}

// mboxrd, mboxo:  separator = "From " ...;  quoted = 1*">" "From " ...
// mboxcl2: nothing is quoted.
qint64 MboxSplitter::consumeLineStart(const char *data, qint64 length)
{
    const bool quoting = m_variant != MailboxReader::Mboxcl2;
    qint64 i = 0;
    while (i < length) {
        const char c = data[i];
        if (quoting && m_matched == 0 && c == '>') {
            ++m_quotes;
            ++i;
            continue;
        }
        if (c == envelopePrefix[m_matched]) {
            ++i;
            if (++m_matched == envelopePrefixLength) {
                matchedFrom();
                return i;
            }
            continue;
        }
        // Not a separator nor a quoted one: the line is content; c is read with it.
        flushPartialMatch();
        m_state = State::InLine;
        return i;
    }
    return i;
}

void MboxSplitter::matchedFrom()
{
    if (m_quotes == 0) {
        // A separator stands after an empty line (or first, which
        // consumeEnvelope() reads); anywhere else, "From " is text.
        if (followsEmptyLine()) {
            m_candidate.clear();
            m_state = State::Candidate;
            return;
        }
        emitContent(envelopePrefix, envelopePrefixLength);
        m_matched = 0;
        m_state = State::InLine;
        return;
    }
    qint64 kept = m_quotes;
    if (m_variant == MailboxReader::Mboxrd) {
        kept = m_quotes - 1;
    } else if (m_variant == MailboxReader::Mboxo && m_quotes == 1) {
        kept = 0;
    }
    emitQuotes(kept);
    emitContent(envelopePrefix, envelopePrefixLength);
    m_quotes = 0;
    m_matched = 0;
    m_state = State::InLine;
}

// Whether the message read so far ends with an empty line, as the line
// before a separator is (RFC 4155 section 2).
bool MboxSplitter::followsEmptyLine() const
{
    const qint64 size = m_message.size;
    const bool lf = (size == 1 || (size >= 2 && m_tail[2] == '\n')) && m_tail[3] == '\n';
    const bool crlf = (size == 2 || (size >= 3 && m_tail[1] == '\n')) && m_tail[2] == '\r' && m_tail[3] == '\n';
    return lf || crlf;
}

// The rest of a line that began with "From " after an empty line: an
// envelope line (a sender and a date) ends the message; any other line,
// as "From  :<x@y>" or "From here on", is text of it.
qint64 MboxSplitter::consumeCandidate(const char *data, qint64 length)
{
    const void *lineFeed = std::memchr(data, '\n', static_cast<size_t>(length));
    const qint64 used = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : length;
    m_candidate.append(data, static_cast<int>(used));
    if (!lineFeed && m_candidate.size() < longestEnvelopeLine) {
        return used;
    }
    QByteArray line = QByteArray(envelopePrefix, envelopePrefixLength) + m_candidate;
    if (lineFeed) {
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        if (isEnvelopeLine(line)) {
            completeAtSeparator(m_lineStart);
            m_nextFromLine = line;
            m_envelopeRead = true;
            return used;
        }
    }
    emitContent(envelopePrefix, envelopePrefixLength);
    emitContent(m_candidate.constData(), m_candidate.size());
    m_candidate.clear();
    if (lineFeed) {
        endLine();
        startLine(m_position + used);
    } else {
        m_state = State::InLine; // too long for an envelope line
    }
    return used;
}

void MboxSplitter::flushPartialMatch()
{
    emitQuotes(m_quotes);
    emitContent(envelopePrefix, m_matched);
    m_quotes = 0;
    m_matched = 0;
}

void MboxSplitter::emitQuotes(qint64 count)
{
    static const char quotes[] = ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>";
    const qint64 run = sizeof(quotes) - 1;
    while (count > 0) {
        const qint64 piece = qMin(count, run);
        emitContent(quotes, piece);
        count -= piece;
    }
}

// The rest of the line, and the lines after it that cannot start a
// separator or a quoted line (they begin with neither "F" nor ">"), in one
// go; in the header of an mboxcl2 message, where every line is looked at
// for its Content-Length, one line.
qint64 MboxSplitter::consumeInLine(const char *data, qint64 length)
{
    qint64 used = -1;
    if (m_inHeader) {
        const void *lineFeed = std::memchr(data, '\n', static_cast<size_t>(length));
        used = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : -1;
    } else {
        used = endOfLineBeforeMarkedLine(data, length);
    }
    if (used < 0) {
        emitContent(data, length);
        return length;
    }
    emitContent(data, used);
    endLine();
    startLine(m_position + used);
    return used;
}

void MboxSplitter::emitContent(const char *data, qint64 length)
{
    if (length <= 0) {
        return;
    }
    m_message.size += length;
    if (length >= 4) {
        std::memcpy(m_tail, data + length - 4, 4);
    } else {
        std::memmove(m_tail, m_tail + length, static_cast<size_t>(4 - length));
        std::memcpy(m_tail + 4 - length, data, static_cast<size_t>(length));
    }
    if (m_inHeader) {
        noteHeaderLine(data, length);
    }
    if (!m_keep) {
        return;
    }
    if (m_message.size > m_maximumSize + separatingLineBytes) {
        fail(MailboxMessage::MessageTooLarge);
        return;
    }
    try {
        if (m_message.content.isEmpty()) {
            reserveContent(length);
        }
        m_message.content.append(data, static_cast<int>(length));
    } catch (const std::bad_alloc &) {
        fail(MailboxMessage::OutOfMemory);
    }
}

// Room for as much of the message as the bytes at hand may hold, within a
// limit, so that a message within one block is copied once rather than
// grown piece by piece; what is left over goes back when it is complete.
void MboxSplitter::reserveContent(qint64 length)
{
    const qint64 room = qMin(qMax(length, m_viewLeft), qMin<qint64>(largestReservation, m_maximumSize + separatingLineBytes));
    m_message.content.reserve(static_cast<int>(room));
}

// Gives up the content but not the reading: the remaining bytes are still counted and searched, so
// that the next message is found.
void MboxSplitter::fail(MailboxMessage::Error error)
{
    m_keep = false;
    m_message.content = QByteArray();
    m_message.error = error;
}

void MboxSplitter::noteHeaderLine(const char *data, qint64 length)
{
    const qint64 room = longestLengthLine - m_headerLine.size();
    if (room > 0) {
        m_headerLine.append(data, static_cast<int>(qMin(room, length)));
    }
    // The full length, although the stored line is cut, lets endLine() recognise a line that was
    // too long.
    m_headerLineLength += length;
}

// The header of an mboxcl2 message ends at the first empty line; the body
// after it has the length of its Content-Length, when it has one.
void MboxSplitter::endLine()
{
    if (!m_inHeader) {
        return;
    }
    const bool crlf = m_headerLine.startsWith('\r') && m_headerLineLength == 2;
    if (m_headerLineLength == 1 || crlf) {
        m_inHeader = false;
        m_lengthCheck = m_contentLength >= 0;
    } else if (startsWithIgnoringCase(m_headerLine, lengthHeader, lengthHeaderLength)) {
        // A second Content-Length, or one that cannot be read, is not honoured.
        const qint64 value = m_headerLineLength <= longestLengthLine ? lengthValue(m_headerLine) : -1;
        // Only the first readable value counts. Once at -2 it stays there, so two equal lines of
        // 120 are refused as well.
        m_contentLength = (m_contentLength == -1 && value >= 0) ? value : -2;
    }
    m_headerLine.clear();
    m_headerLineLength = 0;
}

// following holds the bytes found countedLength() past the current position. With a believable gap
// the body is read by count; otherwise by its separators.
void MboxSplitter::resolveLength(const QByteArray &following)
{
    m_lengthCheck = false;
    const int gap = gapBeforeNextMessage(following);
    if (gap < 0) {
        refuseLength();
        return;
    }
    m_gap = gap;
    m_remaining = m_contentLength;
    m_state = State::CountedBody;
    // An empty body is finished at once, as there may be no further byte to call consume() with.
    if (m_remaining == 0) {
        enterGap(m_position);
    }
}

void MboxSplitter::refuseLength()
{
    m_lengthCheck = false;
    // The state is still LineStart, so the body is searched for "From " lines like that of the
    // other variants.
    m_contentLength = -2;
}

void MboxSplitter::refuseLengthPastEnd()
{
    refuseLength();
    m_countedPastEnd = true;
}

// Lines are not looked at here: a "From " inside the counted body is content.
qint64 MboxSplitter::consumeCountedBody(const char *data, qint64 length)
{
    const qint64 used = qMin(m_remaining, length);
    emitContent(data, used);
    m_remaining -= used;
    if (m_remaining == 0) {
        enterGap(m_position + used);
    }
    return used;
}

void MboxSplitter::enterGap(qint64 offset)
{
    m_state = State::Gap;
    // The same counter now counts the separating bytes. With none of them the message is complete
    // right away.
    m_remaining = m_gap;
    if (m_remaining == 0) {
        completeCounted(offset);
    }
}

qint64 MboxSplitter::consumeGap(const char *data, qint64 length)
{
    // gapBeforeNextMessage() has seen these bytes already; they are skipped without becoming
    // content.
    Q_UNUSED(data);
    const qint64 used = qMin(m_remaining, length);
    m_remaining -= used;
    if (m_remaining == 0) {
        completeCounted(m_position + used);
    }
    return used;
}

void MboxSplitter::dropSeparatingLine()
{
    int drop = 0;
    // The line end of the last line stays and only the empty line goes: "Hi\n\n" becomes "Hi\n".
    // With CR LF line ends two bytes are dropped.
    if (m_message.size >= 2 && m_tail[2] == '\n' && m_tail[3] == '\n') {
        drop = 1;
    } else if (m_message.size >= 4 && std::memcmp(m_tail, "\r\n\r\n", 4) == 0) {
        drop = 2;
    }
    m_message.size -= drop;
    if (m_keep) {
        m_message.content.chop(drop);
    }
}

void MboxSplitter::complete()
{
    if (m_message.size > m_maximumSize && m_message.error == MailboxMessage::NoError) {
        fail(MailboxMessage::MessageTooLarge);
    }
    // What reserveContent() set aside and the message did not take. A
    // message that outgrew it is left as it grew: shrinking a mapped block
    // would keep the C library from raising its mapping threshold to it.
    if (m_message.content.capacity() <= largestReservation
        && m_message.content.capacity() > m_message.content.size()) {
        m_message.content.squeeze();
    }
    m_complete = true;
    m_inHeader = false;
    m_headerLine.clear();
    m_headerLineLength = 0;
    m_state = State::Envelope;
}

void MboxSplitter::completeAtSeparator(qint64 nextOffset)
{
    dropSeparatingLine();
    complete();
    m_nextOffset = nextOffset;
    m_nextFromLine = QByteArray(envelopePrefix, envelopePrefixLength);
}

void MboxSplitter::completeCounted(qint64 nextOffset)
{
    // The separating bytes never became content, so nothing is dropped here.
    complete();
    m_nextOffset = nextOffset;
    m_nextFromLine.clear();
}

void MboxSplitter::finish()
{
    if (!hasMessageInProgress()) {
        return;
    }
    const bool inLine = m_state == State::Envelope || m_state == State::InLine
        || (m_state == State::LineStart && (m_quotes > 0 || m_matched > 0));
    m_message.endsWithoutLineEnd = inLine;
    m_message.endsBeforeCountedLength = m_countedPastEnd;
    if (m_state == State::LineStart) {
        flushPartialMatch();
    }
    if (m_state == State::Candidate) {
        // A last line without a line end: an envelope line that the end of
        // the mbox cut short (a writer stopped in it) when it has begun
        // with a sender, else a line of the message.
        const QByteArray line = QByteArray(envelopePrefix, envelopePrefixLength) + m_candidate;
        m_candidate.clear();
        if (!envelopeSender(line).isEmpty()) {
            // The next message is that envelope line alone, cut in it.
            completeAtSeparator(m_lineStart);
            m_nextFromLine = line;
            return;
        }
        emitContent(line.constData(), line.size());
        m_state = State::InLine;
    }
    if (m_state == State::LineStart || m_state == State::InLine) {
        dropSeparatingLine();
    }
    complete();
    m_nextOffset = m_position;
}

SplitMessage MboxSplitter::takeMessage()
{
    m_begun = false;
    SplitMessage message = std::move(m_message);
    // A moved-from message has no defined content, so it is replaced by an empty one.
    m_message = SplitMessage();
    return message;
}

QVector<QByteArray> splitInMemory(const QByteArray &mbox, MailboxReader::MboxVariant variant, qint64 piece)
{
    MboxSplitter splitter(variant, MailboxReader::largestMessageSize());
    QVector<QByteArray> contents;
    qint64 pos = 0;
    for (;;) {
        splitter.beginMessage(true);
        while (!splitter.isComplete()) {
            if (pos == mbox.size()) {
                splitter.finish();
                break;
            }
            pos += splitter.consume(mbox.constData() + pos, qMin<qint64>(piece, mbox.size() - pos));
            if (splitter.needsLengthCheck()) {
                const qint64 end = pos + splitter.countedLength();
                if (end > mbox.size()) {
                    splitter.refuseLengthPastEnd();
                } else {
                    splitter.resolveLength(mbox.mid(int(end), MboxSplitter::lengthCheckBytes));
                }
            }
        }
        if (!splitter.isComplete()) {
            return contents;
        }
        contents.append(splitter.takeMessage().content);
    }
}

} // namespace MailboxInternal
} // namespace Ostrel
