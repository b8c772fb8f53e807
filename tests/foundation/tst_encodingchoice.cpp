// Byte statistics and the choice of transfer encodings (RFC 2045 section 6).
#include <QTest>

#include <ostrel/util.h>

#include "foundation/bytestatistics_p.h"

using namespace Ostrel;
using Encodings = QVector<Headers::contentEncoding>;
// Qt makes QVector<T> a metatype by itself once T is one, so this declaration is what lets
// Encodings serve as a column type in addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Ostrel::Headers::contentEncoding)

namespace {

// The last line gets its end too, so the result never closes with an unended line; a count of zero
// gives empty data.
QByteArray lines(const QByteArray &line, int count, const QByteArray &end = "\n")
{
    QByteArray result;
    for (int i = 0; i < count; ++i) {
        result += line + end;
    }
    return result;
}

// The counts byte by byte, as RFC 2045 section 6 and RFC 5322 section 2.3
// class them, for comparison with the counts taken many bytes at a time.
struct Counts {
    // Six of these split the data without overlap: nul, control, cr, lf, printable and eightBit
    // add up to the number of bytes. crlf counts pairs whose CR and LF are already in cr and lf,
    // and longest is a length.
    quint32 nul = 0, control = 0, cr = 0, lf = 0, crlf = 0, printable = 0, eightBit = 0, longest = 0;
};

Counts countBytes(const QByteArray &data)
{
    Counts counts;
    quint32 line = 0;
    for (int i = 0; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '\n') {
            ++counts.lf;
            const bool afterCr = i > 0 && data[i - 1] == '\r';
            counts.crlf += afterCr;
            // The CR of a CR LF pair was added to line one step earlier and is taken off here:
            // "abc\r\n" reaches the LF with line at 4 and gives 3. The subtraction can't wrap,
            // because afterCr means at least that CR was counted since the last LF.
            counts.longest = qMax(counts.longest, line - afterCr);
            line = 0;
            continue;
        }
        // A CR without a following LF counts towards the length and does not end the line.
        ++line;
        counts.nul += c == 0;
        counts.cr += c == '\r';
        counts.eightBit += c >= 0x80;
        counts.printable += c == '\t' || (c >= 0x20 && c <= 0x7E);
        counts.control += c != 0 && c != '\r' && c != '\t' && (c < 0x20 || c == 0x7F);
    }
    // Data that does not end in LF leaves its last line unmeasured by the loop.
    counts.longest = qMax(counts.longest, line);
    return counts;
}

} // namespace

// Qt Test runs a slot once for each row of its partner named with _data. The two statistics slots
// have no partner and run once.
class EncodingChoiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodingsForData_data();
    void encodingsForData();
    void statistics();
    void statisticsOfEveryByteAtEveryOffset();
    void nameForEncoding_data();
    void nameForEncoding();
};

void EncodingChoiceTest::encodingsForData_data()
{
    using namespace Headers;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Encodings>("expected");

    // The order is part of the expectation, since the vectors are compared element by element.
    const Encodings textWithBase64First{Encoding7Bit, Encoding8Bit, EncodingBase64, EncodingQuotedPrintable};
    const Encodings textWithQpFirst{Encoding7Bit, Encoding8Bit, EncodingQuotedPrintable, EncodingBase64};
    const Encodings latin1Text{Encoding8Bit, EncodingQuotedPrintable, EncodingBase64};
    const Encodings encodedOnly{EncodingQuotedPrintable, EncodingBase64};
    const Encodings base64Only{EncodingBase64};
    const QByteArray latin1Line = QByteArray("Gr\xfc\xdf") + QByteArray(40, 'e');

    QTest::newRow("empty data") << QByteArray() << textWithBase64First;
    // Each line is 6 bytes with its LF, so 100 of 120 bytes are printable. At exactly 5/6 base64
    // still comes before quoted-printable; the next row, at 6/7, turns the order round.
    QTest::newRow("five-letter lines: printable share exactly five sixths")
        << lines("abcde", 20) << textWithBase64First;
    QTest::newRow("six-letter lines") << lines("abcdef", 20) << textWithQpFirst;
    QTest::newRow("one long line without line ends") << QByteArray(500, 'x') << textWithQpFirst;
    // The explicit length keeps the bytes after the NUL, where a plain C string would end.
    QTest::newRow("a NUL byte") << QByteArray("abc\0def", 7) << base64Only;
    QTest::newRow("Latin-1 text with LF") << lines(latin1Line, 5) << latin1Text;
    QTest::newRow("Latin-1 line of 989 bytes") << QByteArray("\xe9") + QByteArray(988, 'a') + '\n' << base64Only;
    QTest::newRow("Latin-1 lines of exactly 988 bytes")
        << lines(QByteArray("\xe9") + QByteArray(987, 'a'), 3) << latin1Text;
    // The 988 bytes stay within the limit because the CR is not counted; with it the lines would
    // measure 989, the length that leaves only base64 two rows up.
    QTest::newRow("Latin-1 lines of 988 bytes ended by CR LF")
        << lines(QByteArray("\xe9") + QByteArray(987, 'a'), 3, "\r\n") << latin1Text;
    QTest::newRow("7-bit line over 988 bytes") << QByteArray(989, 'a') << encodedOnly;
    QTest::newRow("mixed CR LF and LF") << QByteArray("line one\r\nline two\nline three\n") << encodedOnly;
    QTest::newRow("lone CR") << QByteArray("line one\rline two\n") << encodedOnly;
    QTest::newRow("all lines CR LF") << lines("a line of text", 4, "\r\n") << textWithQpFirst;
    // One control byte in five. The literal is split because \x01cd would otherwise be read as a
    // single escape.
    QTest::newRow("control share of exactly one fifth") << QByteArray("ab\x01" "cd")
                                                        << Encodings{EncodingBase64, EncodingQuotedPrintable};
    QTest::newRow("control share below one fifth") << QByteArray("abc\x01" "defghij") << textWithQpFirst;
    QTest::newRow("8-bit with many controls") << QByteArray("\xe9\x01\x02\x03") << base64Only;
}

void EncodingChoiceTest::encodingsForData()
{
    QFETCH(QByteArray, data);
    QFETCH(Encodings, expected);
    // The qualification is needed: inside the class the bare name finds this slot and not the
    // library function.
    QCOMPARE(Ostrel::encodingsForData(data), expected);
}

void EncodingChoiceTest::statistics()
{
    // The 15 bytes fall into 1 NUL, 2 control, 2 CR, 2 LF, 7 printable (the tab among them) and 1
    // eight-bit byte.
    const ByteStatistics s(QByteArray("a\tb\r\nc\x01\x7f\xff\0\rxyz\n", 15));
    QCOMPARE(s.nulCount(), 1u);
    QCOMPARE(s.controlCount(), 2u);
    QCOMPARE(s.crCount(), 2u);
    QCOMPARE(s.lfCount(), 2u);
    QCOMPARE(s.crlfCount(), 1u);
    QCOMPARE(s.printableCount(), 7u);
    QCOMPARE(s.eightBitCount(), 1u);
    QCOMPARE(s.total(), 15u);
    QCOMPARE(s.longestLine(), 9u); // "c\x01\x7f\xff\0\rxyz"
    QCOMPARE(s.kind(), ByteStatistics::NeedsBase64);

    const ByteStatistics crlf(QByteArray("abc\r\nde"));
    QCOMPARE(crlf.longestLine(), 3u); // the CR of CR LF is not part of the line
    QCOMPARE(crlf.kind(), ByteStatistics::Text7Bit);
}

// Text of printable bytes and line feeds is counted sixteen bytes at a
// time: every kind of byte, and CR LF across the edge of a step, at every
// offset of inputs over three steps long, counts as it does byte by byte.
void EncodingChoiceTest::statisticsOfEveryByteAtEveryOffset()
{
    // The bytes sit at the edges of the classes, such as 0x1f and space, or 0x7f and 0x80. The NUL
    // is built by count because the literal "\0" would give an empty array.
    const QByteArray inserts[] = {"\n", "\r", "\r\n", QByteArray(1, '\0'), "\x01", "\x1f", "\t",
                                  " ",  "~",  "\x7f", "\x80", "\xff"};
    QByteArray text;
    for (int i = 0; i < 52; ++i) {
        // Line feeds fall at 8, 17, 26, 35 and 44, and the last seven letters have none after
        // them.
        text += i % 9 == 8 ? '\n' : char('a' + i % 26);
    }
    for (const QByteArray &insert : inserts) {
        // The upper bound is included so that the insert also lands behind the last byte. Some
        // positions join with the text: "\r" at 8 comes right before a line feed and makes a CR LF
        // pair.
        for (int at = 0; at <= text.size(); ++at) {
            const QByteArray data = text.left(at) + insert + text.mid(at);
            const ByteStatistics s(data);
            const Counts expected = countBytes(data);
            QCOMPARE(s.nulCount(), expected.nul);
            QCOMPARE(s.controlCount(), expected.control);
            QCOMPARE(s.crCount(), expected.cr);
            QCOMPARE(s.lfCount(), expected.lf);
            QCOMPARE(s.crlfCount(), expected.crlf);
            QCOMPARE(s.printableCount(), expected.printable);
            QCOMPARE(s.eightBitCount(), expected.eightBit);
            QCOMPARE(s.longestLine(), expected.longest);
            QCOMPARE(s.total(), quint32(data.size()));
        }
    }
}

void EncodingChoiceTest::nameForEncoding_data()
{
    // The column holds an int so that rows can carry 6 and -1, for which the expected name is
    // "unknown".
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("name");
    QTest::newRow("7bit") << int(Headers::Encoding7Bit) << QStringLiteral("7bit");
    QTest::newRow("8bit") << int(Headers::Encoding8Bit) << QStringLiteral("8bit");
    QTest::newRow("quoted-printable") << int(Headers::EncodingQuotedPrintable) << QStringLiteral("quoted-printable");
    QTest::newRow("base64") << int(Headers::EncodingBase64) << QStringLiteral("base64");
    QTest::newRow("uuencode, not x-uuencode") << int(Headers::EncodingUUEncode) << QStringLiteral("uuencode");
    QTest::newRow("binary") << int(Headers::EncodingBinary) << QStringLiteral("binary");
    QTest::newRow("value past the last") << 6 << QStringLiteral("unknown");
    QTest::newRow("negative value") << -1 << QStringLiteral("unknown");
}

void EncodingChoiceTest::nameForEncoding()
{
    QFETCH(int, encoding);
    QFETCH(QString, name);
    QCOMPARE(Ostrel::nameForEncoding(static_cast<Headers::contentEncoding>(encoding)), name);
}

QTEST_GUILESS_MAIN(EncodingChoiceTest)
#include "tst_encodingchoice.moc"
