#ifndef OSTREL_MBOXSPLITTER_P_H
#define OSTREL_MBOXSPLITTER_P_H

#include <ostrel/mailbox.h>

#include <QByteArray>
#include <QVector>

namespace Ostrel {
namespace MailboxInternal {

// One message of an mbox as the splitter found it.
struct SplitMessage {
    qint64 offset = 0; // of its envelope line
    QByteArray fromLine; // without its line end
    QByteArray content;
    qint64 size = 0;
    MailboxMessage::Error error = MailboxMessage::NoError;
    // The input ended in the middle of its last line, or before the end of
    // the body its Content-Length counts (mboxcl2): it was cut short.
    bool endsWithoutLineEnd = false;
    bool endsBeforeCountedLength = false;
};

/**
 * Cuts an mbox into messages as its bytes stream by, one block after the
 * other, holding nothing but the message in progress: its envelope line,
 * and its content when it is to be kept. Blocks may end anywhere, also in
 * the middle of a "From " at the start of a line; the splitter keeps what
 * it has matched of such a line as state, so that no line is buffered.
 *
 * The variants differ in two things (MailboxReader::MboxVariant): which
 * quoted lines (">From ", ">>From ", ...) lose a ">" (mboxrd: all of them,
 * mboxo: ">From " only, mboxcl2: none), and whether a Content-Length
 * header gives the length of the body (mboxcl2). A Content-Length is only
 * honoured after the reader has looked at what follows the body it counts
 * (needsLengthCheck(), resolveLength()).
 */
class MboxSplitter
{
public:
    MboxSplitter(MailboxReader::MboxVariant variant, qint64 maximumSize);

    // Begins the next message, whose envelope line comes next in the input;
    // its content is kept when keep is true, otherwise only counted.
    void beginMessage(bool keep);
    // Consumes bytes that follow those consumed before; stops early when the
    // message is complete or its Content-Length needs a check. Returns the
    // count of bytes consumed.
    qint64 consume(const char *data, qint64 length);
    // The input ended: the message in progress, if any, is complete.
    void finish();

    bool isComplete() const { return m_complete; }
    // Whether bytes of a message have been consumed since beginMessage().
    bool hasMessageInProgress() const;
    // Whether the envelope line of a message after the one taken was read
    // (finish() may end a message at an envelope line the input cuts short).
    bool hasNextMessage() const { return !m_nextFromLine.isEmpty(); }

    // A Content-Length was read: the body it counts would take the next
    // countedLength() bytes. The reader looks at the bytes after them and
    // hands them (up to lengthCheckBytes; fewer at the end of the input) to
    // resolveLength().
    bool needsLengthCheck() const { return m_lengthCheck; }
    qint64 countedLength() const { return m_contentLength; }
    static const int lengthCheckBytes = 7;
    void resolveLength(const QByteArray &following);
    // The Content-Length is not to be honoured (a length the reader could not look past).
    void refuseLength();
    // The body it counts would end past the end of the input: not honoured
    // either, and the message is cut short if it is the last one.
    void refuseLengthPastEnd();

    // The complete message (or the one in progress, after a failure of the input).
    SplitMessage takeMessage();

private:
    enum class State {
        Envelope, // in the "From " line that opens a message
        LineStart, // matching ">*From " at the start of a line
        Candidate, // in a line that began with "From " after an empty line: an envelope line or not
        InLine, // in a line that is neither a separator nor quoted
        CountedBody, // in a body whose length its Content-Length gave
        Gap // in the line end between a counted body and the next envelope line
    };

    qint64 consumeEnvelope(const char *data, qint64 length);
    qint64 consumeLineStart(const char *data, qint64 length);
    qint64 consumeInLine(const char *data, qint64 length);
    qint64 consumeCandidate(const char *data, qint64 length);
    bool followsEmptyLine() const;
    qint64 consumeCountedBody(const char *data, qint64 length);
    qint64 consumeGap(const char *data, qint64 length);

    void startLine(qint64 offset);
    void endLine();
    void matchedFrom();
    void flushPartialMatch();
    void emitQuotes(qint64 count);
    void emitContent(const char *data, qint64 length);
    void reserveContent(qint64 length);
    void noteHeaderLine(const char *data, qint64 length);
    void fail(MailboxMessage::Error error);
    void enterGap(qint64 offset);
    void complete();
    void completeAtSeparator(qint64 nextOffset);
    void completeCounted(qint64 nextOffset);
    void dropSeparatingLine();

    const MailboxReader::MboxVariant m_variant;
    const qint64 m_maximumSize;
    State m_state = State::Envelope;
    qint64 m_position = 0; // bytes consumed
    bool m_keep = true;
    qint64 m_viewLeft = 0; // the bytes of the view in hand from where consume() stands
    bool m_complete = false;
    bool m_begun = false; // beginMessage() was called for the message in progress
    bool m_consumedAny = false; // bytes were consumed since
    SplitMessage m_message;
    // The envelope line of the next message, begun while the current one was completed.
    QByteArray m_nextFromLine;
    qint64 m_nextOffset = 0;

    // The line in progress
    qint64 m_lineStart = 0;
    qint64 m_quotes = 0; // ">" seen at its start
    int m_matched = 0; // bytes of "From " matched after them
    QByteArray m_candidate; // the line of State::Candidate after its "From ", as read
    bool m_envelopeRead = false; // the envelope line of the next message was read with the last one
    // The last bytes of content, to find the empty line before a separator.
    char m_tail[4] = {0, 0, 0, 0};

    // The header of an mboxcl2 message
    bool m_inHeader = false;
    QByteArray m_headerLine; // the start of the header line in progress
    qint64 m_headerLineLength = 0;
    qint64 m_contentLength = -1; // -1: none, -2: not usable
    bool m_lengthCheck = false;
    bool m_countedPastEnd = false;
    qint64 m_remaining = 0; // of a counted body, or of the gap after it
    int m_gap = 0; // the line end between the counted body and the next envelope line
};

// The contents of the messages of an mbox held in memory, fed to a splitter
// piece bytes at a time, a Content-Length looked past in memory: what a
// reader gives whichever way its blocks fall (for checks of the splitter).
QVector<QByteArray> splitInMemory(const QByteArray &mbox, MailboxReader::MboxVariant variant, qint64 piece);

// The gap before the next envelope line when following is what comes after
// a counted body: 0, 1 or 2 bytes; -1 when it does not look like the end of
// a message (the Content-Length is wrong).
int gapBeforeNextMessage(const QByteArray &following);

} // namespace MailboxInternal
} // namespace Ostrel

#endif
