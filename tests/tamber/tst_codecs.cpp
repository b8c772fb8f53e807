// Tests of the transfer-encoding codecs: base64, quoted-printable,
// uuencode, RFC 2047 B and Q, RFC 2231 percent-encoding.
#include "tamber/tamber.h"

#include <QRandomGenerator>
#include <QScopedPointer>
#include <QTest>

#include <cstring>

using namespace Tamber;

namespace {

// Runs each codec over fixed examples, seeded random data and broken input, both in one call and
// in small pieces. Most tests take rows from the function of the same name ending in _data. The
// one-call result serves as the reference, and streamDecode and streamEncode must reproduce it
// through runStreaming, which feeds chunks to an Encoder or Decoder and collects its output from a
// small window. A coder is used in a strict order: its step function until the input is consumed,
// then finish until it reports that nothing is left. guardByte fills the space behind output
// buffers, so a write past the end shows as a changed byte.
const char guardByte = char(0xA5);
// Number of guard bytes behind the output area, both in runStreaming and in
// decoderStopsAtFullOutput.
const int guardLength = 16;

// Drives a decoder or encoder over the input in chunks of inChunk bytes
// into an output window of outChunk bytes, followed by guard bytes that
// must never be touched. Fails when a call makes no progress.
template <typename Step, typename Finish>
bool runStreaming(Step step, Finish finish, const QByteArray &in, int inChunk, int outChunk, QByteArray &result)
{
    result.clear();
    QByteArray window(outChunk + guardLength, guardByte);
    // Looks only at the bytes from outChunk on; those before it are the legitimate window and
    // change with every call.
    const auto guardsIntact = [&] {
        for (int i = outChunk; i < window.size(); ++i) {
            if (window.at(i) != guardByte) {
                return false;
            }
        }
        return true;
    };
    const char *scursor = in.constData();
    const char *const send = scursor + in.size();
    // A do loop, so empty input still makes one step call with an empty chunk before finish.
    do {
        // The last chunk is cut to what is left: 10 bytes in chunks of 7 give 7 and then 3.
        const char *const chunkEnd = scursor + qMin<qint64>(inChunk, send - scursor);
        for (;;) {
            // Each call gets the whole window again, because the previous output has already been
            // appended to result.
            char *dcursor = window.data();
            const char *const before = scursor;
            const bool done = step(scursor, chunkEnd, dcursor, window.constData() + outChunk);
            // The limit passed to step excludes the guard bytes. The cursor is checked as well,
            // since it could be moved past the limit without anything being written there.
            if (!guardsIntact() || dcursor > window.data() + outChunk) {
                return false;
            }
            result.append(window.constData(), int(dcursor - window.data()));
            // Both conditions are needed: a step may have read the whole chunk and still hold
            // output that did not fit, in which case it is called again with an empty window.
            if (done && scursor == chunkEnd) {
                break;
            }
            // With neither cursor moved, the next call would get the same arguments, and the loop
            // could run forever.
            if (scursor == before && dcursor == window.data()) {
                return false; // no progress
            }
        }
    } while (scursor != send);
    // The coder may still hold an incomplete group, a pending escape or white space. finish gets a
    // fresh window each time until all of it is out.
    for (;;) {
        char *dcursor = window.data();
        const bool done = finish(dcursor, window.constData() + outChunk);
        if (!guardsIntact()) {
            return false;
        }
        // Appended before the test of done, because the last successful call can write bytes too.
        result.append(window.constData(), int(dcursor - window.data()));
        if (done) {
            return true;
        }
        // Comes after the test of done: writing nothing is fine when finish is through, but a
        // request for more room with an empty window is a failure.
        if (dcursor == window.data()) {
            return false;
        }
    }
}

// Makes a new decoder for each run, so no state passes from one run to the next. The caller owns
// what makeDecoder returns, hence the scoped pointer; the codec itself is not deleted.
bool streamDecode(const Codec *codec, const QByteArray &in, int inChunk, int outChunk, QByteArray &result)
{
    QScopedPointer<Decoder> decoder(codec->makeDecoder());
    return runStreaming(
        [&](const char *&s, const char *e, char *&d, const char *de) { return decoder->decode(s, e, d, de); },
        [&](char *&d, const char *de) { return decoder->finish(d, de); }, in, inChunk, outChunk, result);
}

// Uses makeEncoder without a newline argument, which matches the plain encode(data) call whose
// result it is compared with.
bool streamEncode(const Codec *codec, const QByteArray &in, int inChunk, int outChunk, QByteArray &result)
{
    QScopedPointer<Encoder> encoder(codec->makeEncoder());
    return runStreaming(
        [&](const char *&s, const char *e, char *&d, const char *de) { return encoder->encode(s, e, d, de); },
        [&](char *&d, const char *de) { return encoder->finish(d, de); }, in, inChunk, outChunk, result);
}

// The same size and seed give the same bytes on every run, so a failing row can be repeated.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char(generator.bounded(256));
    }
    return bytes;
}

// Binary data with many line breaks, spaces and "=" (the bytes that
// quoted-printable treats specially), so round trips cover them too.
QByteArray randomText(int size, quint32 seed)
{
    static const char alphabet[] = "ab =\t\n\r.From \x80\xff\x00";
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // The bound is the full sizeof, terminator included. Together with the written \x00 that
        // makes NUL two of the 17 entries, so it is drawn about as often as a space, which is also
        // listed twice.
        bytes[i] = alphabet[generator.bounded(int(sizeof(alphabet)))];
    }
    return bytes;
}

// Bytes that start, end or break the constructs of every decoder, so that
// random input hits malformed sequences of each at chunk boundaries.
QByteArray randomGarbage(int size, quint32 seed)
{
    // Characters listed twice, such as "=", "%", "_" and the line feed, come up twice as often,
    // which makes adjacent and broken escapes frequent.
    static const char alphabet[] = "==%%__ \t\r\n\n`M#0VAZaz09+/?\x80\xfe";
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // One less than sizeof leaves the terminator out, so this data contains no NUL, unlike
        // that of randomText.
        bytes[i] = alphabet[generator.bounded(int(sizeof(alphabet) - 1))];
    }
    return bytes;
}

// Measures lines without their line break: a CR before the LF is not counted, so LF and CRLF text
// give the same length. Empty text gives 0.
int longestLine(const QByteArray &text)
{
    int longest = 0;
    for (const QByteArray &line : text.split('\n')) {
        longest = qMax(longest, line.endsWith('\r') ? line.size() - 1 : line.size());
    }
    return longest;
}

} // namespace

// Has no data members, so no test depends on another one having run, and each can be started
// alone.
class CodecsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codecLookup_data();
    void codecLookup();
    void unknownCodecs();

    void base64Rfc4648Vectors_data();
    void base64Rfc4648Vectors();
    void base64LineBreaks_data();
    void base64LineBreaks();
    void base64LenientDecoding_data();
    void base64LenientDecoding();

    void quotedPrintableEncode_data();
    void quotedPrintableEncode();
    void quotedPrintableEncodeCRLF_data();
    void quotedPrintableEncodeCRLF();
    void quotedPrintableDecode_data();
    void quotedPrintableDecode();
    void quotedPrintableLineLength_data();
    void quotedPrintableLineLength();

    void uuencode_data();
    void uuencode();
    void uudecode_data();
    void uudecode();

    void escapeEncodings_data();
    void escapeEncodings();
    void escapeDecodings_data();
    void escapeDecodings();

    void roundTrip_data();
    void roundTrip();
    void streamingRoundTrip_data();
    void streamingRoundTrip();
    void decoderStopsAtFullOutput();
    void malformedInput_data();
    void malformedInput();
};

// "asked" is the name as a mail might spell it, "name" the lower-case form that the codec reports
// for itself.
void CodecsTest::codecLookup_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("base64 in lower case") << QByteArray("base64") << QByteArray("base64");
    QTest::newRow("base64 in mixed case") << QByteArray("Base64") << QByteArray("base64");
    QTest::newRow("quoted-printable in upper case") << QByteArray("QUOTED-PRINTABLE") << QByteArray("quoted-printable");
    QTest::newRow("x-uuencode") << QByteArray("x-uuencode") << QByteArray("x-uuencode");
    QTest::newRow("RFC 2047 B as written in a word") << QByteArray("B") << QByteArray("b");
    QTest::newRow("RFC 2047 q in lower case") << QByteArray("q") << QByteArray("q");
    QTest::newRow("RFC 2231 percent-encoding") << QByteArray("X-Ostrel-RFC2231") << QByteArray("x-ostrel-rfc2231");
}

void CodecsTest::codecLookup()
{
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, name);
    const Codec *byArray = Codec::codecForName(asked);
    QVERIFY(byArray);
    QCOMPARE(QByteArray(byArray->name()), name);
    // Compares pointers, not names: both overloads must lead to the same object, so callers must
    // not delete it.
    QCOMPARE(Codec::codecForName(asked.constData()), byArray); // one object, owned by the layer
}

// An unknown name gives a null pointer, not a default codec, so callers have to test the result
// before using it.
void CodecsTest::unknownCodecs()
{
    QVERIFY(!Codec::codecForName("7bit"));
    QVERIFY(!Codec::codecForName(QByteArray()));
    // The cast selects the overload for C strings; the line before covers the one for QByteArray.
    QVERIFY(!Codec::codecForName(static_cast<const char *>(nullptr)));
    // Eight bytes: "base64", a NUL and "x". A comparison that stops at the NUL would take this for
    // base64.
    QVERIFY(!Codec::codecForName(QByteArray("base64\0x", 8)));
    // A mere prefix of a known name must not match.
    QVERIFY(!Codec::codecForName("base6"));
}

void CodecsTest::base64Rfc4648Vectors_data()
{
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<QByteArray>("encoded");
    // RFC 4648 section 10
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    // "f" is 01100110. The first six bits, 011001, are 25 or "Z"; the remaining 10 is filled up to
    // 100000, which is 32 or "g"; two "=" complete the group of four.
    QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
    QTest::newRow("all bits set") << QByteArray("\xff\xff\xff") << QByteArray("////");
    // Zero bytes are data like any other: 16 zero bits fill three characters "A", and one "=" pads
    // the group.
    QTest::newRow("NUL bytes") << QByteArray("\0\0", 2) << QByteArray("AAA=");
}

void CodecsTest::base64Rfc4648Vectors()
{
    QFETCH(QByteArray, decoded);
    QFETCH(QByteArray, encoded);
    QCOMPARE(base64Encode(decoded), encoded);
    // Asking for line breaks changes nothing here, because every vector fits on one line and no
    // break follows the last line.
    QCOMPARE(base64Encode(decoded, true), encoded);
    QCOMPARE(base64Decode(encoded), decoded);
    QCOMPARE(Codec::codecForName("b")->encode(decoded), encoded);
}

void CodecsTest::base64LineBreaks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("lineLengths");
    // 57 bytes are 19 groups of three, and 19 times 4 characters make 76. One byte more needs a
    // whole new group of four, hence "76,4" in the next row.
    QTest::newRow("57 bytes fill one line exactly") << 57 << QByteArray("76");
    QTest::newRow("58 bytes start a second line") << 58 << QByteArray("76,4");
    QTest::newRow("114 bytes fill two lines") << 114 << QByteArray("76,76");
    QTest::newRow("one byte") << 1 << QByteArray("4");
}

void CodecsTest::base64LineBreaks()
{
    QFETCH(int, size);
    QFETCH(QByteArray, lineLengths);
    const QByteArray data = randomBytes(size, 7);
    const QByteArray encoded = base64Encode(data, true);
    // The lengths are joined into one string, so a single comparison checks both the number of
    // lines and the length of each.
    QByteArrayList lengths;
    for (const QByteArray &line : encoded.split('\n')) {
        lengths << QByteArray::number(line.size());
    }
    QCOMPARE(lengths.join(','), lineLengths);
    // Breaks stand between lines only. Callers that need a final line break have to add it
    // themselves.
    QVERIFY(!encoded.endsWith('\n'));
    QVERIFY(!base64Encode(data).contains('\n'));
    QCOMPARE(base64Decode(encoded), data);
    // The base64 codec breaks lines without being asked, whereas base64Encode does so only with
    // its second argument. The newline style may change the breaks and nothing else.
    QCOMPARE(Codec::codecForName("base64")->encode(data, NewlineCRLF), QByteArray(encoded).replace("\n", "\r\n"));
}

void CodecsTest::base64LenientDecoding_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("LF line breaks are skipped") << QByteArray("Zm9v\nYmFy\n") << QByteArray("foobar");
    QTest::newRow("CRLF line breaks are skipped") << QByteArray("Zm9v\r\nYmFy\r\n") << QByteArray("foobar");
    QTest::newRow("white space inside a quantum") << QByteArray("Zm 9v\tYm Fy") << QByteArray("foobar");
    QTest::newRow("bytes outside the alphabet") << QByteArray("Zm9v!*\x80YmFy") << QByteArray("foobar");
    // "Yg" carries 12 bits: the first eight are the byte "b" and the other four are dropped.
    // Missing padding therefore costs no data.
    QTest::newRow("missing padding of two") << QByteArray("Zm9vYg") << QByteArray("foob");
    QTest::newRow("missing padding of one") << QByteArray("Zm9vYmE") << QByteArray("fooba");
    QTest::newRow("one of two padding characters") << QByteArray("Zg=") << QByteArray("f");
    // The first "=" ends the data for good; a second encoded text joined to the first is not
    // decoded.
    QTest::newRow("data after the padding is ignored") << QByteArray("Zm8=Zm9v") << QByteArray("fo");
    // A single character holds six bits, too few for a byte, so it is dropped without an error.
    QTest::newRow("a lone last character carries no byte") << QByteArray("Zm9vY") << QByteArray("foo");
    QTest::newRow("nothing but garbage") << QByteArray("!!!\n") << QByteArray("");
}

void CodecsTest::base64LenientDecoding()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    QCOMPARE(base64Decode(encoded), decoded);
    QByteArray streamed;
    // One byte in and one byte out per call forces the decoder to carry its partial group from
    // call to call.
    QVERIFY(streamDecode(Codec::codecForName("base64"), encoded, 1, 1, streamed));
    QCOMPARE(streamed, decoded);
}

void CodecsTest::quotedPrintableEncode_data()
{
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("printable text stays") << QByteArray("Hello, world!") << QByteArray("Hello, world!");
    QTest::newRow("equals sign is escaped") << QByteArray("a=b") << QByteArray("a=3Db");
    QTest::newRow("space before a line break") << QByteArray("trailing \nnext") << QByteArray("trailing=20\nnext");
    QTest::newRow("tab before a line break") << QByteArray("tab\t\nx") << QByteArray("tab=09\nx");
    // Only the space directly before the break is at risk of being stripped in transit; the
    // earlier one is protected by the escape after it.
    QTest::newRow("only the last of several spaces") << QByteArray("a  \n") << QByteArray("a =20\n");
    // The end of the data counts as a line end, so a space there is escaped too. An encoder learns
    // this only in finish.
    QTest::newRow("space at the end of the data") << QByteArray("end ") << QByteArray("end=20");
    QTest::newRow("space inside a line stays") << QByteArray("a b\n") << QByteArray("a b\n");
    QTest::newRow("8-bit bytes in upper-case hex") << QByteArray("caf\xc3\xa9") << QByteArray("caf=C3=A9");
    QTest::newRow("control bytes") << QByteArray("a\x01\x7f", 3) << QByteArray("a=01=7F");
    QTest::newRow("NUL byte") << QByteArray("a\0b", 3) << QByteArray("a=00b");
    QTest::newRow("line breaks are kept") << QByteArray("one\ntwo\n\nthree\n") << QByteArray("one\ntwo\n\nthree\n");
    // In LF mode a CR is an ordinary control byte, even before an LF. Escaping it lets the
    // original bytes come back on decoding.
    QTest::newRow("CR is escaped in LF mode") << QByteArray("a\r\nb\rc") << QByteArray("a=0D\nb=0Dc");
    // The 75 characters and the "=" of the soft break make 76, the longest line allowed.
    QTest::newRow("long line gets a soft break") << QByteArray(100, 'a') << (QByteArray(75, 'a') + "=\n" + QByteArray(25, 'a'));
    // After 74 characters, "=3D" would reach column 77. The whole escape moves to the next line,
    // and the first one ends early at 75 columns with its soft break.
    QTest::newRow("escape is never split by a soft break")
        << (QByteArray(74, 'a') + "=") << (QByteArray(74, 'a') + "=\n=3D");
    QTest::newRow("line of 75 needs no soft break") << (QByteArray(75, 'a') + "\n") << (QByteArray(75, 'a') + "\n");
}

void CodecsTest::quotedPrintableEncode()
{
    QFETCH(QByteArray, decoded);
    QFETCH(QByteArray, encoded);
    QCOMPARE(Tamber::quotedPrintableEncode(decoded), encoded);
    QCOMPARE(Tamber::quotedPrintableDecode(encoded), decoded);
}

// These rows are checked in the encoding direction only, since CRLF mode turns a bare LF into CRLF
// and the original cannot always be regained.
void CodecsTest::quotedPrintableEncodeCRLF_data()
{
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("LF becomes CRLF") << QByteArray("a\nb") << QByteArray("a\r\nb");
    // The CR must be held until the next byte is known: before an LF it belongs to the break,
    // otherwise it becomes "=0D", as in the row with a lone CR.
    QTest::newRow("CRLF is one line break") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("space before CRLF is escaped") << QByteArray("a \r\nb") << QByteArray("a=20\r\nb");
    QTest::newRow("lone CR is escaped") << QByteArray("a\rb") << QByteArray("a=0Db");
    // The space stays literal because "=0D" follows it on the line. Both bytes are still undecided
    // when the input ends, so finish has to settle them.
    QTest::newRow("CR at the end is escaped") << QByteArray("a \r") << QByteArray("a =0D");
    QTest::newRow("soft break uses CRLF") << QByteArray(80, 'x') << (QByteArray(75, 'x') + "=\r\n" + QByteArray(5, 'x'));
}

void CodecsTest::quotedPrintableEncodeCRLF()
{
    QFETCH(QByteArray, decoded);
    QFETCH(QByteArray, encoded);
    QCOMPARE(Tamber::quotedPrintableEncode(decoded, true), encoded);
    QByteArray streamed;
    QScopedPointer<Encoder> encoder(Codec::codecForName("quoted-printable")->makeEncoder(NewlineCRLF));
    // Sized by the codec's own upper bound, so the output cannot run out and every encode call
    // below has to return true.
    QByteArray buffer(Codec::codecForName("quoted-printable")->maxEncodedSizeFor(decoded.size(), NewlineCRLF), '\0');
    char *dcursor = buffer.data();
    // One byte per call: the held CR and white space cross call boundaries.
    for (int i = 0; i < decoded.size(); ++i) {
        const char *scursor = decoded.constData() + i;
        QVERIFY(encoder->encode(scursor, scursor + 1, dcursor, buffer.constData() + buffer.size()));
    }
    // Only here does the encoder learn that no LF follows a held CR and that held white space ends
    // the data.
    QVERIFY(encoder->finish(dcursor, buffer.constData() + buffer.size()));
    QCOMPARE(buffer.left(int(dcursor - buffer.data())), encoded);
}

void CodecsTest::quotedPrintableDecode_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("upper-case hex") << QByteArray("caf=C3=A9") << QByteArray("caf\xc3\xa9");
    QTest::newRow("lower-case hex") << QByteArray("caf=c3=a9") << QByteArray("caf\xc3\xa9");
    QTest::newRow("soft break with LF") << QByteArray("ab=\ncd") << QByteArray("abcd");
    QTest::newRow("soft break with CRLF") << QByteArray("ab=\r\ncd") << QByteArray("abcd");
    // White space between "=" and the line break is dropped with the break, as it may have been
    // added in transit.
    QTest::newRow("soft break with transport padding") << QByteArray("ab= \t\ncd") << QByteArray("abcd");
    // A "=" as the very last byte is taken as a soft break whose line end was lost. The Q codec
    // differs and keeps it, see escapeDecodings_data.
    QTest::newRow("soft break cut off at the end") << QByteArray("last line=") << QByteArray("last line");
    QTest::newRow("hard line breaks are copied") << QByteArray("a\r\nb\nc") << QByteArray("a\r\nb\nc");
    QTest::newRow("equals before non-hex is kept") << QByteArray("a=zz") << QByteArray("a=zz");
    QTest::newRow("equals with one hex digit is kept") << QByteArray("a=4x") << QByteArray("a=4x");
    QTest::newRow("one hex digit at the end is kept") << QByteArray("a=4") << QByteArray("a=4");
    QTest::newRow("bare equals in prose") << QByteArray("1 + 1 = 2") << QByteArray("1 + 1 = 2");
    // The decoder must hold "=" and the space until it sees "b"; as no line break follows, both
    // are given out unchanged.
    QTest::newRow("equals, space and text") << QByteArray("a= b\n") << QByteArray("a= b\n");
    // The first "=" does not start a valid escape and is kept, but the second is examined afresh
    // and gives 0x41, "A".
    QTest::newRow("double equals") << QByteArray("==41") << QByteArray("=A");
    // A CR alone is not a line break, so "=" before it is no soft break and both bytes stay.
    QTest::newRow("equals and lone CR") << QByteArray("a=\rb") << QByteArray("a=\rb");
    QTest::newRow("8-bit bytes pass through") << QByteArray("\xe4\xf6") << QByteArray("\xe4\xf6");
}

void CodecsTest::quotedPrintableDecode()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    QCOMPARE(Tamber::quotedPrintableDecode(encoded), decoded);
    QByteArray streamed;
    // With single bytes, each "=", hex digit and pending white space arrives in a call of its own
    // and has to be remembered.
    QVERIFY(streamDecode(Codec::codecForName("quoted-printable"), encoded, 1, 1, streamed));
    QCOMPARE(streamed, decoded);
}

void CodecsTest::quotedPrintableLineLength_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("random binary") << randomBytes(5000, 11);
    QTest::newRow("text with spaces and line breaks") << randomText(5000, 12);
    // Each byte becomes "=E9", so 500 bytes need 1500 characters. At most 25 escapes fit on a
    // line: 75 characters plus the "=" of the soft break.
    QTest::newRow("long run of 8-bit bytes") << QByteArray(500, '\xe9');
    // A space before a soft break is followed by "=" and may stay literal, while the last space of
    // the data has to be escaped.
    QTest::newRow("long run of spaces") << QByteArray(500, ' ');
}

void CodecsTest::quotedPrintableLineLength()
{
    QFETCH(QByteArray, data);
    const QByteArray encoded = Tamber::quotedPrintableEncode(data);
    QVERIFY(longestLine(encoded) <= 76);
    for (const QByteArray &line : encoded.split('\n')) {
        // RFC 2045 section 6.7 rule 3: no white space ends an encoded line.
        QVERIFY(!line.endsWith(' ') && !line.endsWith('\t'));
    }
    // The line limits must not cost any data: soft breaks and escapes have to vanish completely on
    // decoding.
    QCOMPARE(Tamber::quotedPrintableDecode(encoded), data);
}

void CodecsTest::uuencode_data()
{
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The bytes 43 61 74 (hex) split into the six-bit values 16, 54, 5 and 52. Adding 32 to each
    // gives "0V%T", and the length 3 plus 32 gives "#".
    QTest::newRow("Cat") << QByteArray("Cat") << QByteArray("#0V%T\n");
    // A zero would become a space by the same rule, but the encoder writes a backquote, which is
    // not lost when trailing white space is stripped.
    QTest::newRow("zero bits as backquote") << QByteArray("\0\0\0", 3) << QByteArray("#````\n");
    // Two bytes still fill a whole group of four characters. The length character, 2 plus 32 or a
    // double quote, tells the decoder to drop the filling.
    QTest::newRow("partial group") << QByteArray("Ca") << QByteArray("\"0V$`\n");
    // 45 plus 32 is 77, "M", and 15 groups of three bytes follow. The next row leaves one byte
    // over, which gets the length character "!" and a group of its own.
    QTest::newRow("45 bytes make one M line") << QByteArray(45, 'a')
                                             << (QByteArray("M") + QByteArray("86%A").repeated(15) + "\n");
    QTest::newRow("46 bytes start a second line") << QByteArray(46, 'a')
                                                 << (QByteArray("M") + QByteArray("86%A").repeated(15) + "\n!80``\n");
}

// The encoder writes data lines only, without begin and end lines, and the decoder has to accept
// them in that form.
void CodecsTest::uuencode()
{
    QFETCH(QByteArray, decoded);
    QFETCH(QByteArray, encoded);
    QCOMPARE(Tamber::uuencode(decoded), encoded);
    QCOMPARE(Tamber::uudecode(encoded), decoded);
}

void CodecsTest::uudecode_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("begin and end lines") << QByteArray("begin 644 cat.txt\n#0V%T\n`\nend\n") << QByteArray("Cat");
    QTest::newRow("data lines only") << QByteArray("#0V%T\n") << QByteArray("Cat");
    QTest::newRow("no final line break") << QByteArray("#0V%T") << QByteArray("Cat");
    QTest::newRow("CRLF line ends") << QByteArray("begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n") << QByteArray("Cat");
    // Some encoders write zero as a space, so both the space and the backquote have to decode to
    // 0.
    QTest::newRow("space for zero") << QByteArray("#    \n") << QByteArray("\0\0\0", 3);
    QTest::newRow("text around the file")
        << QByteArray("Hello,\nhere is the file:\n\nbegin 644 cat.txt\n#0V%T\n`\nend\nRegards, M\n") << QByteArray("Cat");
    // "end" stops decoding even when no begin line came before it, so the data line after it adds
    // nothing.
    QTest::newRow("lines after end are ignored") << QByteArray("#0V%T\nend\n#0V%T\n") << QByteArray("Cat");
    // Lower-case "v" and "t" lie outside the uuencode alphabet. The whole line is dropped instead
    // of being decoded in part, and decoding resumes with the next one.
    QTest::newRow("line that cannot be read is skipped") << QByteArray("#0V%T\n#0v%t\n#0V%T\n") << QByteArray("CatCat");
    // "M" announces 45 bytes, which take 60 characters, but only four follow. The line is dropped
    // and the next one still decodes.
    QTest::newRow("line too short for its length") << QByteArray("M0V%T\n#0V%T\n") << QByteArray("Cat");
    // Only "0V%" is there for three bytes. The missing character counts as zero, so the last byte
    // is made of the low bits 01 of "%" and six zero bits: 0x40, "@".
    QTest::newRow("line missing its last zero character") << QByteArray("#0V%\n") << QByteArray("Ca@");
    // The length character decides how much is read: "#" means three bytes, so the fifth character
    // is left alone.
    QTest::newRow("check character after the data") << QByteArray("#0V%TZ\n") << QByteArray("Cat");
    QTest::newRow("empty input") << QByteArray() << QByteArray();
}

void CodecsTest::uudecode()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    QCOMPARE(Tamber::uudecode(encoded), decoded);
    // Starts with old content to show that this overload replaces what the array held and does not
    // append to it, also when the decoded result is empty.
    QByteArray out("stale");
    Tamber::uudecode(encoded, out);
    QCOMPARE(out, decoded);
}

void CodecsTest::escapeEncodings_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("Q: space as underscore") << QByteArray("q") << QByteArray("Keith Moore") << QByteArray("Keith_Moore");
    // "_" stands for a space in this encoding, so a real underscore has to be escaped or it would
    // come back as a space.
    QTest::newRow("Q: specials escaped") << QByteArray("q") << QByteArray("a=?_\"") << QByteArray("a=3D=3F=5F=22");
    QTest::newRow("Q: phrase-safe characters stay") << QByteArray("q") << QByteArray("!*+-/") << QByteArray("!*+-/");
    QTest::newRow("Q: 8-bit bytes") << QByteArray("q") << QByteArray("J\xf8rn") << QByteArray("J=F8rn");
    QTest::newRow("RFC 2231: attribute-chars stay") << QByteArray("x-ostrel-rfc2231") << QByteArray("file.txt") << QByteArray("file.txt");
    // "%", "*" and the single quote have a meaning of their own in RFC 2231 parameters, so they
    // are escaped although they are printable.
    QTest::newRow("RFC 2231: space, percent, star, quote")
        << QByteArray("x-ostrel-rfc2231") << QByteArray("a b%*'") << QByteArray("a%20b%25%2A%27");
    QTest::newRow("RFC 2231: tspecials and 8-bit")
        << QByteArray("x-ostrel-rfc2231") << QByteArray("(x);\xc3\xa4") << QByteArray("%28x%29%3B%C3%A4");
}

void CodecsTest::escapeEncodings()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, decoded);
    QFETCH(QByteArray, encoded);
    QCOMPARE(Codec::codecForName(codec)->encode(decoded), encoded);
    QCOMPARE(Codec::codecForName(codec)->decode(encoded), decoded);
}

void CodecsTest::escapeDecodings_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("Q: lower-case hex") << QByteArray("Q") << QByteArray("Andr=e9") << QByteArray("Andr\xe9");
    QTest::newRow("Q: literal space tolerated") << QByteArray("Q") << QByteArray("a b_c") << QByteArray("a b c");
    // "=g1" fails at its first digit and stays as it is. The last "=" stays too, as the Q encoding
    // has no soft line breaks.
    QTest::newRow("Q: broken escape kept") << QByteArray("Q") << QByteArray("a=g1=") << QByteArray("a=g1=");
    QTest::newRow("Q: escape with one digit at the end kept") << QByteArray("Q") << QByteArray("a=4") << QByteArray("a=4");
    QTest::newRow("RFC 2231: percent escapes") << QByteArray("x-ostrel-rfc2231") << QByteArray("%e2%82%AC") << QByteArray("\xe2\x82\xac");
    // Only the Q encoding reads "_" as a space; here it is an ordinary character.
    QTest::newRow("RFC 2231: underscore stays") << QByteArray("x-ostrel-rfc2231") << QByteArray("a_b") << QByteArray("a_b");
    // None of the three "%" is followed by two hex digits, so each one comes out literally and
    // nothing around it is swallowed.
    QTest::newRow("RFC 2231: broken escapes kept") << QByteArray("x-ostrel-rfc2231") << QByteArray("50%%zz%") << QByteArray("50%%zz%");
}

void CodecsTest::escapeDecodings()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    QCOMPARE(Codec::codecForName(codec)->decode(encoded), decoded);
    QByteArray streamed;
    QVERIFY(streamDecode(Codec::codecForName(codec), encoded, 1, 1, streamed));
    QCOMPARE(streamed, decoded);
}

void CodecsTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("data");
    const QByteArray codecs[] = {"base64", "b", "quoted-printable", "x-uuencode", "q", "x-ostrel-rfc2231"};
    // The sizes sit around the places where output changes shape: groups of three, the 45-byte
    // uuencode line, the 57-byte base64 line and the quoted-printable limit near 76. 65537 is one
    // more than 16 bits can count.
    const int sizes[] = {0, 1, 2, 3, 4, 44, 45, 46, 57, 58, 75, 76, 77, 1000, 65537, 100000};
    for (const QByteArray &codec : codecs) {
        for (int size : sizes) {
            // The seed depends on the size alone, so all codecs get the same bytes for a given
            // size.
            QTest::addRow("%s, %d random bytes", codec.constData(), size) << codec << randomBytes(size, quint32(size) + 1);
        }
        QTest::addRow("%s, text-like bytes", codec.constData()) << codec << randomText(20000, 3);
    }
}

void CodecsTest::roundTrip()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, data);
    const Codec *c = Codec::codecForName(codec);
    QVERIFY(c);
    const QByteArray encoded = c->encode(data);
    // Callers size their buffers with these bounds, so a result that exceeds one is an error even
    // if the data is right.
    QVERIFY(encoded.size() <= c->maxEncodedSizeFor(data.size()));
    const QByteArray decoded = c->decode(encoded);
    // The bound is taken from the encoded size, because a decoder's caller knows nothing else.
    QVERIFY(decoded.size() <= c->maxDecodedSizeFor(encoded.size()));
    QCOMPARE(decoded, data);
}

void CodecsTest::streamingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("inChunk");
    QTest::addColumn<int>("outChunk");
    const QByteArray codecs[] = {"base64", "b", "quoted-printable", "x-uuencode", "q", "x-ostrel-rfc2231"};
    for (const QByteArray &codec : codecs) {
        // With one byte of room per call, an escape such as "=3D" needs three calls, so the
        // encoder must be able to stop inside it.
        QTest::addRow("%s, byte by byte", codec.constData()) << codec << 3000 << 1 << 1;
        // 7 and 5 share no factor with the group sizes 3 and 4, so chunk and window ends fall at
        // changing places within the groups.
        QTest::addRow("%s, odd chunks into a small window", codec.constData()) << codec << 20000 << 7 << 5;
        // The input arrives in big pieces and the output leaves in tiny ones, so most calls stop
        // for lack of room; the next row turns this around.
        QTest::addRow("%s, large chunks into a tiny window", codec.constData()) << codec << 20000 << 4096 << 2;
        QTest::addRow("%s, small chunks into a large window", codec.constData()) << codec << 20000 << 3 << 4096;
    }
}

void CodecsTest::streamingRoundTrip()
{
    QFETCH(QByteArray, codec);
    QFETCH(int, size);
    QFETCH(int, inChunk);
    QFETCH(int, outChunk);
    const Codec *c = Codec::codecForName(codec);
    // The first half is rich in line breaks and white space, the second is plain binary.
    // Subtracting size / 2 keeps the total right for odd sizes too.
    const QByteArray data = randomText(size / 2, 5) + randomBytes(size - size / 2, 6);
    const QByteArray whole = c->encode(data);
    QByteArray encoded;
    QVERIFY(streamEncode(c, data, inChunk, outChunk, encoded));
    // Lines and soft breaks have to fall at the same places as in one call, so the column must be
    // kept across calls.
    QCOMPARE(encoded, whole);
    QByteArray decoded;
    QVERIFY(streamDecode(c, encoded, inChunk, outChunk, decoded));
    QCOMPARE(decoded, data);
}

void CodecsTest::decoderStopsAtFullOutput()
{
    // A buffer sized below the bound: decode reports that the output ran
    // out, writes nothing past its end, and the rest follows on the next call.
    const QByteArray encoded("Zm9vYmFy");
    QScopedPointer<Decoder> decoder(Codec::codecForName("base64")->makeDecoder());
    // Four usable bytes for six bytes of output, followed by the guard bytes.
    char buffer[4 + guardLength];
    std::memset(buffer, guardByte, sizeof buffer);
    const char *scursor = encoded.constData();
    char *dcursor = buffer;
    // False means that the output is full, not that the input is bad. The decoder has moved
    // scursor as far as it has read.
    QVERIFY(!decoder->decode(scursor, encoded.constData() + encoded.size(), dcursor, buffer + 4));
    QCOMPARE(int(dcursor - buffer), 4);
    QCOMPARE(buffer[4], guardByte);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("foob"));
    // Only the output cursor goes back to the start. scursor must stay where it is, and the
    // decoder object must be the same, as it may hold bits already read.
    dcursor = buffer;
    QVERIFY(decoder->decode(scursor, encoded.constData() + encoded.size(), dcursor, buffer + 4));
    QVERIFY(decoder->finish(dcursor, buffer + 4));
    QCOMPARE(QByteArray(buffer, int(dcursor - buffer)), QByteArray("ar"));
}

void CodecsTest::malformedInput_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("input");
    const QByteArray codecs[] = {"base64", "b", "quoted-printable", "x-uuencode", "q", "x-ostrel-rfc2231"};
    for (const QByteArray &codec : codecs) {
        QTest::addRow("%s, random bytes", codec.constData()) << codec << randomBytes(5000, 21);
        QTest::addRow("%s, escapes and line breaks", codec.constData()) << codec << randomGarbage(5000, 22);
        // For uuencode, "M" announces 60 characters but 299 follow, and a valid line comes next.
        // The other codecs meet a line far beyond the usual length.
        QTest::addRow("%s, a long line", codec.constData()) << codec << (QByteArray(300, 'M') + "\n#0V%T\n");
        // Ends after one hex digit, so the codecs that use "=" escapes have to resolve the
        // unfinished one in finish.
        QTest::addRow("%s, escape at the very end", codec.constData()) << codec << QByteArray("abc=4");
    }
}

// Whatever the input, decoding stays within maxDecodedSizeFor, and the
// streamed result does not depend on where the chunks end.
void CodecsTest::malformedInput()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, input);
    const Codec *c = Codec::codecForName(codec);
    const QByteArray whole = c->decode(input);
    QVERIFY(whole.size() <= c->maxDecodedSizeFor(input.size()));
    // Pairs of input chunk and output window: single bytes, sizes that do not fit the groups, and
    // each side in turn much larger than the other.
    const int chunkings[][2] = {{1, 1}, {7, 5}, {3, 4096}, {4096, 3}};
    for (const auto &chunking : chunkings) {
        QByteArray streamed;
        // Also fails if the decoder writes past its window or stops making progress, so malformed
        // input can neither overrun the buffer nor hang the test.
        QVERIFY(streamDecode(c, input, chunking[0], chunking[1], streamed));
        QCOMPARE(streamed, whole);
    }
}

QTEST_GUILESS_MAIN(CodecsTest)
#include "tst_codecs.moc"
