// Reading mailboxes one message at a time: mbox, Maildir, single messages.
#include <ostrel/mailbox.h>

#include "foundation/logging_p.h"
#include "mailbox/blockinput_p.h"
#include "mailbox/fileio_p.h"
#include "mailbox/filelock_p.h"
#include "mailbox/maildirlisting_p.h"
#include "mailbox/envelopeline_p.h"
#include "mailbox/mailboxmessage_p.h"
#include "mailbox/mboxsplitter_p.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {

using namespace MailboxInternal;

namespace {

// How long open() waits for a writer to finish the append it is in.
const int writerWaitMilliseconds = 10000;

// A QByteArray holds at most INT_MAX bytes with its header and terminating
// NUL; the message tree counts its sizes in int as well.
const qint64 largestByteArray = INT_MAX - 64;

// A message as the reader hands it out.
struct ReadResult {
    MailboxMessage::Error error = MailboxMessage::NoError;
    // The errno behind a ReadError; errorStringOf() turns it into the message's text.
    int errorNumber = 0;
    bool sizeIsKnown = true; // false: the message is larger than size, which is as far as it was read
    // Set for an mbox alone; a single message and a Maildir file keep 0.
    qint64 offset = 0;
    qint64 size = 0;
    QByteArray content;
    QByteArray fromLine;
    bool endsWithoutLineEnd = false;
    bool endsBeforeCountedLength = false;
};

QString tooLargeString(const ReadResult &result, qint64 maximum)
{
    const QString size = result.sizeIsKnown ? QStringLiteral("the message has %1 bytes").arg(result.size)
                                            : QStringLiteral("the message has more than %1 bytes").arg(maximum);
    // The cap that setMaximumMessageSize() enforces makes this the case where no smaller limit was
    // set, so the text blames memory instead of a limit.
    if (maximum >= largestByteArray) {
        return size + QStringLiteral(", more than a message can have to be held in memory (%1 bytes)").arg(maximum);
    }
    return size + QStringLiteral(", more than the limit of %1 bytes").arg(maximum);
}

QString errorStringOf(const ReadResult &result, qint64 maximum, bool maildirFile)
{
    switch (result.error) {
    case MailboxMessage::NoError:
        return QString();
    case MailboxMessage::ReadError:
        // A Maildir is listed once at opening and its files are opened one by one later, so a file
        // can vanish in between.
        if (maildirFile && result.errorNumber == ENOENT) {
            return QStringLiteral("the file is gone (moved or deleted since the folder was listed)");
        }
        return systemErrorString(result.errorNumber);
    case MailboxMessage::SourceChanged:
        return maildirFile ? QStringLiteral("the file shrank while it was read (another program changed it)")
                           : QStringLiteral("the mailbox shrank while it was read (another program changed it)");
    case MailboxMessage::MessageTooLarge:
        return tooLargeString(result, maximum);
    case MailboxMessage::OutOfMemory:
        return QStringLiteral("there is not enough memory to hold the message (%1 bytes)").arg(result.size);
    }
    return QString();
}

// Meant for a status that is neither Ok nor End: what is not Shrank counts as a read error.
MailboxMessage::Error errorOfStatus(BlockInput::Status status)
{
    return status == BlockInput::Shrank ? MailboxMessage::SourceChanged : MailboxMessage::ReadError;
}

// Reads the whole input as one message; stops as soon as it is too large.
void readWhole(BlockInput &input, bool keep, qint64 maximum, ReadResult &result)
{
    // A size known beforehand refuses the message before a byte is read, and is exact enough for
    // the error text to name.
    if (input.size() > maximum) {
        result.size = input.size();
        result.error = MailboxMessage::MessageTooLarge;
        return;
    }
    try {
        if (keep && input.size() > 0) {
            // The cast cannot cut the size: maximum is at most largestByteArray, which is below
            // INT_MAX.
            result.content.reserve(static_cast<int>(input.size()));
        }
        const char *data = nullptr;
        qint64 length = 0;
        for (;;) {
            const BlockInput::Status status = input.next(data, length);
            if (status == BlockInput::End) {
                return;
            }
            if (status != BlockInput::Ok) {
                result.error = errorOfStatus(status);
                result.errorNumber = input.errorNumber();
                result.content = QByteArray();
                return;
            }
            // Counted before the append, so content never grows past maximum even when the input
            // yields more than size() announced. With a maximum of 100 and blocks of 64 bytes, the
            // second block makes 128 and ends the reading with nothing of it stored.
            result.size += length;
            if (result.size > maximum) {
                result.error = MailboxMessage::MessageTooLarge;
                // The rest was not read, so size is just a lower bound and tooLargeString() names
                // the maximum instead.
                result.sizeIsKnown = false;
                result.content = QByteArray();
                return;
            }
            if (keep) {
                result.content.append(data, static_cast<int>(length));
            }
        }
    } catch (const std::bad_alloc &) {
        result.error = MailboxMessage::OutOfMemory;
        result.content = QByteArray();
        // When reserve() itself fails nothing has been counted yet; the input's size then gives
        // the error text a useful number.
        result.size = qMax(result.size, input.size());
    }
}


// The first line of @p bytes without its line end.
QByteArray firstLine(const QByteArray &bytes)
{
    const int lineFeed = bytes.indexOf('\n');
    // Without a line feed all the bytes are the line; "From a\r\n" gives "From a".
    QByteArray line = lineFeed < 0 ? bytes : bytes.left(lineFeed);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

// A message file that begins with an mbox envelope line (as some programs
// store Maildir files): the line is its envelope, not part of the message.
void takeEnvelopeLine(ReadResult &result)
{
    const QByteArray line = firstLine(result.content);
    if (!opensMailbox(line)) {
        return;
    }
    const int lineFeed = result.content.indexOf('\n');
    result.fromLine = line;
    // A file that is nothing but an envelope line leaves an empty message, not an error.
    result.content.remove(0, lineFeed < 0 ? result.content.size() : lineFeed + 1);
    // The size follows the content, so it no longer counts the envelope line, although the maximum
    // was checked with that line included.
    result.size = result.content.size();
}

} // namespace

class MailboxReaderPrivate
{
public:
    MailboxReader::MboxVariant variant = MailboxReader::Mboxrd;
    // The splitter is given this when an mbox is opened; single messages and Maildir files are
    // measured against the value current when they are read.
    qint64 maximumSize = largestByteArray;

    MailboxReader::Format format = MailboxReader::NoFormat;
    MailboxReader::Error error = MailboxReader::NoError;
    QString errorString;
    int fd = -1;
    // True just for a descriptor that openLocalPath() opened; one handed in by the caller is left
    // open by close().
    bool ownsFd = false;
    // Null for a Maildir, whose files each get an input of their own; position() and sourceSize()
    // then fall back to 0 and -1.
    std::unique_ptr<BlockInput> input;
    std::unique_ptr<MboxSplitter> splitter;
    std::unique_ptr<MaildirListing> listing;
    // Advanced by the public readNext() and skipNext() after a message was delivered, not by the
    // private readers, which use it as the index of the current message.
    qint64 nextIndex = 0;
    // True before an opening as well as after the last message, so readNext() needs no other check
    // for a closed reader.
    bool ended = true;

    void begin(int descriptor, bool owned);
    bool openDescriptor(int descriptor, bool owned);
    bool failOpen(MailboxReader::Error why, const QString &text);
    bool startMaildir();
    bool startStream(bool regularFile);
    bool startPart(int descriptor, qint64 offset, qint64 length);
    bool chooseStreamFormat();
    void close();

    // Each reads the next message, keeping its bytes when keep is true.
    bool readNext(bool keep, ReadResult &result, QByteArray &fileName, QByteArray &subfolder);
    bool readMbox(bool keep, ReadResult &result);
    bool readSingle(bool keep, ReadResult &result);
    bool readMaildirFile(bool keep, ReadResult &result, QByteArray &fileName, QByteArray &subfolder);
    void resolveLength();
};

bool MailboxReaderPrivate::failOpen(MailboxReader::Error why, const QString &text)
{
    // Comes first because it resets the state, while error and errorString must outlast it. The
    // callers' text is already built from errno or the input's error number before close() can
    // disturb either.
    close();
    error = why;
    errorString = text;
    return false;
}

// Expects a closed reader: it overwrites fd without closing it and leaves input, splitter and
// listing alone. The previous error is cleared here and not in close().
void MailboxReaderPrivate::begin(int descriptor, bool owned)
{
    fd = descriptor;
    ownsFd = owned;
    nextIndex = 0;
    ended = false;
    error = MailboxReader::NoError;
    errorString.clear();
}

bool MailboxReaderPrivate::openDescriptor(int descriptor, bool owned)
{
    // Ownership is recorded before the first check, so that failOpen() also closes an owned
    // descriptor when fstat() fails.
    begin(descriptor, owned);
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        return failOpen(MailboxReader::OpenError, systemErrorString(errno));
    }
    return S_ISDIR(status.st_mode) ? startMaildir() : startStream(S_ISREG(status.st_mode));
}

bool MailboxReaderPrivate::startMaildir()
{
    listing.reset(new MaildirListing);
    switch (listing->list(fd)) {
    case MaildirListing::Listed:
        format = MailboxReader::MaildirFormat;
        // An empty Maildir opens successfully and is at its end at once.
        ended = listing->count() == 0;
        return true;
    case MaildirListing::NoFolders:
        return failOpen(MailboxReader::NotAMaildir, QStringLiteral("not a Maildir folder (it has neither cur nor new)"));
    case MaildirListing::Failed:
        break;
    }
    return failOpen(MailboxReader::OpenError, systemErrorString(errno));
}

// The size of an mbox is taken under a shared fcntl() lock, which the write
// lock of a writer in the middle of an append excludes: reading then stops
// at the end of a whole message, not in one that is still being written.
bool MailboxReaderPrivate::startStream(bool regularFile)
{
    input.reset(new BlockInput(fd));
    bool started = false;
    {
        // The lock lives for this block alone: it covers start() but not the reading that follows,
        // so a writer is not held up while messages are read.
        FileLock lock(fd);
        // Pipes and devices are not locked. A failure other than EAGAIN, such as a file system
        // without locks, passes without a warning, and reading goes on unlocked.
        if (regularFile && !lock.lock(FileLock::Kind::Shared, monotonicMilliseconds() + writerWaitMilliseconds)
            && errno == EAGAIN) {
            qCWarning(OSTREL_LOG).noquote()
                << QStringLiteral("a writer kept the mbox locked for %1 seconds; it is read as far as it reached, "
                                  "and its last message may be incomplete")
                       .arg(writerWaitMilliseconds / 1000);
        }
        // Runs with or without the lock; a timeout costs the guarantee of a whole last message,
        // not the opening.
        started = input->start();
    }
    if (!started) {
        return failOpen(MailboxReader::OpenError, systemErrorString(input->errorNumber()));
    }
    return chooseStreamFormat();
}

bool MailboxReaderPrivate::startPart(int descriptor, qint64 offset, qint64 length)
{
    // The caller's descriptor is not stored until the checks have passed, and it is not owned, so
    // a failure here leaves it open.
    begin(-1, false);
    if (offset < 0 || length < 0) {
        return failOpen(MailboxReader::OpenError, systemErrorString(EINVAL));
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0) {
        return failOpen(MailboxReader::OpenError, systemErrorString(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return failOpen(MailboxReader::OpenError, QStringLiteral("not a regular file"));
    }
    fd = descriptor;
    input.reset(new BlockInput(fd));
    // No lock is taken for a part: its bounds come from the caller and not from the file's current
    // size.
    input->startPart(offset, length);
    return chooseStreamFormat();
}

// An mbox opens with an envelope line; a message whose first header
// only begins like one ("From  :<x@y>") is a message.
bool MailboxReaderPrivate::chooseStreamFormat()
{
    QByteArray start;
    // Peeking leaves the bytes in the input, so the reading that follows starts at the first byte
    // again.
    const BlockInput::Status status = input->peek(0, longestEnvelopeLine, start);
    // Just an outright failure stops the opening; another bad status is left for the first read to
    // report as that message's error.
    if (status == BlockInput::Failed) {
        return failOpen(MailboxReader::OpenError, systemErrorString(input->errorNumber()));
    }
    if (opensMailbox(firstLine(start))) {
        format = MailboxReader::MboxFormat;
        splitter.reset(new MboxSplitter(variant, maximumSize));
    } else {
        // An empty input holds no message at all.
        format = MailboxReader::SingleMessageFormat;
        // With no bytes but a status other than Ok the reader is not at its end, so that the next
        // read meets the problem and reports it.
        ended = start.isEmpty() && status == BlockInput::Ok;
    }
    return true;
}

void MailboxReaderPrivate::close()
{
    // The objects that use the descriptor go before it is closed. Calling close() again changes
    // nothing, as fd is then -1 and not owned.
    input.reset();
    splitter.reset();
    listing.reset();
    if (ownsFd) {
        closeDescriptor(fd);
    }
    fd = -1;
    ownsFd = false;
    format = MailboxReader::NoFormat;
    ended = true;
}

bool MailboxReaderPrivate::readNext(bool keep, ReadResult &result, QByteArray &fileName, QByteArray &subfolder)
{
    // Covers a failed mbox too: readMbox() sets ended on an input error, so reading does not go on
    // from a broken position.
    if (ended) {
        return false;
    }
    switch (format) {
    case MailboxReader::MboxFormat:
        return readMbox(keep, result);
    case MailboxReader::MaildirFormat:
        return readMaildirFile(keep, result, fileName, subfolder);
    case MailboxReader::SingleMessageFormat:
        return readSingle(keep, result);
    case MailboxReader::NoFormat:
        break;
    }
    return false;
}

// Answers the splitter's request to check a counted body length by peeking at the bytes around the
// body's end. Offsets count from the input's current position, so readMbox() must have given back
// the unused bytes first.
void MailboxReaderPrivate::resolveLength()
{
    const qint64 length = splitter->countedLength();
    // On a pipe the bytes up to the end of the counted body are held to look past them.
    if (!input->isSeekable() && length > maximumSize) {
        // Without this, a huge count in a header would make the pipe's bytes pile up in memory
        // beyond the maximum size.
        splitter->refuseLength();
        return;
    }
    // The last byte of the body is looked at too: a body that would end past
    // the end of the input has no bytes there, not the end of the input.
    const qint64 from = qMax<qint64>(0, length - 1);
    // For a length of 100 the peek starts at 99: no byte there means the body would run past the
    // end, one byte means the input ends exactly with the body, and more bytes show what follows
    // it.
    QByteArray following;
    const BlockInput::Status status = input->peek(from, MboxSplitter::lengthCheckBytes + 1, following);
    if (status != BlockInput::Ok) {
        // Reading on meets the failure again and reports it.
        splitter->refuseLength();
        return;
    }
    if (length > 0 && following.isEmpty()) {
        splitter->refuseLengthPastEnd();
        return;
    }
    // The first peeked byte belongs to the body and is dropped. A length of 0 has no such byte, so
    // there the surplus byte at the end is cut off instead.
    splitter->resolveLength(length > 0 ? following.mid(1) : following.left(MboxSplitter::lengthCheckBytes));
}

bool MailboxReaderPrivate::readMbox(bool keep, ReadResult &result)
{
    BlockInput::Status status = BlockInput::Ok;
    try {
        // Inside the try because the splitter may allocate here as well as in consume().
        splitter->beginMessage(keep);
        const char *data = nullptr;
        qint64 length = 0;
        for (;;) {
            status = input->next(data, length);
            if (status != BlockInput::Ok) {
                break;
            }
            const qint64 used = splitter->consume(data, length);
            // A block can reach into the next message: of 4096 bytes with 1000 used, 3096 go back
            // for the next round or the next call. This must come before resolveLength(), which
            // peeks from this position.
            input->unread(length - used);
            if (splitter->needsLengthCheck()) {
                resolveLength();
            } else if (splitter->isComplete()) {
                break;
            }
        }
    } catch (const std::bad_alloc &) {
        // Running out of memory is treated as a failed input: the content is dropped and the
        // reader ends, since the splitter stopped in the middle of a block.
        status = BlockInput::Failed;
        result.error = MailboxMessage::OutOfMemory;
    }
    if (status == BlockInput::End) {
        // The end of the input may complete the last message; if it does not, there is none left
        // to hand out.
        splitter->finish();
        if (!splitter->isComplete()) {
            ended = true;
            return false;
        }
    }
    // Taken after a failure too, so that the caller still learns the offset and the size reached.
    SplitMessage split = splitter->takeMessage();
    result.offset = split.offset;
    result.size = split.size;
    result.fromLine = std::move(split.fromLine);
    result.content = std::move(split.content);
    result.endsWithoutLineEnd = split.endsWithoutLineEnd;
    result.endsBeforeCountedLength = split.endsBeforeCountedLength;
    // An OutOfMemory set above outranks what the splitter reports.
    if (result.error == MailboxMessage::NoError) {
        result.error = split.error;
    }
    if (status != BlockInput::Ok && status != BlockInput::End) {
        // The input failed: this message is incomplete and the last one.
        if (result.error == MailboxMessage::NoError || result.error == MailboxMessage::MessageTooLarge) {
            // A read failure replaces MessageTooLarge, because the message's end was not reached;
            // OutOfMemory stays as it is.
            result.error = errorOfStatus(status);
            result.errorNumber = input->errorNumber();
        }
        result.content = QByteArray();
        ended = true;
    }
    // At the input's end the splitter may still hold a message to deliver, and the reader stays
    // open to it for another call.
    ended = ended || (status == BlockInput::End && !splitter->hasNextMessage());
    return true;
}

bool MailboxReaderPrivate::readSingle(bool keep, ReadResult &result)
{
    ended = true;
    // Skipping reads nothing, so a single message that could not be read is still skipped
    // successfully.
    if (keep) {
        readWhole(*input, keep, maximumSize, result);
    }
    return true;
}

bool MailboxReaderPrivate::readMaildirFile(bool keep, ReadResult &result, QByteArray &fileName, QByteArray &subfolder)
{
    const qint64 index = nextIndex;
    // Decided before the file is opened: of 3 files, index 2 is the last (2 + 1 >= 3). A file that
    // fails gives a message with an error and does not stop the ones after it.
    ended = index + 1 >= listing->count();
    fileName = listing->name(index);
    subfolder = listing->subfolder(index);
    // Skipping opens no file, so it succeeds even for one that is gone.
    if (!keep) {
        return true;
    }
    const int file = listing->openFile(index);
    if (file < 0) {
        result.error = MailboxMessage::ReadError;
        result.errorNumber = errno;
        return true;
    }
    BlockInput fileInput(file);
    if (!fileInput.start()) {
        result.error = MailboxMessage::ReadError;
        result.errorNumber = fileInput.errorNumber();
    } else {
        readWhole(fileInput, keep, maximumSize, result);
        // An incomplete read has had its content dropped, so there is no first line to look at.
        if (result.error == MailboxMessage::NoError) {
            takeEnvelopeLine(result);
        }
    }
    ::close(file);
    return true;
}

MailboxReader::MailboxReader()
    : d_ptr(new MailboxReaderPrivate)
{
}

MailboxReader::~MailboxReader()
{
    // The private class has no destructor of its own, so an owned descriptor would leak without
    // this.
    d_ptr->close();
}

void MailboxReader::setMboxVariant(MboxVariant variant)
{
    d_ptr->variant = variant;
}

MailboxReader::MboxVariant MailboxReader::mboxVariant() const
{
    return d_ptr->variant;
}

void MailboxReader::setMaximumMessageSize(qint64 bytes)
{
    // A negative value means no limit of the caller's own; 0 is kept as a real limit.
    d_ptr->maximumSize = (bytes < 0 || bytes > largestByteArray) ? largestByteArray : bytes;
}

qint64 MailboxReader::maximumMessageSize() const
{
    return d_ptr->maximumSize;
}

qint64 MailboxReader::largestMessageSize()
{
    return largestByteArray;
}

bool MailboxReader::open(const QString &path)
{
    return openLocalPath(QFile::encodeName(path));
}

bool MailboxReader::openLocalPath(const QByteArray &path)
{
    // Must precede the new opening, as begin() would otherwise overwrite an owned descriptor
    // without closing it.
    d_ptr->close();
    // A directory opens with O_RDONLY as well, which is how a Maildir gets here; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return d_ptr->failOpen(OpenError, systemErrorString(errno));
    }
    return d_ptr->openDescriptor(fd, true);
}

bool MailboxReader::open(int fileDescriptor)
{
    d_ptr->close();
    return d_ptr->openDescriptor(fileDescriptor, false);
}

bool MailboxReader::openPart(int fileDescriptor, qint64 offset, qint64 length)
{
    d_ptr->close();
    return d_ptr->startPart(fileDescriptor, offset, length);
}

void MailboxReader::close()
{
    d_ptr->close();
}

bool MailboxReader::isOpen() const
{
    // Stays true after the last message, until close() or another opening; atEnd() tells whether
    // reading is over.
    return d_ptr->format != NoFormat;
}

MailboxReader::Error MailboxReader::error() const
{
    // Failures to open only; trouble with one message is reported by that message's own error().
    return d_ptr->error;
}

QString MailboxReader::errorString() const
{
    return d_ptr->errorString;
}

MailboxReader::Format MailboxReader::format() const
{
    return d_ptr->format;
}

bool MailboxReader::readNext(MailboxMessage &message)
{
    ReadResult result;
    QByteArray fileName;
    QByteArray subfolder;
    // On false the caller's message is left untouched.
    if (!d_ptr->readNext(true, result, fileName, subfolder)) {
        return false;
    }
    MailboxMessagePrivate *data = MailboxMessagePrivate::reset(message);
    // Messages with an error take an index too, so an index is the message's place in the mailbox.
    data->index = d_ptr->nextIndex++;
    data->error = result.error;
    data->errorString = errorStringOf(result, d_ptr->maximumSize, d_ptr->format == MaildirFormat);
    data->offset = result.offset;
    data->size = result.size;
    data->content = std::move(result.content);
    data->fromLine = std::move(result.fromLine);
    // A message with an error has no complete content to judge; the check also needs the content
    // already moved into data.
    if (data->error == MailboxMessage::NoError && (result.endsWithoutLineEnd || result.endsBeforeCountedLength)) {
        data->defects.append(MailboxMessagePrivate::cutShortDefect(data->content, result.endsBeforeCountedLength));
    }
    data->fileName = std::move(fileName);
    data->subfolder = std::move(subfolder);
    return true;
}

// True means that the reader moved on, not that the message was readable: its error is discarded.
// An mbox must still be read through to find where the message ends.
bool MailboxReader::skipNext()
{
    ReadResult result;
    QByteArray fileName;
    QByteArray subfolder;
    if (!d_ptr->readNext(false, result, fileName, subfolder)) {
        return false;
    }
    ++d_ptr->nextIndex;
    return true;
}

bool MailboxReader::atEnd() const
{
    // False does not promise another message: in an mbox the next read may be what discovers the
    // end.
    return d_ptr->ended;
}

qint64 MailboxReader::knownCount() const
{
    // Only a Maildir is counted at opening; for other formats -1 says that the number is unknown.
    return d_ptr->listing ? d_ptr->listing->count() : -1;
}

qint64 MailboxReader::position() const
{
    return d_ptr->input ? d_ptr->input->position() : 0;
}

qint64 MailboxReader::sourceSize() const
{
    return d_ptr->input ? d_ptr->input->size() : -1;
}

} // namespace Ostrel
