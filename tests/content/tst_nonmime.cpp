// Tests of the in-body file finders: uuencoded blocks and yEnc blocks in
// plain-text bodies, and the rebuilt content nodes.
#include "content/nonmimeparser_p.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace Ostrel;
using namespace Ostrel::Parser;

namespace {

// uuencode (POSIX uuencode): 45 bytes per line, each 6 bits + 32, with "`" for 0.
QByteArray uuencodeLines(const QByteArray &data)
{
    // Adds 32 to a six-bit value, but writes a backtick for 0, where the sum would be a space. A
    // count of 45 gives 77, which is 'M', so each full line starts with 'M'.
    auto enc = [](int v) { return char(v ? (v & 0x3f) + 32 : '`'); };
    QByteArray out;
    for (int i = 0; i < data.size(); i += 45) {
        const int n = qMin(45, data.size() - i);
        out += enc(n);
        // Three bytes become four characters, so a full line is 1 + 60 + 1 = 62 bytes with its
        // count and line feed. Bytes missing from the last group count as 0 and still give four
        // characters; the count in front tells how many are real. For 20 bytes that is 7 groups
        // and 28 characters.
        for (int j = 0; j < n; j += 3) {
            const unsigned char a = uchar(data[i + j]);
            const unsigned char b = j + 1 < n ? uchar(data[i + j + 1]) : 0;
            const unsigned char c = j + 2 < n ? uchar(data[i + j + 2]) : 0;
            out += enc(a >> 2);
            // The mask has to come before enc(), which tests the whole value for 0: a = 4, b = 0
            // gives 64, which unmasked would come out as a space and not as a backtick. For "abc"
            // the four values are 24, 22, 9 and 35, written as "86)C".
            out += enc(((a << 4) | (b >> 4)) & 0x3f);
            out += enc(((b << 2) | (c >> 6)) & 0x3f);
            out += enc(c & 0x3f);
        }
        out += '\n';
    }
    // A line with count 0 closes the data. For empty input it is the only line written.
    out += "`\n";
    return out;
}

// The wrapper adds the begin line, with a three-digit mode, and the end line. The tests for parsed
// files compare against uuencodeLines() alone, since neither of these two lines belongs to the
// file data.
QByteArray uuencodedFile(const QByteArray &name, const QByteArray &data)
{
    return "begin 644 " + name + '\n' + uuencodeLines(data) + "end\n";
}

// yEnc 1.3 data: byte + 42, with NUL, LF, CR and "=" escaped as "=" and
// byte + 106; a line break after every lineLength written bytes.
QByteArray yencData(const QByteArray &data, int lineLength, const QByteArray &lineEnd = "\n")
{
    QByteArray out;
    // Counts bytes of the input: an escaped byte adds two characters but counts once, so a line
    // can be longer than lineLength characters.
    int onLine = 0;
    for (const char byte : data) {
        // The inner cast keeps a negative char from entering the sum, the outer one wraps it
        // modulo 256. Byte 214 gives 256, so 0, and is written as "=@"; byte 19 gives 61, the "="
        // itself, and is written as "=}".
        const unsigned char c = uchar(uchar(byte) + 42);
        if (c == 0 || c == '\n' || c == '\r' || c == '=') {
            out += '=';
            out += char(uchar(c + 64));
        } else {
            out += char(c);
        }
        if (++onLine == lineLength) {
            out += lineEnd;
            onLine = 0;
        }
    }
    // Only an unfinished line still needs its line end. If the size is a multiple of lineLength
    // the loop has already written it, and a second one would leave an empty line; empty data
    // gives no line at all.
    if (onLine) {
        out += lineEnd;
    }
    return out;
}

// Builds a block for a whole file, without part= or a =ypart line. Both sizes are those of the raw
// data, not of the longer escaped form, because the parser compares them with the number of
// decoded bytes.
QByteArray yencFile(const QByteArray &name, const QByteArray &data, int lineLength = 128,
                    const QByteArray &lineEnd = "\n")
{
    const QByteArray size = QByteArray::number(data.size());
    return "=ybegin line=" + QByteArray::number(lineLength) + " size=" + size + " name=" + name + lineEnd
        + yencData(data, lineLength, lineEnd) + "=yend size=" + size + lineEnd;
}

// Lines that have the shape of full uuencoded lines, 62 bytes each. Their content is of no
// interest; the tests that use them count lines or compare the source unchanged.
QByteArray fullLines(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += 'M' + QByteArray(60, 'A') + '\n';
    }
    return out;
}

// Each line is a valid uuencoded line for the three bytes "abc": '#' is 3 + 32.
QByteArray shortLines(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += "#86)C\n";
    }
    return out;
}

// The same size and seed give the same bytes again, so a failure can be repeated and a test can
// rebuild its expected data instead of keeping it. bounded(256) excludes 256, so the range is the
// full 0 to 255.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        out[i] = char(generator.bounded(256));
    }
    return out;
}

// The head must come without a final line feed: the first "\n" added here ends its last header,
// the second makes the blank line before the body. The caller owns the message and keeps it for as
// long as it uses the Content pointers taken from it.
std::unique_ptr<Message> parsedMessage(const QByteArray &head, const QByteArray &body)
{
    std::unique_ptr<Message> message(new Message);
    message->setContent(head + "\n\n" + body);
    message->parse();
    return message;
}

// The subject has no number pair, so a uuencoded piece under this head would stay text. The
// charset is given so that a test can see it again on the text part of the rebuilt message.
const QByteArray plainHead = "From: a@example.org\nSubject: files\nContent-Type: text/plain; charset=\"utf-8\"";

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once for each row. The first slots test free functions, the
// next ones the two parsers on their own, and the node tests go through Message::parse() to check
// what is built from the parser results.
class NonMimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeFromFileName_data();
    void typeFromFileName();
    void indexOfBytesAtEveryOffset();
    void readYencNumber_data();
    void readYencNumber();

    // The parser is given the body and the subject, parse() is called, and then its public fields
    // are read. Its fileData holds the lines still uuencoded.
    void uuencodedFileBetweenTextLines();
    void uuencodedBlockShape_data();
    void uuencodedBlockShape();
    void uuencodedPieceNumbers_data();
    void uuencodedPieceNumbers();
    void uuencodedFilesKeepTheirOwnLines();
    void uuencodedBeginLineWithoutName();
    void uuencodedPieceAfterFileIsText();

    // This parser takes no subject, since the piece numbers stand in the block itself, and its
    // fileData holds bytes that are already decoded.
    void yencSingleFile();
    void yencTrailerSize_data();
    void yencTrailerSize();
    void yencCrLfLikeLf();
    void yencPieces_data();
    void yencPieces();
    void yencMalformed_data();
    void yencMalformed();
    void yencHugeDeclaredSizeIsRefused();

    void nodeWithUuencodedImage();
    void nodeWithIndentedBeginStaysText();
    void nodeWithUuencodedPiece_data();
    void nodeWithUuencodedPiece();
    void nodeWithUuencodedTextFile();
    void nodeWithYencFile();
    void nodeWithWholeYencPiece();
    void nodeWithYencPiece();
    void nodeWithHugeYencSizeStaysText();
    void largeBinaryFilesRoundTrip_data();
    void largeBinaryFilesRoundTrip();
    void severalFilesEachKeepTheirBytes_data();
    void severalFilesEachKeepTheirBytes();
};

// An unknown, empty or missing extension gives application/octet-stream, so the lookup has no
// failure result that a caller must handle.
void NonMimeTest::typeFromFileName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("upper-case TXT is text/plain") << QByteArray("report.TXT") << QByteArray("text/plain");
    QTest::newRow("only the last extension counts") << QByteArray("archive.tar.gz") << QByteArray("application/octet-stream");
    QTest::newRow("mixed-case Jpeg") << QByteArray("photo.Jpeg") << QByteArray("image/jpeg");
    QTest::newRow("no dot") << QByteArray("README") << QByteArray("application/octet-stream");
    QTest::newRow("empty name") << QByteArray() << QByteArray("application/octet-stream");
    QTest::newRow("trailing dot") << QByteArray("file.") << QByteArray("application/octet-stream");
    QTest::newRow("tif") << QByteArray("scan.tif") << QByteArray("image/tiff");
    QTest::newRow("xpm") << QByteArray("icon.xpm") << QByteArray("image/x-xpixmap");
    QTest::newRow("xbm") << QByteArray("icon.xbm") << QByteArray("image/x-xbitmap");
    QTest::newRow("bmp") << QByteArray("a.bmp") << QByteArray("image/bmp");
    QTest::newRow("gif") << QByteArray("a.gif") << QByteArray("image/gif");
    QTest::newRow("png") << QByteArray("a.png") << QByteArray("image/png");
    QTest::newRow("C source") << QByteArray("main.c") << QByteArray("text/plain");
    QTest::newRow("C++ header") << QByteArray("main.h") << QByteArray("text/plain");
    QTest::newRow("cpp") << QByteArray("main.cpp") << QByteArray("text/plain");
    QTest::newRow("cc") << QByteArray("main.cc") << QByteArray("text/plain");
    QTest::newRow("asc") << QByteArray("key.asc") << QByteArray("text/plain");
    QTest::newRow("htm") << QByteArray("page.htm") << QByteArray("text/html");
    QTest::newRow("HTML") << QByteArray("page.HTML") << QByteArray("text/html");
    QTest::newRow("unknown extension") << QByteArray("song.mp3") << QByteArray("application/octet-stream");
}

void NonMimeTest::typeFromFileName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, type);
    // The qualifier is needed: inside the class the plain name means this test slot, which hides
    // the function under test. The same holds for readYencNumber() below.
    QCOMPARE(Parser::typeFromFileName(name), type);
}

// The search steps sixteen positions at a time, comparing the first and
// the last byte of the needle: each needle at every offset of inputs over
// three steps long, beside partial matches of either end, is found first
// where it stands, from every start, and not past the end.
void NonMimeTest::indexOfBytesAtEveryOffset()
{
    // The needles are 2 to 8 bytes long. In "ab" the first and the last byte are neighbours and
    // nothing lies between them to compare.
    const QByteArray needles[] = {"\nend", "begin ", "=ybegin ", "ab"};
    for (const QByteArray &needle : needles) {
        // look-alikes: the first byte, the last byte, and all but the last
        QByteArray text;
        // For "ab" the repeated filler is "axbay". Stopping at 56 bytes or more keeps the text
        // longer than three steps of sixteen.
        while (text.size() < 56) {
            text += needle.left(1) + "x" + needle.right(1) + needle.left(needle.size() - 1) + "y";
        }
        // The filler must not hold the needle itself, or a match could come from somewhere other
        // than the inserted copy.
        QCOMPARE(text.indexOf(needle), -1);
        for (int at = 0; at <= text.size(); ++at) {
            const QByteArray data = text.left(at) + needle + text.mid(at);
            // The last start lies one byte behind the place of insertion, so a search that begins
            // inside the needle is covered too. The expected value comes from
            // QByteArray::indexOf(), which also gives the right answer for that start.
            for (int from = 0; from <= at + 1; ++from) {
                const int expected = data.indexOf(needle, from);
                QCOMPARE(Parser::indexOfBytes(data.constData(), data.size(), from, needle.constData(), needle.size()),
                         expected);
            }
            // a needle cut by the end of the range is not found
            QCOMPARE(Parser::indexOfBytes(data.constData(), at + needle.size() - 1, 0, needle.constData(),
                                          needle.size()),
                     -1);
        }
    }
}

void NonMimeTest::readYencNumber_data()
{
    // In rows with found = false the value column is only a filler, as the test does not look at
    // it.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("value");
    QTest::newRow("value ends at a space") << QByteArray("=ybegin line=128 size=1000 name=a") << QByteArray("size") << true << qint64(1000);
    QTest::newRow("value ends at the end of the text") << QByteArray("=yend size=77") << QByteArray("size") << true << qint64(77);
    QTest::newRow("value ends at a carriage return") << QByteArray("=yend size=5\r\n") << QByteArray("size") << true << qint64(5);
    QTest::newRow("value ends at a tab") << QByteArray("=yend size=6\tpart=1") << QByteArray("size") << true << qint64(6);
    QTest::newRow("key missing") << QByteArray("=yend part=1") << QByteArray("size") << false << qint64(0);
    QTest::newRow("key without =") << QByteArray("=yend size 12") << QByteArray("size") << false << qint64(0);
    QTest::newRow("empty value") << QByteArray("=yend size= part=1") << QByteArray("size") << false << qint64(0);
    QTest::newRow("value not starting with a digit") << QByteArray("=yend size=x12") << QByteArray("size") << false << qint64(0);
    // A value that starts with a digit but is no number counts as found and reads as 0, unlike
    // "x12" above, which is not found. A caller that needs a real number must therefore also look
    // at the value.
    QTest::newRow("unreadable value gives 0") << QByteArray("=yend size=12ab") << QByteArray("size") << true << qint64(0);
    QTest::newRow("value after the last = before its end") << QByteArray("size=a=42") << QByteArray("size") << true << qint64(42);
    QTest::newRow("64-bit value") << QByteArray("size=1000000000000") << QByteArray("size") << true << qint64(1000000000000LL);
}

void NonMimeTest::readYencNumber()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(qint64, value);
    // No row expects -1, so a call that reports success without setting the result is noticed,
    // even where 0 is expected.
    qint64 result = -1;
    QCOMPARE(Parser::readYencNumber(line, key, result), found);
    if (found) {
        QCOMPARE(result, value);
    }
}

void NonMimeTest::uuencodedFileBetweenTextLines()
{
    // Ten full lines and one of 20 bytes, so both kinds of line are in the block.
    const QByteArray data = randomBytes(10 * 45 + 20, 1);
    const QByteArray lines = uuencodeLines(data);
    const QByteArray source = "Hello,\n" + uuencodedFile("a.jpg", data) + "Bye.\n";
    UUEncoded parser(source, QByteArray());
    QVERIFY(parser.parse());
    QCOMPARE(parser.text, QByteArray("Hello,\nBye.\n"));
    QCOMPARE(parser.fileNames, QList<QByteArray>{"a.jpg"});
    QCOMPARE(parser.fileTypes, QList<QByteArray>{"image/jpeg"});
    // The data includes the closing "`" line but neither the begin nor the end line.
    QCOMPARE(parser.fileData, QList<QByteArray>{lines});
    // -1 means that the block is no numbered piece.
    QCOMPARE(parser.partNumber, -1);
    QCOMPARE(parser.partCount, -1);
}

void NonMimeTest::uuencodedBlockShape_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("found");
    const QByteArray tenFull = "begin 644 a.jpg\n" + fullLines(10) + shortLines(1) + "`\nend\n";
    QTest::newRow("ten full lines with a begin line") << "Hi\n" + tenFull + "Bye\n" << true;
    // The space in front means that "begin" no longer starts its line, so the lines can only pass
    // as a piece without a begin line. Ten full lines are too few for that.
    QTest::newRow("indented begin line needs fifteen full lines") << "Hi\n " + tenFull + "Bye\n" << false;
    // There is no "`" line here, so the short lines are exactly ten, the highest number accepted.
    QTest::newRow("ten short lines are allowed")
        << QByteArray("begin 644 a.bin\n" + fullLines(3) + shortLines(10) + "end\n") << true;
    QTest::newRow("eleven short lines are rejected")
        << QByteArray("begin 644 a.bin\n" + fullLines(3) + shortLines(11) + "end\n") << false;
    QTest::newRow("no full line is rejected")
        << QByteArray("begin 644 a.bin\n" + shortLines(2) + "end\n") << false;
    // The first line of a block is not behind a line feed inside the block,
    // so fifteen "M" lines show fourteen full lines.
    QTest::newRow("piece with fourteen full lines is rejected") << fullLines(15) << false;
    QTest::newRow("piece with fifteen full lines is accepted") << fullLines(16) << true;
    // The block has only three full lines, so it cannot be accepted as a piece without a begin
    // line either. The result depends on the mode alone.
    QTest::newRow("begin with two digits is no begin line")
        << QByteArray("begin 64 a.bin\n" + fullLines(3) + "end\n") << false;
    QTest::newRow("begin line without line feed") << QByteArray("text\nbegin 644 a.bin") << false;
    // The explicit length 3 keeps the NUL byte and the line feed; without it the array would end
    // after "x".
    QTest::newRow("begin pattern behind a NUL byte is not seen")
        << QByteArray(QByteArray("x\0\n", 3) + "begin 644 a.bin\n" + fullLines(3) + "end\n") << false;
}

void NonMimeTest::uuencodedBlockShape()
{
    QFETCH(QByteArray, source);
    QFETCH(bool, found);
    UUEncoded parser(source, QByteArray());
    QCOMPARE(parser.parse(), found);
    // A refused body must come back whole in text, because the node tests rely on the message body
    // staying unchanged then.
    if (!found) {
        QCOMPARE(parser.text, source);
        QVERIFY(parser.fileData.isEmpty());
    }
}

void NonMimeTest::uuencodedPieceNumbers_data()
{
    QTest::addColumn<QByteArray>("subject");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("count");
    QTest::newRow("piece number in parentheses") << QByteArray("holiday.jpg (2/5)") << true << 2 << 5;
    QTest::newRow("first number pair counts") << QByteArray("Re: [10/12] part 3/4") << true << 10 << 12;
    QTest::newRow("subject without piece number") << QByteArray("holiday pictures") << false << -1 << -1;
    // An empty subject is treated differently from one without numbers: the piece is accepted, but
    // as an unnamed file with no piece numbers.
    QTest::newRow("no subject") << QByteArray() << true << -1 << -1;
}

void NonMimeTest::uuencodedPieceNumbers()
{
    QFETCH(QByteArray, subject);
    QFETCH(bool, found);
    QFETCH(int, number);
    QFETCH(int, count);
    // Twenty full lines without begin or end line show nineteen by the counting described above,
    // well over the fifteen needed. Only the subject decides between the rows.
    const QByteArray source = fullLines(20);
    UUEncoded parser(source, subject);
    QCOMPARE(parser.parse(), found);
    QCOMPARE(parser.partNumber, number);
    QCOMPARE(parser.partCount, count);
    if (found) {
        // Without a begin line there is no name, and the type is the one that typeFromFileName()
        // gives for an empty name.
        QCOMPARE(parser.fileNames, QList<QByteArray>{QByteArray()});
        QCOMPARE(parser.fileTypes, QList<QByteArray>{"application/octet-stream"});
        QCOMPARE(parser.fileData, QList<QByteArray>{source});
    } else {
        QCOMPARE(parser.text, source);
    }
}

void NonMimeTest::uuencodedFilesKeepTheirOwnLines()
{
    const QByteArray first = randomBytes(500, 2);
    const QByteArray second = randomBytes(700, 3);
    const QByteArray source = "one\n" + uuencodedFile("first.bin", first) + "two\n"
        + uuencodedFile("second.gif", second) + "three\n";
    UUEncoded parser(source, QByteArray());
    QVERIFY(parser.parse());
    QCOMPARE(parser.text, QByteArray("one\ntwo\nthree\n"));
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces. Lists of one element do without them.
    QCOMPARE(parser.fileNames, (QList<QByteArray>{"first.bin", "second.gif"}));
    QCOMPARE(parser.fileTypes, (QList<QByteArray>{"application/octet-stream", "image/gif"}));
    // The two files differ in length and content, so an offset carried over wrongly from the first
    // block would show in the second.
    QCOMPARE(parser.fileData, (QList<QByteArray>{uuencodeLines(first), uuencodeLines(second)}));
}

void NonMimeTest::uuencodedBeginLineWithoutName()
{
    // "begin 644" with nothing after the mode: the name is empty, never
    // the rest of the body.
    const QByteArray source = "begin 644\n" + fullLines(3) + "end\nafter\n";
    UUEncoded parser(source, QByteArray());
    QVERIFY(parser.parse());
    QCOMPARE(parser.fileNames, QList<QByteArray>{QByteArray()});
    QCOMPARE(parser.text, QByteArray("after\n"));
}

void NonMimeTest::uuencodedPieceAfterFileIsText()
{
    // Only the first block may be a piece without begin or end line.
    const QByteArray source = uuencodedFile("a.bin", randomBytes(100, 4)) + fullLines(20);
    UUEncoded parser(source, QByteArray());
    QVERIFY(parser.parse());
    QCOMPARE(parser.fileData.size(), 1);
    QCOMPARE(parser.text, fullLines(20));
}

void NonMimeTest::yencSingleFile()
{
    QByteArray data;
    // Every byte value occurs once, so all four escapes are certain to be used: 19, 214, 224 and
    // 227 encode to "=", NUL, LF and CR. The random bytes after them only add length.
    for (int i = 0; i < 256; ++i) {
        data += char(i);
    }
    data += randomBytes(3000, 5);
    const QByteArray source = "Hello\n" + yencFile("data.bin", data) + "Bye\n";
    YENCEncoded parser(source);
    QVERIFY(parser.parse());
    QCOMPARE(parser.fileNames, QList<QByteArray>{"data.bin"});
    QCOMPARE(parser.fileTypes, QList<QByteArray>{"application/octet-stream"});
    // The data is compared in decoded form, without the header, the trailer and the line breaks.
    QCOMPARE(parser.fileData, QList<QByteArray>{data});
    QCOMPARE(parser.text, QByteArray("Hello\nBye\n"));
    QCOMPARE(parser.partNumber, -1);
    QCOMPARE(parser.partCount, -1);
}

void NonMimeTest::yencTrailerSize_data()
{
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<bool>("found");
    QTest::newRow("matching size, nothing after it") << QByteArray("=yend size=4\n") << true;
    QTest::newRow("matching size and crc") << QByteArray("=yend size=4 crc32=12345678\n") << true;
    QTest::newRow("differing size") << QByteArray("=yend size=5\n") << false;
    QTest::newRow("no size") << QByteArray("=yend crc32=12345678\n") << false;
    QTest::newRow("trailer without line feed") << QByteArray("=yend size=4") << false;
}

void NonMimeTest::yencTrailerSize()
{
    QFETCH(QByteArray, trailer);
    QFETCH(bool, found);
    // "*+,-" decode to 0 1 2 3; "=J" decodes to 'J' - 106 = 224 mod 256.
    const QByteArray source = "text\n=ybegin line=128 size=4 name=a.txt\n*+=J,\n" + trailer + "tail\n";
    YENCEncoded parser(source);
    QCOMPARE(parser.parse(), found);
    if (found) {
        // The length is given because the data starts with a NUL byte, where a plain string would
        // end.
        QCOMPARE(parser.fileData, QList<QByteArray>{QByteArray("\x00\x01\xe0\x02", 4)});
        QCOMPARE(parser.fileTypes, QList<QByteArray>{"text/plain"});
        QCOMPARE(parser.text, QByteArray("text\ntail\n"));
    } else {
        QVERIFY(parser.fileData.isEmpty());
        QCOMPARE(parser.text, source);
    }
}

void NonMimeTest::yencCrLfLikeLf()
{
    const QByteArray data = randomBytes(1000, 6);
    // 1000 bytes at 64 a line make sixteen data lines, so line ends inside the data are tested as
    // well as those of the header and trailer.
    YENCEncoded lf(yencFile("x.bin", data, 64, "\n"));
    YENCEncoded crlf(yencFile("x.bin", data, 64, "\r\n"));
    QVERIFY(lf.parse());
    QVERIFY(crlf.parse());
    QCOMPARE(crlf.fileData, lf.fileData);
    QCOMPARE(crlf.fileData, QList<QByteArray>{data});
    // The carriage return must not become part of the name, which is the last field of the header
    // line.
    QCOMPARE(crlf.fileNames, QList<QByteArray>{"x.bin"});
}

void NonMimeTest::yencPieces_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("count");
    // There is no total here, and number + 1 would give 2. As bytes 1 to 100 are all of size=100,
    // the count is 1 and the piece is a complete file.
    QTest::newRow("piece covering the whole file counts as complete")
        << QByteArray("=ybegin part=1 line=128 size=100 name=w.bin\n=ypart begin=1 end=100\n") << 100 << true << 1 << 1;
    // begin and end count from 1 and both are included: 200 - 101 + 1 = 100 bytes, which must
    // equal the size in the trailer.
    QTest::newRow("second of three pieces")
        << QByteArray("=ybegin part=2 total=3 line=128 size=300 name=w.bin\n=ypart begin=101 end=200\n") << 100 << true << 2 << 3;
    QTest::newRow("missing total gives number + 1")
        << QByteArray("=ybegin part=2 line=128 size=300 name=w.bin\n=ypart begin=101 end=200\n") << 100 << true << 2 << 3;
    // This piece is refused before its numbers are stored, so both stay -1. In the last two rows
    // the numbers are already set when the bounds are refused.
    QTest::newRow("piece without end is refused")
        << QByteArray("=ybegin part=2 line=128 size=300 name=w.bin\n=ypart begin=101\n") << 100 << false << -1 << -1;
    // The number itself still fits an int, but number + 1 does not, so the count is expected to be
    // 0 and not an overflowed value.
    QTest::newRow("piece number beyond int reads as 0")
        << QByteArray("=ybegin part=2147483647 line=128 size=300 name=w.bin\n=ypart begin=101 end=200\n") << 100 << true << 2147483647 << 0;
    // end - begin + 1 would overflow a signed 64-bit integer here, so the size of the piece cannot
    // be worked out without a check first.
    QTest::newRow("piece with 64-bit bounds is refused")
        << QByteArray("=ybegin part=2 line=128 size=300 name=w.bin\n=ypart begin=0 end=9223372036854775807\n") << 100 << false << 2 << 3;
    QTest::newRow("piece with end before begin is refused")
        << QByteArray("=ybegin part=2 total=3 line=128 size=300 name=w.bin\n=ypart begin=200 end=100\n") << 100 << false << 2 << 3;
}

void NonMimeTest::yencPieces()
{
    QFETCH(QByteArray, header);
    QFETCH(int, dataSize);
    QFETCH(bool, found);
    QFETCH(int, number);
    QFETCH(int, count);
    const QByteArray data = randomBytes(dataSize, 7);
    // The trailer says part=2 in each row, even where the header has another number. Those rows
    // are still found, so the part in the trailer is not compared with the header.
    const QByteArray source = header + yencData(data, 128) + "=yend size=" + QByteArray::number(dataSize) + " part=2\n";
    YENCEncoded parser(source);
    QCOMPARE(parser.parse(), found);
    // The numbers are checked for refused pieces too: partNumber above 0 does not mean that
    // parse() succeeded.
    QCOMPARE(parser.partNumber, number);
    QCOMPARE(parser.partCount, count);
    if (found) {
        QCOMPARE(parser.fileData, QList<QByteArray>{data});
        QCOMPARE(parser.fileNames, QList<QByteArray>{"w.bin"});
    } else {
        QCOMPARE(parser.text, source);
    }
}

void NonMimeTest::yencMalformed_data()
{
    QTest::addColumn<QByteArray>("source");
    // In these rows "+" is one encoded byte with the value 1, so the number of plus signs is the
    // decoded size.
    QTest::newRow("=ybegin inside a line") << QByteArray("x =ybegin line=128 size=1 name=a\n+\n=yend size=1\n");
    QTest::newRow("no name") << QByteArray("=ybegin line=128 size=1\n+\n=yend size=1\n");
    QTest::newRow("no line length") << QByteArray("=ybegin size=1 name=a\n+\n=yend size=1\n");
    QTest::newRow("no size") << QByteArray("=ybegin line=128 name=a\n+\n=yend size=1\n");
    QTest::newRow("more data than declared") << QByteArray("=ybegin line=128 size=1 name=a\n++\n=yend size=1\n");
    QTest::newRow("less data than declared") << QByteArray("=ybegin line=128 size=3 name=a\n++\n=yend size=3\n");
    QTest::newRow("no trailer") << QByteArray("=ybegin line=128 size=1 name=a\n+\n");
    // The escape asks for one more byte where the input ends, and the decoder must not read past
    // it.
    QTest::newRow("escape as last byte") << QByteArray("=ybegin line=128 size=1 name=a\n=");
    // The two plus signs would match size=2 if the carriage return were skipped. It counts as part
    // of a line end only when a line feed follows.
    QTest::newRow("carriage return inside a line") << QByteArray("=ybegin line=128 size=2 name=a\r\n+\r+\r\n=yend size=2\r\n");
    QTest::newRow("header without line feed") << QByteArray("=ybegin line=128 size=1 name=a");
}

void NonMimeTest::yencMalformed()
{
    QFETCH(QByteArray, source);
    YENCEncoded parser(source);
    QVERIFY(!parser.parse());
    QVERIFY(parser.fileData.isEmpty());
    QCOMPARE(parser.text, source);
}

void NonMimeTest::yencHugeDeclaredSizeIsRefused()
{
    // The declared size can never be reached by the bytes that follow, so
    // no buffer of that size is made and the block stays text.
    const QByteArray source = "before\n=ybegin line=128 size=1000000000000 name=huge.bin\n+++\n=yend size=1000000000000\nafter\n";
    YENCEncoded parser(source);
    QVERIFY(!parser.parse());
    QVERIFY(parser.fileData.isEmpty());
    QCOMPARE(parser.text, source);

    // The size of the piece, 2000000000, still fits an int, so a check of the integer range alone
    // would not refuse it. It has to be compared with the bytes that are left.
    const QByteArray piece = "=ybegin part=1 total=2 line=128 size=3000000000 name=huge.bin\n"
                             "=ypart begin=1 end=2000000000\n+++\n=yend size=2000000000\n";
    YENCEncoded pieceParser(piece);
    QVERIFY(!pieceParser.parse());
    QCOMPARE(pieceParser.text, piece);
}

void NonMimeTest::nodeWithUuencodedImage()
{
    const QByteArray data = randomBytes(10 * 45 + 20, 8);
    const auto message = parsedMessage(plainHead, "Hello,\n" + uuencodedFile("a.jpg", data) + "Bye.\n");
    QCOMPARE(message->contentType()->mimeType(), QByteArray("multipart/mixed"));
    QVERIFY(!message->contentType()->boundary().isEmpty());
    // The former body moves into the parts, and the node itself keeps none.
    QVERIFY(message->body().isEmpty());
    const QVector<Content *> parts = message->contents();
    QCOMPARE(parts.size(), 2);

    Content *text = parts.at(0);
    QCOMPARE(text->contentType()->mimeType(), QByteArray("text/plain"));
    // The charset is taken over from the original message. It is lowered before comparing, so the
    // test does not depend on its case.
    QCOMPARE(text->contentType()->charset().toLower(), QByteArray("utf-8"));
    QCOMPARE(text->contentTransferEncoding()->encoding(), Headers::Encoding7Bit);
    QCOMPARE(text->body(), QByteArray("Hello,\nBye.\n"));

    Content *image = parts.at(1);
    QCOMPARE(image->contentType()->mimeType(), QByteArray("image/jpeg"));
    QCOMPARE(image->contentType()->name(), QStringLiteral("a.jpg"));
    QCOMPARE(image->contentDisposition()->disposition(), Headers::DispositionAttachment);
    QCOMPARE(image->contentDisposition()->filename(), QStringLiteral("a.jpg"));
    QCOMPARE(image->contentTransferEncoding()->encoding(), Headers::EncodingBase64);
    // Equal to the raw bytes, so the uuencoded lines were decoded before the part was given its
    // base64 encoding.
    QCOMPARE(image->decodedContent(), data);
}

void NonMimeTest::nodeWithIndentedBeginStaysText()
{
    // 470 bytes make only ten full lines, too few for a block whose begin line is indented.
    const QByteArray body = "Hello,\n " + uuencodedFile("a.jpg", randomBytes(470, 9)) + "Bye.\n";
    const auto message = parsedMessage(plainHead, body);
    QCOMPARE(message->contentType()->mimeType(), QByteArray("text/plain"));
    QVERIFY(message->contents().isEmpty());
    QCOMPARE(message->body(), body);
}

void NonMimeTest::nodeWithUuencodedPiece_data()
{
    QTest::addColumn<QByteArray>("head");
    // None of these heads has a Content-Type, so the type checked below comes from the body and
    // the subject alone.
    QTest::addColumn<QByteArray>("mimeType");
    QTest::newRow("piece number in the subject makes a partial message")
        << QByteArray("From: a@example.org\nSubject: holiday.jpg (2/5)") << QByteArray("message/partial");
    QTest::newRow("subject without piece number leaves the text")
        << QByteArray("From: a@example.org\nSubject: holiday pictures") << QByteArray("text/plain");
    QTest::newRow("no subject makes an unnamed file")
        << QByteArray("From: a@example.org") << QByteArray("multipart/mixed");
}

void NonMimeTest::nodeWithUuencodedPiece()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, mimeType);
    // 900 bytes fill exactly twenty lines of 62 characters. Cutting at 1240 drops the closing "`"
    // line and leaves a piece from the middle of a file.
    const QByteArray body = uuencodeLines(randomBytes(20 * 45, 10)).left(20 * 62);
    const auto message = parsedMessage(head, body);
    QCOMPARE(message->contentType()->mimeType(), mimeType);
    if (mimeType == "message/partial") {
        QCOMPARE(message->contentType()->partialNumber(), 2);
        QCOMPARE(message->contentType()->partialCount(), 5);
        QCOMPARE(message->contentTransferEncoding()->encoding(), Headers::Encoding7Bit);
        // A partial message keeps its lines as they came, still uuencoded, since one piece is not
        // a whole file.
        QCOMPARE(message->body(), body);
        QVERIFY(message->contents().isEmpty());
    } else if (mimeType == "text/plain") {
        QCOMPARE(message->body(), body);
        QVERIFY(message->contents().isEmpty());
    } else {
        const QVector<Content *> parts = message->contents();
        // The text part is there even though the whole body belonged to the file.
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(1)->contentType()->mimeType(), QByteArray("application/octet-stream"));
        QCOMPARE(parts.at(1)->contentType()->name(), QString());
        QCOMPARE(parts.at(1)->decodedContent(), randomBytes(20 * 45, 10));
    }
}

void NonMimeTest::nodeWithUuencodedTextFile()
{
    // A block needs full lines after its first line: more than 90 bytes.
    QByteArray notes;
    // Each line has 47 bytes, so the notes come to 8 * 47 + 9 = 385 bytes: eight full uuencoded
    // lines and one of 25.
    for (int i = 0; i < 8; ++i) {
        notes += "line " + QByteArray::number(i) + " of the notes, long enough to fill lines\n";
    }
    // The missing line feed at the end is what the last check of this test depends on.
    notes += "last line";
    const auto message = parsedMessage(plainHead, "See the notes:\n" + uuencodedFile("notes.txt", notes));
    const QVector<Content *> parts = message->contents();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0)->body(), QByteArray("See the notes:\n"));
    QCOMPARE(parts.at(1)->contentType()->mimeType(), QByteArray("text/plain"));
    QCOMPARE(parts.at(1)->contentTransferEncoding()->encoding(), Headers::EncodingBase64);
    // The file's bytes exactly: no line break is added after its last line.
    QCOMPARE(parts.at(1)->decodedContent(), notes);
}

void NonMimeTest::nodeWithYencFile()
{
    const QByteArray data = randomBytes(5000, 11);
    const auto message = parsedMessage(plainHead, "Hi\n" + yencFile("pic.png", data) + "Bye\n");
    QCOMPARE(message->contentType()->mimeType(), QByteArray("multipart/mixed"));
    const QVector<Content *> parts = message->contents();
    QCOMPARE(parts.size(), 2);
    // The lines before and after the block are joined, and nothing of the block is left between
    // them.
    QCOMPARE(parts.at(0)->body(), QByteArray("Hi\nBye\n"));
    Content *file = parts.at(1);
    QCOMPARE(file->contentType()->mimeType(), QByteArray("image/png"));
    QCOMPARE(file->contentDisposition()->filename(), QStringLiteral("pic.png"));
    QCOMPARE(file->contentTransferEncoding()->encoding(), Headers::EncodingBase64);
    QCOMPARE(file->decodedContent(), data);
}

void NonMimeTest::nodeWithWholeYencPiece()
{
    const QByteArray data = randomBytes(100, 12);
    // The header says part=1, but the range covers the whole size, so the node gets an attached
    // file and does not become message/partial.
    const QByteArray body = "=ybegin part=1 line=128 size=100 name=w.bin\n=ypart begin=1 end=100\n"
        + yencData(data, 128) + "=yend size=100 part=1\n";
    const auto message = parsedMessage(plainHead, body);
    QCOMPARE(message->contentType()->mimeType(), QByteArray("multipart/mixed"));
    QCOMPARE(message->contents().size(), 2);
    QCOMPARE(message->contents().at(1)->decodedContent(), data);
}

void NonMimeTest::nodeWithYencPiece()
{
    const QByteArray data = randomBytes(100, 13);
    const QByteArray body = "=ybegin part=2 total=3 line=128 size=300 name=w.bin\n=ypart begin=101 end=200\n"
        + yencData(data, 128) + "=yend size=100 part=2\n";
    const auto message = parsedMessage(plainHead, body);
    QCOMPARE(message->contentType()->mimeType(), QByteArray("message/partial"));
    QCOMPARE(message->contentType()->partialNumber(), 2);
    QCOMPARE(message->contentType()->partialCount(), 3);
    QVERIFY(message->contents().isEmpty());
    // yEnc lines hold bytes above 127, so this piece is base64 encoded, while a uuencoded piece
    // stays 7bit.
    QCOMPARE(message->contentTransferEncoding()->encoding(), Headers::EncodingBase64);
    // Decoding gives back the whole block with its header, =ypart and =yend lines, not the 100
    // data bytes.
    QCOMPARE(message->decodedContent(), body);
}

void NonMimeTest::nodeWithHugeYencSizeStaysText()
{
    const QByteArray body = "Hi\n=ybegin line=128 size=1000000000000 name=huge.bin\n+++\n=yend size=1000000000000\n";
    const auto message = parsedMessage(plainHead, body);
    QCOMPARE(message->contentType()->mimeType(), QByteArray("text/plain"));
    QVERIFY(message->contents().isEmpty());
    QCOMPARE(message->body(), body);
}

void NonMimeTest::largeBinaryFilesRoundTrip_data()
{
    QTest::addColumn<bool>("yenc");
    QTest::newRow("uuencoded file of 300 kB") << false;
    QTest::newRow("yEnc file of 300 kB") << true;
}

void NonMimeTest::largeBinaryFilesRoundTrip()
{
    QFETCH(bool, yenc);
    // 307200 bytes are 6826 full uuencoded lines and one of 30 bytes, or exactly 2400 yEnc lines
    // of 128, where the last line is full.
    const QByteArray data = randomBytes(300 * 1024, yenc ? 14 : 15);
    const QByteArray file = yenc ? yencFile("big.bin", data) : uuencodedFile("big.bin", data);
    const auto message = parsedMessage(plainHead, "Here it is:\n\n" + file + "\nRegards\n");
    const QVector<Content *> parts = message->contents();
    QCOMPARE(parts.size(), 2);
    // Of the three line feeds in a row, two come from before the file and one from after it; the
    // empty lines around a block are kept.
    QCOMPARE(parts.at(0)->body(), QByteArray("Here it is:\n\n\nRegards\n"));
    QCOMPARE(parts.at(1)->decodedContent(), data);

    // The rebuilt message survives writing and reading back.
    message->assemble();
    // A fresh message sees only the written bytes, so a part or an encoding that was set in memory
    // but not written out would be lost here.
    Message reread;
    reread.setContent(message->encodedContent());
    reread.parse();
    QCOMPARE(reread.contents().size(), 2);
    QCOMPARE(reread.contents().at(1)->decodedContent(), data);
}

void NonMimeTest::severalFilesEachKeepTheirBytes_data()
{
    QTest::addColumn<bool>("yenc");
    QTest::newRow("three uuencoded files") << false;
    QTest::newRow("three yEnc files") << true;
}

void NonMimeTest::severalFilesEachKeepTheirBytes()
{
    QFETCH(bool, yenc);
    // The sizes all differ, so a swapped or shifted file cannot pass, and each last uuencoded line
    // has another length: 10, 5 and 42 bytes.
    const QList<QByteArray> files{randomBytes(1000, 16), randomBytes(2345, 17), randomBytes(177, 18)};
    QByteArray body = "intro\n";
    for (int i = 0; i < files.size(); ++i) {
        const QByteArray name = "file" + QByteArray::number(i) + ".bin";
        body += yenc ? yencFile(name, files.at(i)) : uuencodedFile(name, files.at(i));
        body += "between\n";
    }
    const auto message = parsedMessage(plainHead, body);
    const QVector<Content *> parts = message->contents();
    QCOMPARE(parts.size(), 4);
    // The text from all four places around the files is gathered in one part at the front, in its
    // original order.
    QCOMPARE(parts.at(0)->body(), QByteArray("intro\nbetween\nbetween\nbetween\n"));
    for (int i = 0; i < files.size(); ++i) {
        // Part 0 is the text, so file i is part i + 1.
        QCOMPARE(parts.at(i + 1)->contentType()->name(), QStringLiteral("file%1.bin").arg(i));
        QCOMPARE(parts.at(i + 1)->decodedContent(), files.at(i));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it is needed
// because a class with Q_OBJECT is defined in this source file, and its generated code must be
// compiled together with it.
QTEST_GUILESS_MAIN(NonMimeTest)
#include "tst_nonmime.moc"
