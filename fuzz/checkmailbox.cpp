// The mailbox reader from hostile bytes, and the mbox writer that has to
// give them back.
#include "checks.h"
#include "checksupport_p.h"

#include "mailbox/mboxsplitter_p.h"

#include <ostrel/mailbox.h>

#include <QVector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace OstrelFuzz {
namespace {

using Ostrel::MailboxMessage;
using Ostrel::MailboxReader;

// Holds plain copies of what the reader said of one message, so that two readings can be compared
// after both readers are gone. Here size is the figure the reader reports, which checkPlaces()
// holds against the length of content.
struct Read {
    qint64 offset;
    qint64 size;
    QByteArray content;
    QByteArray fromLine;
    MailboxMessage::Error error;

    bool operator==(const Read &other) const
    {
        return offset == other.offset && size == other.size && content == other.content
            && fromLine == other.fromLine && error == other.error;
    }
};

// A descriptor of a file in memory that holds the bytes, read from its start.
int memoryFile(const QByteArray &bytes)
{
    const int fd = ::memfd_create("mailbox", MFD_CLOEXEC);
    FUZZ_REQUIRE(fd >= 0, bytes);
    FUZZ_REQUIRE(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(), bytes);
    // The write leaves the position at the end of the file, and the descriptor is handed on to be
    // read from byte 0. The caller owns it until readAll() or skipAll() closes it.
    FUZZ_REQUIRE(::lseek(fd, 0, SEEK_SET) == 0, bytes);
    return fd;
}

// A pipe that holds the bytes, its writing end closed; -1 when they are more than it holds.
int filledPipe(const QByteArray &bytes)
{
    int fds[2];
    FUZZ_REQUIRE(::pipe(fds) == 0, bytes);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    // The whole input is written before anyone reads, so a write larger than the pipe would block
    // for good. The request to enlarge the pipe may be refused, hence the real capacity is asked
    // for here. A failed query gives -1, which also takes this branch.
    if (::fcntl(fds[1], F_GETPIPE_SZ) < bytes.size()) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    FUZZ_REQUIRE(::write(fds[1], bytes.constData(), size_t(bytes.size())) == bytes.size(), bytes);
    ::close(fds[1]);
    return fds[0];
}

// Takes over fd and closes it whether or not the reader opens. The format is set only after a
// successful open, so callers must initialise it themselves.
QVector<Read> readAll(int fd, MailboxReader::MboxVariant variant, MailboxReader::Format &format)
{
    MailboxReader reader;
    reader.setMboxVariant(variant);
    QVector<Read> read;
    if (reader.open(fd)) {
        format = reader.format();
        MailboxMessage message;
        while (reader.readNext(message)) {
            read.append(Read{message.offset(), message.size(), message.content(), message.fromLine(), message.error()});
        }
    }
    ::close(fd);
    return read;
}

// Walks the messages with skipNext() instead of readNext(), so that its count can be held against
// the number readAll() found. It closes fd too.
int skipAll(int fd, MailboxReader::MboxVariant variant)
{
    MailboxReader reader;
    reader.setMboxVariant(variant);
    int count = 0;
    if (reader.open(fd)) {
        while (reader.skipNext()) {
            ++count;
        }
    }
    ::close(fd);
    return count;
}


// An mbox message must start after the one before it, at a "From " line of the input. Other
// formats are held only to the checks on errors and sizes.
void checkPlaces(const QVector<Read> &read, MailboxReader::Format format, const QByteArray &input)
{
    // One below the first valid offset, so a message at offset 0 passes the strict comparison.
    qint64 previous = -1;
    qint64 total = 0;
    for (const Read &message : read) {
        FUZZ_REQUIRE(message.error == MailboxMessage::NoError, input);
        FUZZ_REQUIRE(message.content.size() == message.size, input);
        total += message.size + message.fromLine.size();
        if (format == MailboxReader::MboxFormat) {
            FUZZ_REQUIRE(message.offset > previous, input);
            FUZZ_REQUIRE(input.mid(int(message.offset), 5) == "From ", input);
            FUZZ_REQUIRE(message.fromLine.startsWith("From "), input);
            previous = message.offset;
        }
    }
    // Contents and "From " lines together cannot outgrow the input, which would happen if bytes
    // were given out twice. The sum may be smaller, as separators belong to no message.
    FUZZ_REQUIRE(total <= input.size(), input);
}

// In mboxrd and mboxo the reader begins a message where
// nextMessageStart() finds one, so that an mbox can be cut there into parts
// that readers read apart (MailboxReader::openPart()): the parts of every
// few messages read as the whole does, and the descriptor stays where it was.
void checkParts(const QByteArray &input, MailboxReader::MboxVariant variant, const QVector<Read> &read, int every)
{
    const int fd = memoryFile(input);
    QVector<qint64> starts;
    for (qint64 at = MailboxReader::nextMessageStart(fd, 0, input.size()); at < input.size();
         at = MailboxReader::nextMessageStart(fd, at + 1, input.size())) {
        starts.append(at);
    }
    // The reader also begins a message at an envelope line that the end of
    // the mbox cuts short, as a killed writer leaves it; nextMessageStart()
    // finds none there, and the part before it reads it the same way.
    const bool lastCutShort = read.size() == starts.size() + 1 && input.indexOf('\n', int(read.last().offset)) < 0;
    FUZZ_REQUIRE(starts.size() == read.size() || lastCutShort, input);
    for (int i = 0; i < starts.size(); ++i) {
        FUZZ_REQUIRE(read.at(i).offset == starts.at(i), input);
    }
    QVector<Read> parts;
    for (int first = 0; first < starts.size(); first += every) {
        const qint64 from = starts.at(first);
        const qint64 to = first + every < starts.size() ? starts.at(first + every) : input.size();
        MailboxReader reader;
        reader.setMboxVariant(variant);
        FUZZ_REQUIRE(reader.openPart(fd, from, to - from), input);
        FUZZ_REQUIRE(reader.format() == MailboxReader::MboxFormat, input);
        MailboxMessage message;
        while (reader.readNext(message)) {
            parts.append(Read{from + message.offset(), message.size(), message.content(), message.fromLine(),
                              message.error()});
        }
    }
    FUZZ_REQUIRE(::lseek(fd, 0, SEEK_CUR) == 0, input);
    ::close(fd);
    FUZZ_REQUIRE(parts == read, input);
}

// What an mboxrd reader gives back of a message the writer appended: the
// message, its last line ended when it was not.
QByteArray readBack(const QByteArray &message)
{
    if (message.endsWith('\n')) {
        return message;
    }
    // The first line feed decides the style: "a\r\nb" gains "\r\n", "a\nb" gains "\n". An empty
    // message has no line feed and becomes "\n".
    const int lineFeed = message.indexOf('\n');
    return message + (lineFeed > 0 && message.at(lineFeed - 1) == '\r' ? "\r\n" : "\n");
}

// Every message appended to an mbox with the writer reads back as it was.
void checkWriter(const QVector<Read> &read, const QByteArray &input)
{
    const int fd = ::memfd_create("written", MFD_CLOEXEC);
    FUZZ_REQUIRE(fd >= 0, input);
    {
        Ostrel::MboxWriter writer;
        writer.setLockMethods(Ostrel::MboxWriter::NoLock);
        // The /proc path lets the writer open the memory file by name while fd stays here for
        // reading back.
        FUZZ_REQUIRE(writer.openLocalPath("/proc/self/fd/" + QByteArray::number(fd)), input);
        for (const Read &message : read) {
            FUZZ_REQUIRE(writer.append(message.content, "sender@example.org"), input);
        }
    }
    FUZZ_REQUIRE(::lseek(fd, 0, SEEK_SET) == 0, input);
    MailboxReader::Format format = MailboxReader::NoFormat;
    // The writer's quoting of "From " lines is undone only when the file is read as mboxrd. This
    // call also closes fd.
    const QVector<Read> again = readAll(fd, MailboxReader::Mboxrd, format);
    // Equal counts keep again.at(i) in range below.
    FUZZ_REQUIRE(again.size() == read.size(), input);
    for (int i = 0; i < read.size(); ++i) {
        FUZZ_REQUIRE(again.at(i).content == readBack(read.at(i).content), read.at(i).content);
        FUZZ_REQUIRE(again.at(i).fromLine.startsWith("From sender@example.org "), input);
    }
}

} // namespace

void checkMailbox(const QByteArray &data)
{
    const Selected selected = select(data);
    const auto variant = MailboxReader::MboxVariant(selected.selector % 3);
    const int piece = 1 + (selected.selector / 3) % 16;
    const QByteArray &input = selected.input;

    MailboxReader::Format format = MailboxReader::NoFormat;
    const QVector<Read> read = readAll(memoryFile(input), variant, format);
    checkPlaces(read, format, input);

    // A pipe cannot seek: the reader looks past a Content-Length by reading ahead instead.
    const int pipe = filledPipe(input);
    if (pipe >= 0) {
        MailboxReader::Format pipeFormat = MailboxReader::NoFormat;
        const QVector<Read> piped = readAll(pipe, variant, pipeFormat);
        FUZZ_REQUIRE(pipeFormat == format, input);
        FUZZ_REQUIRE(piped == read, input);
    }
    FUZZ_REQUIRE(skipAll(memoryFile(input), variant) == read.size(), input);

    if (format == MailboxReader::MboxFormat) {
        QVector<QByteArray> contents;
        for (const Read &message : read) {
            contents.append(message.content);
        }
        FUZZ_REQUIRE(Ostrel::MailboxInternal::splitInMemory(input, variant, piece) == contents, input);
        if (variant != MailboxReader::Mboxcl2) {
            checkParts(input, variant, read, 1 + (selected.selector / 48) % 3);
        }
        if (variant == MailboxReader::Mboxrd) {
            checkWriter(read, input);
        }
    }
}

} // namespace OstrelFuzz
