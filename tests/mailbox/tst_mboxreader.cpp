// MailboxReader on mbox files, message files and streams: the variants and
// their quoting, Content-Length, blocks cut anywhere, limits, files that
// change underneath, pipes.
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/mailbox.h>

#include "mailbox/markedlines_p.h"
#include "mailbox/mboxsplitter_p.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Ostrel;

// Both types are used in data columns, which QTest can store only for types known to the meta-type
// system.
Q_DECLARE_METATYPE(Ostrel::MailboxReader::MboxVariant)
Q_DECLARE_METATYPE(Ostrel::Defect::Area)

namespace {

// The lists run in parallel: entry i of each belongs to the i-th message read.
struct Read {
    QList<QByteArray> contents;
    QList<qint64> offsets;
    QList<QByteArray> fromLines;
    QList<MailboxMessage::Error> errors;
};

// Reads from where the reader stands up to the end. A message that failed gets an entry too, with
// its error, so the positions in the lists stay those of the messages.
Read readAll(MailboxReader &reader)
{
    Read read;
    MailboxMessage message;
    while (reader.readNext(message)) {
        read.contents << message.content();
        read.offsets << message.offset();
        read.fromLines << message.fromLine();
        read.errors << message.error();
    }
    return read;
}

// A true result counts on the QFile being flushed and closed as it goes out of scope, so the bytes
// are in the file when the caller opens it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The bytes in a file of a temporary folder, open for reading while the
// object lives; fd is -1 where the file could not be made.
struct OpenFile {
    // Check fd before use: the constructor has no other way to report a failure.
    explicit OpenFile(const QByteArray &bytes)
        : path(dir.filePath(QStringLiteral("mbox")))
    {
        if (writeFile(path, bytes)) {
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        }
    }
    // The body of the destructor runs before the members are destroyed, so the descriptor is
    // closed before the temporary folder is removed.
    ~OpenFile()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // A copy would close the same descriptor a second time.
    Q_DISABLE_COPY(OpenFile)

    QTemporaryDir dir;
    // Has to stay declared after dir: members are initialised in the order of declaration, and
    // dir.filePath() gives this one its value.
    const QString path;
    int fd = -1;
};

// A maximum of -1 sets the largest limit the reader knows. If the file cannot be written or
// opened, the result is empty, which a caller expecting messages sees as a difference.
Read readFile(const QByteArray &bytes, MailboxReader::MboxVariant variant, qint64 maximum = -1)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    if (!writeFile(path, bytes)) {
        return Read();
    }
    MailboxReader reader;
    reader.setMboxVariant(variant);
    reader.setMaximumMessageSize(maximum);
    if (!reader.open(path)) {
        return Read();
    }
    return readAll(reader);
}

// The bytes written into a pipe by another thread, in pieces of the given size.
Read readPipe(const QByteArray &bytes, MailboxReader::MboxVariant variant, int piece)
{
    // The first descriptor is the end to read from, the second the end to write to.
    int fds[2];
    if (::pipe(fds) != 0) {
        return Read();
    }
    // A pipe holds a limited number of bytes. Writing and reading in one thread would block for
    // good as soon as the data did not fit.
    std::thread writer([&] {
        for (int pos = 0; pos < bytes.size(); pos += piece) {
            // The last piece is what remains: 10 bytes in pieces of 4 go out as 4, 4 and 2. The
            // writing end is closed after the loop, and that is how the reader learns of the end.
            const int length = qMin(piece, bytes.size() - pos);
            if (::write(fds[1], bytes.constData() + pos, size_t(length)) != length) {
                break;
            }
        }
        ::close(fds[1]);
    });
    MailboxReader reader;
    reader.setMboxVariant(variant);
    Read read;
    if (reader.open(fds[0])) {
        read = readAll(reader);
    }
    // The thread has to finish before the reading end is closed, because writing into a pipe that
    // nobody can read raises SIGPIPE.
    writer.join();
    ::close(fds[0]);
    return read;
}


// Expects plain LF line ends: an existing CR LF would become CR CR LF.
QByteArray withCrLf(QByteArray bytes)
{
    return bytes.replace("\n", "\r\n");
}

// The list is passed by value, so changing its entries in place leaves the caller's list alone.
QList<QByteArray> withCrLf(QList<QByteArray> list)
{
    for (QByteArray &bytes : list) {
        bytes = withCrLf(bytes);
    }
    return list;
}

// The envelope lines carry a date, which is what makes them separators after an empty line, and
// they include their line end.
const QByteArray envelopeA = "From alice@example.org Tue Dec  1 08:00:00 2026\n";
const QByteArray envelopeB = "From bob@example.com Wed Dec  2 09:30:00 2026\n";

} // namespace

class MboxReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void variants_data();
    void variants();
    void contentLength_data();
    void contentLength();
    void piecesAnywhere_data();
    void piecesAnywhere();
    void markedLines_data();
    void markedLines();
    void pipes_data();
    void pipes();
    void parts_data();
    void parts();
    void partBeyondTheEnd();
    void partOfAPipe();
    void nextMessageStart_data();
    void nextMessageStart();
    void envelope_data();
    void envelope();
    void offsetsAndIndexes();
    void singleMessages_data();
    void singleMessages();
    void tooLarge();
    void tooLargeSingleFileIsNotRead();
    void skipMatchesRead();
    void truncatedWhileRead();
    void notOpened();
    void parsedMessage();
    void cutShortByTheEnd_data();
    void cutShortByTheEnd();
    void besideAnAppendingWriter();
};

void MboxReaderTest::variants_data()
{
    QTest::addColumn<MailboxReader::MboxVariant>("variant");
    QTest::addColumn<QByteArray>("mbox");
    QTest::addColumn<QList<QByteArray>>("contents");

    // The first three lines tell the variants apart. The last three look similar, but have a blank
    // after the mark, a word cut short, or nothing after "From", and no variant may change them.
    const QByteArray quotedBody = "Subject: one\n\n"
                                  ">From the first\n"
                                  ">>From the second\n"
                                  ">>>From the third\n"
                                  "> From not quoted\n"
                                  ">Fro not quoted\n"
                                  "From\n";
    const QByteArray second = "Subject: two\n\nbody\n";
    // The line feed after each message is the separator's empty line and must not appear in the
    // contents.
    const QByteArray mbox = envelopeA + quotedBody + "\n" + envelopeB + second + "\n";

    // The expected text of the first message is all that differs between the variants. Mboxrd
    // makes ">From" from ">>From", mboxo leaves ">>From" as it is, and mboxcl2 changes neither.
    const struct {
        const char *name;
        MailboxReader::MboxVariant variant;
        QByteArray first;
    } rows[] = {
        {"mboxrd takes one > from every quoted line", MailboxReader::Mboxrd,
         "Subject: one\n\nFrom the first\n>From the second\n>>From the third\n> From not quoted\n>Fro not quoted\nFrom\n"},
        {"mboxo takes the > from >From only", MailboxReader::Mboxo,
         "Subject: one\n\nFrom the first\n>>From the second\n>>>From the third\n> From not quoted\n>Fro not quoted\nFrom\n"},
        {"mboxcl2 unquotes nothing", MailboxReader::Mboxcl2, quotedBody},
    };
    for (const auto &row : rows) {
        QTest::newRow(row.name) << row.variant << mbox << QList<QByteArray>{row.first, second};
        // The same row with CR LF: the line ends are kept in the contents, and quoting and
        // separators are recognised all the same.
        QTest::newRow(qPrintable(QStringLiteral("%1, CR LF").arg(QLatin1String(row.name))))
            << row.variant << withCrLf(mbox) << withCrLf(QList<QByteArray>{row.first, second});
    }
    // The line follows an empty line, here the one that ends the head, so the lack of a date alone
    // keeps it from being a separator.
    QTest::newRow("a body line From  without a date stays in the body")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "Subject: one\n\nFrom here on\n")
        << QList<QByteArray>{"Subject: one\n\nFrom here on\n"};
    // This time the line has a date but no empty line before it. Both are needed.
    QTest::newRow("an envelope line without the empty line before it stays in the message")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "A: 1\n\nx\n" + envelopeB + "B: 2\n\ny")
        << QList<QByteArray>{"A: 1\n\nx\n" + envelopeB + "B: 2\n\ny"};
    QTest::newRow("a header line From  is no separator")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "Subject: one\nFrom  :<x@y>\n\nbody\n")
        << QList<QByteArray>{"Subject: one\nFrom  :<x@y>\n\nbody\n"};
    QTest::newRow("an envelope line after an empty line is a separator")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "A: 1\n\nx\n\n" + envelopeB + "B: 2\n\ny")
        << QList<QByteArray>{"A: 1\n\nx\n", "B: 2\n\ny"};
    // A sender that begins with a colon, as a writer may be given one: the
    // line has a date, so it opens the mbox as it separates its messages.
    QTest::newRow("a first envelope line whose sender begins with a colon")
        << MailboxReader::Mboxrd
        << QByteArray("From :@example.org Wed Dec  2 09:30:00 2026\nA: 1\n\nx\n\n" + envelopeB + "B: 2\n\ny")
        << QList<QByteArray>{"A: 1\n\nx\n", "B: 2\n\ny"};
    // Of the two empty lines after the x, the first stays with the message and the second goes to
    // the separator. The same holds at the end of the mbox.
    QTest::newRow("only one empty line is the separator's")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "A: 1\n\nx\n\n\n" + envelopeB + "B: 2\n\ny\n\n")
        << QList<QByteArray>{"A: 1\n\nx\n\n", "B: 2\n\ny\n"};
    // The run is much longer than "From " itself, so a reader that remembers only a few bytes of a
    // line's start would go wrong here.
    QTest::newRow("a long run of > keeps all but one")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "\n" + QByteArray(100, '>') + "From x\n")
        << QList<QByteArray>{"\n" + QByteArray(99, '>') + "From x\n"};
    // The last line has a sender and a date but no line end. It still opens a message, whose
    // content is empty.
    QTest::newRow("an envelope line at the end")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "A: 1\n\nx\n\n" + envelopeB.chopped(1))
        << QList<QByteArray>{"A: 1\n\nx\n", ""};
    // Since this line is no separator, the empty line before it is not the separator's either and
    // stays in the message too.
    QTest::newRow("a last line From  without a sender is the message's")
        << MailboxReader::Mboxrd << QByteArray(envelopeA + "A: 1\n\nx\n\nFrom ") << QList<QByteArray>{"A: 1\n\nx\n\nFrom "};
}

void MboxReaderTest::variants()
{
    QFETCH(MailboxReader::MboxVariant, variant);
    QFETCH(QByteArray, mbox);
    QFETCH(QList<QByteArray>, contents);
    const Read read = readFile(mbox, variant);
    QCOMPARE(read.contents, contents);
    // Unusual separators and quoting are not errors, so each message has to come without one.
    for (MailboxMessage::Error error : read.errors) {
        QCOMPARE(error, MailboxMessage::NoError);
    }
}

void MboxReaderTest::contentLength_data()
{
    QTest::addColumn<QByteArray>("mbox");
    QTest::addColumn<QList<QByteArray>>("contents");

    // The first line has 31 bytes and the second 11, each with its line end, so the right
    // Content-Length is 42. Mboxcl2 unquotes nothing, so the mark of the second line must stay.
    const QByteArray body = "From the body, not a separator\n>From kept\n";
    const QByteArray length = "Content-Length: " + QByteArray::number(body.size()) + "\n";
    const QByteArray head = "Subject: counted\n" + length + "\n";
    const QByteArray next = envelopeB + "Subject: next\n\nnext\n";

    QTest::newRow("right: the body keeps its From line")
        << QByteArray(envelopeA + head + body + "\n" + next)
        << QList<QByteArray>{head + body, "Subject: next\n\nnext\n"};
    // A length that leads straight to an envelope line is accepted without an empty line between
    // them, although the separators alone would demand one.
    QTest::newRow("right, the next envelope right after the body")
        << QByteArray(envelopeA + head + body + next) << QList<QByteArray>{head + body, "Subject: next\n\nnext\n"};
    QTest::newRow("right, up to the end of the mbox") << QByteArray(envelopeA + head + body)
                                                      << QList<QByteArray>{head + body};
    QTest::newRow("right, and the empty line at the end")
        << QByteArray(envelopeA + head + body + "\n") << QList<QByteArray>{head + body};
    const QByteArray crlfBody = withCrLf(body);
    // The length counts the bytes as stored. The two CRs make the body 44 bytes long, so it has to
    // be worked out again after the conversion.
    const QByteArray crlfHead
        = withCrLf("Subject: counted\nContent-Length: " + QByteArray::number(crlfBody.size()) + "\n\n");
    QTest::newRow("right, CR LF") << QByteArray(crlfHead + crlfBody + "\r\n" + withCrLf(next)).prepend(withCrLf(envelopeA))
                                  << QList<QByteArray>{crlfHead + crlfBody, withCrLf("Subject: next\n\nnext\n")};
    // The line feed after the head is the separator's empty line, not a body of one line.
    QTest::newRow("right, and zero")
        << QByteArray(envelopeA + "Content-Length: 0\n\n" + "\n" + next)
        << QList<QByteArray>{"Content-Length: 0\n\n", "Subject: next\n\nnext\n"};

    // A wrong length: the separators decide, and the body line "From the
    // body", which has no date, is none.
    const QByteArray shortHead = "Subject: counted\nContent-Length: 5\n\n";
    // Five bytes into the body come the words "the body", in the middle of a line. No envelope
    // line is there, so the length is given up.
    QTest::newRow("too short: the separators decide")
        << QByteArray(envelopeA + shortHead + body + "\n" + next)
        << QList<QByteArray>{shortHead + body, "Subject: next\n\nnext\n"};
    const QByteArray longHead = "Subject: counted\nContent-Length: 5000\n\n";
    // The mbox is nowhere near 5000 bytes long. A reader that trusted the length would swallow the
    // next message.
    QTest::newRow("past the end: the separators decide")
        << QByteArray(envelopeA + longHead + body + "\n" + next)
        << QList<QByteArray>{longHead + body, "Subject: next\n\nnext\n"};
    const QByteArray toTheLastByte = "Content-Length: 5\n\n";
    // The edge case: 5 bytes are announced and 4 are there.
    QTest::newRow("one past the end: the separators decide")
        << QByteArray(envelopeA + toTheLastByte + "abcd") << QList<QByteArray>{toTheLastByte + "abcd"};
    const QByteArray twice = "Content-Length: 3\nContent-Length: 3\n\n";
    // Two fields are not honoured even though they agree.
    QTest::newRow("given twice: not honoured")
        << QByteArray(envelopeA + twice + "abc\n\n" + next)
        << QList<QByteArray>{twice + "abc\n", "Subject: next\n\nnext\n"};
    const QByteArray garbled = "Content-Length: 3x\n\n";
    const QByteArray huge = "Content-Length: 99999999999999999999\n\n";
    // The number has 20 digits, while the largest signed 64-bit count has 19. It must not wrap
    // around to a small length that happens to be believed.
    QTest::newRow("more digits than a count holds: not honoured")
        << QByteArray(envelopeA + huge + "abc\n\n" + next) << QList<QByteArray>{huge + "abc\n", "Subject: next\n\nnext\n"};
    QTest::newRow("not a number: not honoured") << QByteArray(envelopeA + garbled + "abc\n\n" + next)
                                                << QList<QByteArray>{garbled + "abc\n", "Subject: next\n\nnext\n"};
    QTest::newRow("none: the separators decide")
        << QByteArray(envelopeA + "Subject: x\n\n" + body + "\n" + next)
        << QList<QByteArray>{"Subject: x\n\n" + body, "Subject: next\n\nnext\n"};
}

void MboxReaderTest::contentLength()
{
    QFETCH(QByteArray, mbox);
    QFETCH(QList<QByteArray>, contents);
    QCOMPARE(readFile(mbox, MailboxReader::Mboxcl2).contents, contents);
    // A pipe cannot be asked for its size, so a length past the end shows only when the data runs
    // out. The messages must be the same even so.
    QCOMPARE(readPipe(mbox, MailboxReader::Mboxcl2, 4096).contents, contents);
}

void MboxReaderTest::piecesAnywhere_data()
{
    QTest::addColumn<MailboxReader::MboxVariant>("variant");
    QTest::addColumn<QByteArray>("mbox");

    // Many lines begin like a quoted or separating line and then break off, such as ">F", ">Fr"
    // and "Fro", so a block that ends within them leaves the reader undecided. The length of 12 is
    // right for "From inside" with its line end.
    const QByteArray tricky = envelopeA + "Subject: a\n\n>\n>>\n>F\n>Fr\n>>From q\nFro\nFrom\n\n" + envelopeB
        + "Subject: b\nContent-Length: 12\n\nFrom inside\n\n" + envelopeA + "Subject: c\n\n>From x\n\n";
    QTest::newRow("mboxrd") << MailboxReader::Mboxrd << tricky;
    QTest::newRow("mboxo") << MailboxReader::Mboxo << tricky;
    QTest::newRow("mboxcl2") << MailboxReader::Mboxcl2 << tricky;
    QTest::newRow("mboxrd, CR LF") << MailboxReader::Mboxrd << withCrLf(tricky);
    QTest::newRow("mboxcl2, CR LF") << MailboxReader::Mboxcl2 << withCrLf(tricky);
}

// Blocks end anywhere: a "From " or a run of ">" cut in two reads as it does whole.
void MboxReaderTest::piecesAnywhere()
{
    QFETCH(MailboxReader::MboxVariant, variant);
    QFETCH(QByteArray, mbox);
    // Reading the file gives the expected result for all the cuts below. It is a vector because
    // splitInMemory() returns one.
    const QVector<QByteArray> whole = readFile(mbox, variant).contents.toVector();
    // The mbox has three messages. Without this check, two empty results would compare as equal.
    QVERIFY(whole.size() >= 3);
    // One piece as large as the mbox means no cut at all, so a difference here lies in the
    // splitting itself and not in the joining of pieces.
    QCOMPARE(MailboxInternal::splitInMemory(mbox, variant, mbox.size()), whole);
    // Pieces of one byte cut between any two bytes. The longer ones move the cuts along, so that
    // they fall at changing places in "From " and in the runs of marks.
    for (int piece = 1; piece <= 9; ++piece) {
        QCOMPARE(MailboxInternal::splitInMemory(mbox, variant, piece), whole);
    }
}

void MboxReaderTest::markedLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("end"); // of the line feed found, after the one before the line; 0 for none

    QTest::newRow("a separator") << QByteArray("From x") << 1;
    QTest::newRow("a quoted line") << QByteArray(">From x") << 1;
    // The search looks at the first letter of a line only, so a header line is found as well.
    // Telling it from a separator is left to a later step.
    QTest::newRow("a header line") << QByteArray("From: x") << 1;
    QTest::newRow("a line of another letter") << QByteArray("from x") << 0;
    // The first line feed is followed by CR and does not count. The second is two bytes further
    // on, so the result is 3 and not 1.
    QTest::newRow("a separator after CR LF") << QByteArray("\r\nFrom x") << 3;
}

// The line feed before a line that begins with "F" or ">", or that ends
// the data, wherever it falls in the steps of the vector search.
void MboxReaderTest::markedLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, end);
    // Moves the line feed through 100 positions, so that it falls at different places within the
    // blocks of bytes compared at once, and in what is left over after them.
    for (int at = 0; at < 100; ++at) {
        // Tails of 0, 13, 26 and 39 bytes change how much data follows the line, and with it
        // whether the line falls into a full step of the search or into the rest.
        for (int tail = 0; tail < 40; tail += 13) {
            QByteArray data = QByteArray(at, 'x') + '\n' + line + QByteArray(tail, 'y');
            // Lines before it that begin with other letters are passed over.
            for (int i = 7; i < at; i += 11) {
                data[i] = '\n';
            }
            // The result is the offset just after the line feed. With 10 letters before it and an
            // end of 1, that is 11. Where no line is marked, it is -1.
            const qint64 expected = end > 0 ? at + end : -1;
            QCOMPARE(MailboxInternal::endOfLineBeforeMarkedLine(data.constData(), data.size()), expected);
        }
        // With the line feed as the last byte, the next line's first letter is not known yet. The
        // search must report the place and not skip it, or a separator at the start of the next
        // block would be missed.
        const QByteArray ending = QByteArray(at, 'x') + '\n';
        QCOMPARE(MailboxInternal::endOfLineBeforeMarkedLine(ending.constData(), ending.size()), qint64(at + 1));
    }
}

void MboxReaderTest::pipes_data()
{
    QTest::addColumn<MailboxReader::MboxVariant>("variant");
    QTest::addColumn<int>("piece");

    QTest::newRow("mboxrd in single bytes") << MailboxReader::Mboxrd << 1;
    // 4099 is three more than 4096, so the ends of the pieces drift against blocks whose size is a
    // power of two.
    QTest::newRow("mboxrd in odd pieces") << MailboxReader::Mboxrd << 4099;
    QTest::newRow("mboxcl2 in odd pieces") << MailboxReader::Mboxcl2 << 4099;
}

// A pipe gives what the file gives, messages larger than a block included.
void MboxReaderTest::pipes()
{
    QFETCH(MailboxReader::MboxVariant, variant);
    QFETCH(int, piece);
    QByteArray mbox;
    for (int i = 0; i < 4; ++i) {
        // An unquoted envelope line after an empty line stands inside the body, and the
        // Content-Length counts it. Mboxcl2 therefore reads 4 messages, while mboxrd, which goes
        // by the separators, finds a second one in each body and reads 8.
        const QByteArray body = QByteArray(i * 100000, 'x') + "\n\n" + envelopeB + ">From quoted\n";
        mbox += envelopeA + "Content-Length: " + QByteArray::number(body.size()) + "\n\n" + body + "\n";
    }
    const Read fromFile = readFile(mbox, variant);
    QCOMPARE(fromFile.contents.size(), variant == MailboxReader::Mboxcl2 ? 4 : 8);
    // Single bytes mean one system call each, so that row sends just the first 20000. They cover
    // the first round and break off in the long body of the second.
    const Read fromPipe = readPipe(piece == 1 ? mbox.left(20000) : mbox, variant, piece);
    if (piece == 1) {
        // The cut mbox ends in the middle of a message, so it is compared with a file cut at the
        // same place and not with the whole one.
        QCOMPARE(fromPipe.contents, readFile(mbox.left(20000), variant).contents);
    } else {
        QCOMPARE(fromPipe.contents, fromFile.contents);
        // The offsets have to agree too, although the reader of a pipe must count them itself.
        QCOMPARE(fromPipe.offsets, fromFile.offsets);
    }
}

void MboxReaderTest::parts_data()
{
    QTest::addColumn<MailboxReader::MboxVariant>("variant");
    QTest::addColumn<bool>("crlf");

    QTest::newRow("mboxrd") << MailboxReader::Mboxrd << false;
    QTest::newRow("mboxo") << MailboxReader::Mboxo << false;
    QTest::newRow("mboxrd, CR LF") << MailboxReader::Mboxrd << true;
}

// Parts cut where messages begin, read through one descriptor, give the
// messages of the whole mbox, and leave the descriptor's offset alone.
void MboxReaderTest::parts()
{
    QFETCH(MailboxReader::MboxVariant, variant);
    QFETCH(bool, crlf);
    QByteArray mbox;
    for (int i = 0; i < 6; ++i) {
        // The bodies grow to 350000 bytes, so parts and messages do not line up with the blocks
        // read. The last line, "From:" with a colon, must not be mistaken for a separator.
        const QByteArray body = QByteArray(i * 70000, 'x') + "\n>From quoted\n>>From twice\nFrom: no separator\n";
        mbox += (i % 2 ? envelopeA : envelopeB) + "Subject: " + QByteArray::number(i) + "\n\n" + body + "\n";
    }
    if (crlf) {
        mbox = withCrLf(mbox);
    }
    // Where each message begins: its envelope line.
    QList<qint64> cuts = {0};
    // Searching for a line feed and "From " passes over the quoted lines and the "From:" line. It
    // works with CR LF as well, since the LF still comes directly before. The envelope line at 0
    // has no line feed before it, which is why the list starts with that offset.
    for (int at = mbox.indexOf("\nFrom "); at >= 0; at = mbox.indexOf("\nFrom ", at + 1)) {
        cuts << at + 1;
    }
    // Makes sure that the search found the envelope lines and nothing in the bodies.
    QCOMPARE(cuts.size(), 6);
    const Read whole = readFile(mbox, variant);
    QCOMPARE(whole.contents.size(), 6);
    const OpenFile file(mbox);
    QVERIFY(file.fd >= 0);
    const int fd = file.fd;
    // Parts of one, two and three messages.
    const QList<int> firsts = {0, 1, 3, 6};
    Read parts;
    for (int p = 0; p + 1 < firsts.size(); ++p) {
        const qint64 from = cuts.at(firsts.at(p));
        // The 6 is one past the last message and has no cut, so the last part goes on to the end
        // of the mbox.
        const qint64 to = firsts.at(p + 1) < cuts.size() ? cuts.at(firsts.at(p + 1)) : mbox.size();
        MailboxReader reader;
        reader.setMboxVariant(variant);
        // Each part gets a new reader, but the descriptor is the same one.
        QVERIFY(reader.openPart(fd, from, to - from));
        QCOMPARE(reader.format(), MailboxReader::MboxFormat);
        QCOMPARE(reader.sourceSize(), to - from);
        const Read part = readAll(reader);
        QCOMPARE(part.offsets.first(), qint64(0));
        for (int i = 0; i < part.offsets.size(); ++i) {
            // A reader of a part counts its offsets from the start of that part, so its start has
            // to be added to compare them with those of the whole file.
            QCOMPARE(part.offsets.at(i) + from, whole.offsets.at(firsts.at(p) + i));
        }
        parts.contents += part.contents;
        // All bytes of the part are used up and none after it, although the file goes on.
        QCOMPARE(reader.position(), to - from);
    }
    QCOMPARE(parts.contents, whole.contents);
    // The reads name their own offsets in the file and do not move the shared one. Readers of
    // several parts could not share a descriptor otherwise.
    QCOMPARE(::lseek(fd, 0, SEEK_CUR), off_t(0));
}

// A part that the file no longer holds whole was cut short by another program.
void MboxReaderTest::partBeyondTheEnd()
{
    const QByteArray mbox = envelopeA + "Subject: a\n\nbody\n";
    const OpenFile file(mbox);
    QVERIFY(file.fd >= 0);
    const int fd = file.fd;
    MailboxReader reader;
    // Opening succeeds, although the part reaches 100 bytes past the end. The shortage shows only
    // when the reading gets there, and then as an error of the message and not of the reader.
    QVERIFY(reader.openPart(fd, 0, mbox.size() + 100));
    const Read read = readAll(reader);
    QCOMPARE(read.errors, QList<MailboxMessage::Error>() << MailboxMessage::SourceChanged);
    // An offset below 0 can be told wrong before anything is read, so it is refused on opening.
    QVERIFY(!reader.openPart(fd, -1, 10));
    QCOMPARE(reader.error(), MailboxReader::OpenError);
}

void MboxReaderTest::partOfAPipe()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    // Closes both ends on every way out of the test, a failed check included.
    const auto closePipe = qScopeGuard([fds] {
        ::close(fds[0]);
        ::close(fds[1]);
    });
    MailboxReader reader;
    // A pipe has no offsets to read from. The refusal must come without trying to read: nothing
    // has been written and the writing end is still open, so a read would wait for good.
    QVERIFY(!reader.openPart(fds[0], 0, 10));
    QCOMPARE(reader.error(), MailboxReader::OpenError);
    QVERIFY(!reader.errorString().isEmpty());
}

void MboxReaderTest::nextMessageStart_data()
{
    QTest::addColumn<QByteArray>("mbox");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected"); // -1: none, the end given

    const QByteArray first = "From a@b Tue Dec  1 08:00:00 2026\nSubject: one\n\n";
    const QByteArray second = "From c@d Tue Dec  1 09:00:00 2026\nSubject: two\n\nbody\n";
    // The search starts at 1 to get past the envelope line at 0. The six bytes of "body" and its
    // two line ends put the next start at the size of the first message plus 6.
    QTest::newRow("the next envelope line") << first + "body\n\n" + second << 1 << first.size() + 6;
    // The offset asked from is included in the search, while one byte further on, two rows below,
    // the line no longer counts.
    QTest::newRow("asked for right at it") << first + "body\n\n" + second << first.size() + 6 << first.size() + 6;
    QTest::newRow("from 0: the first") << first + second << 0 << 0;
    QTest::newRow("after the last") << first + "body\n\n" + second << first.size() + 7 << -1;
    // Three line ends in the first message grow by one byte each, and "body" with two CR LF takes
    // 8 bytes, hence 3 + 8.
    QTest::newRow("CR LF lines") << QByteArray(first).replace("\n", "\r\n") + "body\r\n\r\n" + second << 1
                                 << first.size() + 3 + 8;
    // Each of the two text lines takes 14 bytes with its line ends, which makes 28. Both follow an
    // empty line, but have no date.
    QTest::newRow("\"From \" text lines are passed over")
        << first + "From here on\n\nFrom  :<x@y>\n\n" + second << 1 << first.size() + 28;
    QTest::newRow("no empty line before it") << first + "body\n" + second << 1 << -1;
    // The first 20 bytes of the line end after the day, before the time and the year, so there is
    // no complete date.
    QTest::newRow("an envelope line cut off by the end") << first + "body\n\n" + second.left(20) << 1 << -1;
    // The line begins with a sender and a full date, but then runs on for 5000 bytes. The search
    // must give up on such a line and not take its beginning for an envelope.
    QTest::newRow("a \"From \" line too long for an envelope line")
        << first + "\nFrom a@b Tue Dec  1 08:00:00 2026 " + QByteArray(5000, 'x') + "\n" << 1 << -1;
}

// The message starts found from any offset are those the reader of the
// whole file finds.
void MboxReaderTest::nextMessageStart()
{
    QFETCH(QByteArray, mbox);
    QFETCH(int, from);
    QFETCH(int, expected);
    const OpenFile file(mbox);
    QVERIFY(file.fd >= 0);
    const int fd = file.fd;
    const qint64 found = MailboxReader::nextMessageStart(fd, from, mbox.size());
    // Where there is no further start, the function returns the end it was given and not -1, so
    // its result can serve directly as the end of a part.
    QCOMPARE(found, expected < 0 ? qint64(mbox.size()) : qint64(expected));

    MailboxReader reader;
    QVERIFY(reader.open(file.path));
    // The end is a valid answer although no message begins there. Any other answer has to be the
    // offset of a message the reader finds.
    bool isStart = found == mbox.size();
    MailboxMessage message;
    while (reader.readNext(message)) {
        isStart = isStart || message.offset() == found;
    }
    QVERIFY(isStart);
}

void MboxReaderTest::envelope_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QDateTime>("date");

    // The time that several of the rows below must give, however they write it.
    const QDateTime eight(QDate(2026, 12, 1), QTime(8, 0, 0), Qt::UTC);
    QTest::newRow("asctime") << QByteArray("From alice@example.org Tue Dec  1 08:00:00 2026")
                             << QByteArray("alice@example.org") << eight;
    QTest::newRow("two blanks after the sender")
        << QByteArray("From alice@example.org  Tue Dec 1 08:00:00 2026") << QByteArray("alice@example.org")
        << eight;
    // PST is eight hours behind UTC, so midnight there is 08:00 UTC.
    QTest::newRow("a zone before the year") << QByteArray("From a@b Tue Dec  1 00:00:00 PST 2026") << QByteArray("a@b")
                                            << eight;
    QTest::newRow("remote from") << QByteArray("From a@b Tue Dec  1 08:00:00 2026 remote from gateway")
                                 << QByteArray("a@b") << eight;
    // The blank inside the quotes does not end the sender, so the line cannot simply be split at
    // its first blank.
    QTest::newRow("a quoted local part with a blank")
        << QByteArray("From \"a b\"@example.org Tue Dec  1 08:00:00 2026") << QByteArray("\"a b\"@example.org")
        << eight;
    QTest::newRow("MAILER-DAEMON") << QByteArray("From MAILER-DAEMON Thu Dec  3 10:00:00 2026")
                                   << QByteArray("MAILER-DAEMON")
                                   << QDateTime(QDate(2026, 12, 3), QTime(10, 0, 0), Qt::UTC);
    // A default QDateTime is invalid, which stands for a line without a usable date. As the first
    // line of a file, such a line still opens an mbox.
    QTest::newRow("no date") << QByteArray("From someone") << QByteArray("someone") << QDateTime();
    QTest::newRow("a date that is none") << QByteArray("From someone yesterday") << QByteArray("someone")
                                         << QDateTime();

}

void MboxReaderTest::envelope()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, sender);
    QFETCH(QDateTime, date);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    QVERIFY(writeFile(path, line + "\nSubject: x\n\n"));
    MailboxReader reader;
    QVERIFY(reader.open(path));
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    // The line is kept as it stood in the file, but without its line end.
    QCOMPARE(message.fromLine(), line);
    QCOMPARE(message.envelopeSender(), sender);
    QCOMPARE(message.envelopeDate(), date);
    if (date.isValid()) {
        // Two QDateTime values are equal if they mean the same instant, whatever their zone, so
        // the comparison above does not show that the date is given in UTC.
        QCOMPARE(message.envelopeDate().timeSpec(), Qt::UTC);
    }
}

void MboxReaderTest::offsetsAndIndexes()
{
    const QByteArray first = envelopeA + "A: 1\n\na\n\n";
    const QByteArray second = envelopeB + "B: 2\n\n>From b\n\n";
    const Read read = readFile(first + second + envelopeA + "C: 3\n\nc\n", MailboxReader::Mboxrd);
    // A message's offset is that of its envelope line, not of its first header line.
    QCOMPARE(read.offsets, (QList<qint64>{0, first.size(), first.size() + second.size()}));
    QCOMPARE(read.fromLines, (QList<QByteArray>{envelopeA.trimmed(), envelopeB.trimmed(), envelopeA.trimmed()}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    QVERIFY(writeFile(path, first + second));
    MailboxReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.format(), MailboxReader::MboxFormat);
    QCOMPARE(reader.sourceSize(), qint64(first.size() + second.size()));
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.index(), qint64(0));
    // The size is that of the content handed out, without the envelope line and the separator's
    // empty line.
    QCOMPARE(message.size(), qint64(message.content().size()));
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.index(), qint64(1));
    // The mark before "From b" is gone, so the content is shorter than what the file holds for it.
    QCOMPARE(message.content(), QByteArray("B: 2\n\nFrom b\n"));
    // The reader knows that it is at the end right after the last message, before another
    // readNext() has failed.
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.readNext(message));
}

void MboxReaderTest::singleMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");

    QTest::newRow("a message") << QByteArray("Subject: x\n\nFrom inside is no separator here\n") << 1;
    QTest::newRow("a message that begins with a blank line") << QByteArray("\nFrom x\n") << 1;
    // An empty file is not a message of zero bytes: there is nothing to read from it.
    QTest::newRow("nothing at all") << QByteArray() << 0;
    // The line begins with "From " like an envelope line, but a colon follows and there is no
    // date, so it is a header field and the file is one message.
    QTest::newRow("a first header From  with white space before its colon")
        << QByteArray("From  :<x@y>\nSubject: x\n\nbody\n") << 1;
    QTest::newRow("a first line From  without a sender") << QByteArray("From \nSubject: x\n\nbody\n") << 1;
}

void MboxReaderTest::singleMessages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message"));
    QVERIFY(writeFile(path, bytes));
    MailboxReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.format(), MailboxReader::SingleMessageFormat);
    const Read read = readAll(reader);
    QCOMPARE(read.contents.size(), count);
    if (count == 1) {
        // A single message comes back byte for byte: no line is unquoted and no empty line at the
        // end is dropped.
        QCOMPARE(read.contents.first(), bytes);
        QCOMPARE(read.fromLines.first(), QByteArray());
    }
    // Pieces of 3 bytes are shorter than "From ", so the format cannot be told from the first one.
    // Reading from a pipe must wait for more and keep what it has looked at.
    QCOMPARE(readPipe(bytes, MailboxReader::Mboxrd, 3).contents, read.contents);
}

// A message over the limit fails alone, with its size; the reader goes on.
void MboxReaderTest::tooLarge()
{
    // 14 bytes of head, 300000 letters and a line end make 300015 bytes, far over the limit of
    // 1000. Reading on must find the next separator all the same.
    const QByteArray big = "Subject: big\n\n" + QByteArray(300000, 'x') + "\n";
    const QByteArray mbox = envelopeA + "A: 1\n\na\n\n" + envelopeB + big + "\n" + envelopeA + "C: 3\n\nc\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    QVERIFY(writeFile(path, mbox));
    MailboxReader reader;
    reader.setMaximumMessageSize(1000);
    QCOMPARE(reader.maximumMessageSize(), qint64(1000));
    QVERIFY(reader.open(path));
    const Read read = readAll(reader);
    QCOMPARE(read.errors, (QList<MailboxMessage::Error>{MailboxMessage::NoError, MailboxMessage::MessageTooLarge,
                                                        MailboxMessage::NoError}));
    // The message that is too large has no content at all, not a beginning cut at the limit.
    QCOMPARE(read.contents, (QList<QByteArray>{"A: 1\n\na\n", QByteArray(), "C: 3\n\nc\n"}));

    // Opening again starts from the first message, and the limit set before still applies.
    QVERIFY(reader.open(path));
    MailboxMessage message;
    QVERIFY(reader.skipNext());
    QVERIFY(reader.readNext(message));
    // The true size is known although the content was not kept, so the error text can name it.
    QCOMPARE(message.size(), qint64(big.size()));
    QCOMPARE(message.errorString(), QStringLiteral("the message has %1 bytes, more than the limit of 1000 bytes")
                                        .arg(big.size()));

    // A negative limit stands for the largest size possible, and the getter returns that size and
    // not the -1.
    reader.setMaximumMessageSize(-1);
    QCOMPARE(reader.maximumMessageSize(), MailboxReader::largestMessageSize());
    // 2 to the power of 40 is above the largest size, so the limit is lowered to that size.
    reader.setMaximumMessageSize(qint64(1) << 40);
    QCOMPARE(reader.maximumMessageSize(), MailboxReader::largestMessageSize());
}

// A message file larger than the limit is refused from its size, without reading it.
void MboxReaderTest::tooLargeSingleFileIsNotRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message"));
    QFile file(path);
    // The file consists of zero bytes and does not begin with "From ", so it is taken for a single
    // message.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(5) << 30)); // sparse: no block of it is written
    file.close();
    MailboxReader reader;
    QVERIFY(reader.open(path));
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.error(), MailboxMessage::MessageTooLarge);
    // The size is that of the file: 5 GiB, or 5368709120 bytes. It does not fit into 32 bits, so
    // the whole path has to use 64-bit sizes.
    QCOMPARE(message.size(), qint64(5) << 30);
    // No limit was set here, so the text speaks of the largest possible size and not of a chosen
    // limit.
    QVERIFY(message.errorString().contains(QStringLiteral("more than a message can have")));
    // The position has not moved, which shows that the refusal came from the size alone.
    QCOMPARE(reader.position(), qint64(0));
    QVERIFY(!reader.readNext(message));
}

void MboxReaderTest::skipMatchesRead()
{
    QByteArray mbox;
    for (int i = 0; i < 50; ++i) {
        // The lengths grow by 997 bytes per message, so the separators fall at ever different
        // places in the blocks. Message 36 alone has 35892 letters.
        mbox += envelopeA + "N: " + QByteArray::number(i) + "\n\n" + QByteArray(i * 997, 'y') + "\n>From q\n\n";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    QVERIFY(writeFile(path, mbox));
    MailboxReader reader;
    QVERIFY(reader.open(path));
    for (int i = 0; i < 37; ++i) {
        // Skipping has to find the same separators as reading. One too many or too few would shift
        // the number checked below.
        QVERIFY(reader.skipNext());
    }
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.index(), qint64(37));
    QVERIFY(message.content().startsWith("N: 37\n"));
    // The quoting is still undone after the skips, so they leave the reader in a proper state at
    // the start of a message.
    QVERIFY(message.content().endsWith("\nFrom q\n"));
}

// An mbox cut short by another program while it is read: the message in
// progress fails as changed, and is the last one.
void MboxReaderTest::truncatedWhileRead()
{
    const QByteArray first = envelopeA + "A: 1\n\na\n\n";
    // The body has 1 MiB, so that its end has not been read ahead yet when the file is cut.
    const QByteArray second = envelopeB + "B: 2\n\n" + QByteArray(1 << 20, 'b') + "\n\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    QVERIFY(writeFile(path, first + second + envelopeA + "C: 3\n\nc\n"));
    MailboxReader reader;
    QVERIFY(reader.open(path));
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.error(), MailboxMessage::NoError);
    // Cuts the file about 600000 bytes into the second message, while the reader has it open.
    QVERIFY(::truncate(QFile::encodeName(path).constData(), first.size() + 600000) == 0);
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.index(), qint64(1));
    QCOMPARE(message.error(), MailboxMessage::SourceChanged);
    // What was read before the cut is thrown away, so that half a message cannot pass for a whole
    // one.
    QVERIFY(message.content().isEmpty());
    QVERIFY(message.errorString().contains(QStringLiteral("shrank")));
    // The message in progress was reported. After it the reader stops and does not look for more
    // in a file that changed.
    QVERIFY(!reader.readNext(message));
}

void MboxReaderTest::notOpened()
{
    MailboxReader reader;
    MailboxMessage message;
    QVERIFY(message.isNull());
    // Reading before anything was opened just reports that there is no message.
    QVERIFY(!reader.readNext(message));
    QVERIFY(!reader.open(QStringLiteral("/nonexistent/mbox")));
    QCOMPARE(reader.error(), MailboxReader::OpenError);
    QCOMPARE(reader.errorString(), QStringLiteral("No such file or directory"));
    // After a failed open the reader is as good as new: it has no format and is not open.
    QCOMPARE(reader.format(), MailboxReader::NoFormat);
    QVERIFY(!reader.isOpen());
}

void MboxReaderTest::parsedMessage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    // The file has CR LF line ends, but the parsed body below has plain LF.
    QVERIFY(writeFile(path, withCrLf(envelopeA + "Subject: hello\n\n>From the body\n")));
    MailboxReader reader;
    QVERIFY(reader.open(path));
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    const QSharedPointer<Message> parsed = message.toMessage();
    QVERIFY(parsed);
    QCOMPARE(parsed->subject()->asUnicodeString(), QStringLiteral("hello"));
    QCOMPARE(parsed->body(), QByteArray("From the body\n"));
    // A null message gives a null pointer and not an empty Message.
    QVERIFY(!MailboxMessage().toMessage());
}

// The last message of an mbox that a writer was stopped in the middle of.
void MboxReaderTest::cutShortByTheEnd_data()
{
    QTest::addColumn<QByteArray>("mbox");
    QTest::addColumn<MailboxReader::MboxVariant>("variant");
    QTest::addColumn<QVector<int>>("cutShort"); // the indexes of the messages with the defect
    QTest::addColumn<Defect::Area>("area");
    QTest::addColumn<QString>("description");

    const QByteArray first = envelopeA + "Subject: whole\n\nwhole\n\n";
    // The baseline: no message is listed, so the area and the description of this row are not
    // looked at.
    QTest::newRow("whole messages") << QByteArray(first + envelopeB + "Subject: b\n\nb\n") << MailboxReader::Mboxrd
                                    << QVector<int>() << Defect::Body << QString();
    QTest::newRow("last line without its line end")
        << QByteArray(first + envelopeB + "Subject: b\n\nhalf a li") << MailboxReader::Mboxrd << QVector<int>{1}
        << Defect::Body << QStringLiteral("the middle of the message's last line");
    // Taking off one byte leaves the CR, which alone does not end a line.
    QTest::newRow("CR LF, cut after the CR") << withCrLf(first + envelopeB + "Subject: b\n\nline\n").chopped(1)
                                           << MailboxReader::Mboxrd << QVector<int>{1} << Defect::Body
                                           << QStringLiteral("last line");
    // "Fro" may be the start of "From ", so the reader has to wait for the next byte before it can
    // decide. When the end comes instead, the three letters belong to the body.
    QTest::newRow("cut in a line that could start a separator")
        << QByteArray(first + envelopeB + "Subject: b\n\nFro") << MailboxReader::Mboxo << QVector<int>{1}
        << Defect::Body << QStringLiteral("last line");
    QTest::newRow("cut in the head") << QByteArray(first + envelopeB + "Subject: b\nTo: x") << MailboxReader::Mboxrd
                                     << QVector<int>{1} << Defect::Head << QStringLiteral("header line");
    // The cut falls into the sender, so the second message consists of an unfinished envelope line
    // and nothing else. The cut counts as one in the head.
    QTest::newRow("cut in the envelope line") << QByteArray(first + "From someone@exam") << MailboxReader::Mboxrd
                                              << QVector<int>{1} << Defect::Head << QStringLiteral("header line");
    // The last line is complete, so only the length shows the cut: 40 bytes were announced and 10
    // are there.
    QTest::newRow("mboxcl2: last body shorter than its Content-Length")
        << QByteArray(first + envelopeB + "Content-Length: 40\n\nten bytes\n") << MailboxReader::Mboxcl2
        << QVector<int>{1} << Defect::Body << QStringLiteral("Content-Length");
    // The first message cannot have been cut by the end, because another one follows it. The
    // length is then a mistake of the field and no sign of a truncated message.
    QTest::newRow("mboxcl2: a Content-Length too long in the middle is only wrong")
        << QByteArray(envelopeA + "Content-Length: 900\n\na\n\n" + envelopeB + "Subject: b\n\nb\n")
        << MailboxReader::Mboxcl2 << QVector<int>() << Defect::Body << QString();
    QTest::newRow("mboxcl2: last body as long as its Content-Length")
        << QByteArray(first + envelopeB + "Content-Length: 10\n\nten bytes\n") << MailboxReader::Mboxcl2
        << QVector<int>() << Defect::Body << QString();
}

void MboxReaderTest::cutShortByTheEnd()
{
    QFETCH(QByteArray, mbox);
    QFETCH(MailboxReader::MboxVariant, variant);
    QFETCH(QVector<int>, cutShort);
    QFETCH(Defect::Area, area);
    QFETCH(QString, description);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    QVERIFY(writeFile(path, mbox));
    MailboxReader reader;
    reader.setMboxVariant(variant);
    QVERIFY(reader.open(path));
    MailboxMessage message;
    int index = 0;
    for (; reader.readNext(message); ++index) {
        // A message cut short is not an error: its content is handed out, and the defect tells
        // what is wrong with it.
        QVERIFY(!message.hasError());
        const QVector<Defect> defects = message.defects();
        // The loop goes over all messages, so that a defect on a message that is whole fails the
        // test as well.
        if (!cutShort.contains(index)) {
            QVERIFY(defects.isEmpty());
            continue;
        }
        QCOMPARE(defects.size(), 1);
        QCOMPARE(defects.first().kind(), Defect::TruncatedMessage);
        QCOMPARE(defects.first().area(), area);
        QVERIFY2(defects.first().description().contains(description), qPrintable(defects.first().description()));
        // The parsed message has it once, whether or not its parse found it too.
        const QSharedPointer<Message> parsed = message.toMessage();
        QVERIFY(parsed);
        // These are the defects of the parsed message. The reader and the parser may both notice
        // the same cut, so just those of this kind are counted.
        const QVector<Defect> all = parsed->defects();
        QCOMPARE(std::count_if(all.cbegin(), all.cend(),
                               [](const Defect &defect) { return defect.kind() == Defect::TruncatedMessage; }),
                 1L);
    }
    // Each row has two messages. Without this check, a reader that stopped early would pass with
    // nothing looked at.
    QCOMPARE(index, 2);
}

// A reader that opens an mbox again and again while another process appends
// to it never hands out a message that is still being written: every
// message it reads is whole, with its last line. Bounded by the appends.
void MboxReaderTest::besideAnAppendingWriter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    // The mbox exists before the fork, so the first scan can open it even if the writer has not
    // started yet.
    QVERIFY(writeFile(path, QByteArray()));
    const int appends = 2000;
    // Some messages take several writes (the writer writes 64 KiB at a time).
    const auto bodySize = [](int n) { return n % 97 == 0 ? 150000 : 200 + (n * 7919) % 9000; };
    // The content follows from the number alone, so the reading process can rebuild each message
    // without hearing from the writer. Message 1 has 7919 + 200 = 8119 times the letter b. The
    // last line with the number shows that the end has arrived.
    const auto messageOf = [&bodySize](int n) {
        return "Subject: " + QByteArray::number(n) + "\n\n" + QByteArray(bodySize(n), char('a' + n % 26)) + "\nend "
            + QByteArray::number(n) + "\n";
    };
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        MboxWriter writer;
        bool ok = writer.open(path);
        for (int n = 0; ok && n < appends; ++n) {
            ok = writer.append(messageOf(n));
        }
        ::_exit(ok ? 0 : 1);
    }
    // A failed check returns at once: the writer is not left running.
    bool reaped = false;
    // Without the guard a failed check would leave a child behind that goes on writing into a
    // folder being removed. The flag keeps it from signalling a process ID that has been waited
    // for already and may belong to another process by now.
    const auto stopWriter = qScopeGuard([&] {
        if (!reaped) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    });
    int status = 0;
    int scans = 0;
    qint64 lastCount = 0;
    for (bool writing = true; writing; ++scans) {
        // The state of the writer is asked for before the scan, not after it. Once it is found to
        // have ended, one more full scan follows, and that one sees every message. The other order
        // could leave out the last appends.
        writing = ::waitpid(child, &status, WNOHANG) == 0;
        reaped = !writing;
        // A new reader for each scan, so that each one meets the file at a different stage of an
        // append.
        MailboxReader reader;
        QVERIFY(reader.open(path));
        MailboxMessage message;
        qint64 count = 0;
        while (reader.readNext(message)) {
            QVERIFY2(!message.hasError(), qPrintable(message.errorString()));
            // A last message still being written would show up here as cut short, even where its
            // content looked plausible.
            QVERIFY(message.defects().isEmpty());
            // There is one writer and it appends in order, so the position in the mbox is also the
            // message's number.
            const QByteArray expected = messageOf(int(count));
            QVERIFY2(message.content() == expected,
                     qPrintable(QStringLiteral("scan %1, message %2: %3 of %4 bytes")
                                    .arg(scans).arg(count).arg(message.size()).arg(expected.size())));
            ++count;
        }
        // Later scans may find more messages but not fewer, since finished ones are not taken
        // back.
        QVERIFY(count >= lastCount);
        lastCount = count;
    }
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The number from the last scan, which began after the writer had ended.
    QCOMPARE(lastCount, qint64(appends));
}

QTEST_GUILESS_MAIN(MboxReaderTest)

#include "tst_mboxreader.moc"
