// Byte statistics and the choice of transfer encodings (RFC 2045 section 6).
#include <QTest>

#include <ostrel/util.h>

#include "foundation/bytestatistics_p.h"

using namespace Ostrel;
using Encodings = QVector<Headers::contentEncoding>;
Q_DECLARE_METATYPE(Ostrel::Headers::contentEncoding)

namespace {

QByteArray lines(const QByteArray &line, int count, const QByteArray &end = "\n")
{
    QByteArray result;
    for (int i = 0; i < count; ++i) {
        result += line + end;
    }
    return result;
}

} // namespace

class EncodingChoiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodingsForData_data();
    void encodingsForData();
    void statistics();
    void nameForEncoding_data();
    void nameForEncoding();
};

void EncodingChoiceTest::encodingsForData_data()
{
    using namespace Headers;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Encodings>("expected");

    const Encodings textWithBase64First{Encoding7Bit, Encoding8Bit, EncodingBase64, EncodingQuotedPrintable};
    const Encodings textWithQpFirst{Encoding7Bit, Encoding8Bit, EncodingQuotedPrintable, EncodingBase64};
    const Encodings latin1Text{Encoding8Bit, EncodingQuotedPrintable, EncodingBase64};
    const Encodings encodedOnly{EncodingQuotedPrintable, EncodingBase64};
    const Encodings base64Only{EncodingBase64};
    const QByteArray latin1Line = QByteArray("Gr\xfc\xdf") + QByteArray(40, 'e');

    QTest::newRow("empty data") << QByteArray() << textWithBase64First;
    QTest::newRow("five-letter lines: printable share exactly five sixths")
        << lines("abcde", 20) << textWithBase64First;
    QTest::newRow("six-letter lines") << lines("abcdef", 20) << textWithQpFirst;
    QTest::newRow("one long line without line ends") << QByteArray(500, 'x') << textWithQpFirst;
    QTest::newRow("a NUL byte") << QByteArray("abc\0def", 7) << base64Only;
    QTest::newRow("Latin-1 text with LF") << lines(latin1Line, 5) << latin1Text;
    QTest::newRow("Latin-1 line of 989 bytes") << QByteArray("\xe9") + QByteArray(988, 'a') + '\n' << base64Only;
    QTest::newRow("Latin-1 lines of exactly 988 bytes")
        << lines(QByteArray("\xe9") + QByteArray(987, 'a'), 3) << latin1Text;
    QTest::newRow("Latin-1 lines of 988 bytes ended by CR LF")
        << lines(QByteArray("\xe9") + QByteArray(987, 'a'), 3, "\r\n") << latin1Text;
    QTest::newRow("7-bit line over 988 bytes") << QByteArray(989, 'a') << encodedOnly;
    QTest::newRow("mixed CR LF and LF") << QByteArray("line one\r\nline two\nline three\n") << encodedOnly;
    QTest::newRow("lone CR") << QByteArray("line one\rline two\n") << encodedOnly;
    QTest::newRow("all lines CR LF") << lines("a line of text", 4, "\r\n") << textWithQpFirst;
    QTest::newRow("control share of exactly one fifth") << QByteArray("ab\x01" "cd")
                                                        << Encodings{EncodingBase64, EncodingQuotedPrintable};
    QTest::newRow("control share below one fifth") << QByteArray("abc\x01" "defghij") << textWithQpFirst;
    QTest::newRow("8-bit with many controls") << QByteArray("\xe9\x01\x02\x03") << base64Only;
}

void EncodingChoiceTest::encodingsForData()
{
    QFETCH(QByteArray, data);
    QFETCH(Encodings, expected);
    QCOMPARE(Ostrel::encodingsForData(data), expected);
}

void EncodingChoiceTest::statistics()
{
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

void EncodingChoiceTest::nameForEncoding_data()
{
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
