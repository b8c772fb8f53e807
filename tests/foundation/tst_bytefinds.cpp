// Finding faulty bytes in raw message text: the 8-bit bytes are counted
// sixteen at a time after an ASCII run skipped many bytes a step.
#include <QTest>

#include "foundation/bytefinds_p.h"

using namespace Ostrel;

class ByteFindsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eightBitBytesAtEveryOffset();
    void eightBitBytesPastTheLaneLimit();
    void longLinesOfEveryLength();
    void controlBytesAtEveryOffset();
};

// One and two 8-bit bytes at every offset of inputs over four vector steps
// long: the first is found where it stands and each one counted.
void ByteFindsTest::eightBitBytesAtEveryOffset()
{
    const QByteArray text(70, 'a');
    QCOMPARE(findEightBitBytes(text.constBegin(), text.constEnd()).count, 0);
    QCOMPARE(findEightBitBytes(text.constBegin(), text.constEnd()).first, qsizetype(-1));
    for (int first = 0; first < text.size(); ++first) {
        for (int second = first; second < text.size(); ++second) {
            QByteArray data = text;
            data[first] = '\x80';
            data[second] = '\xff';
            const ByteFind found = findEightBitBytes(data.constBegin(), data.constEnd());
            QCOMPARE(found.first, qsizetype(first));
            QCOMPARE(found.count, first == second ? 1 : 2);
        }
    }
}

// Every byte 8-bit, beyond the 255 steps a byte lane can count.
void ByteFindsTest::eightBitBytesPastTheLaneLimit()
{
    for (const int size : {16 * 255, 16 * 255 + 1, 16 * 256 + 5, 100000}) {
        const QByteArray data(size, '\xe9');
        const ByteFind found = findEightBitBytes(data.constBegin(), data.constEnd());
        QCOMPARE(found.first, qsizetype(0));
        QCOMPARE(found.count, size);
    }
}

// Lines of every length around the limit, in every position among short
// ones, with and without a last line feed: each line over the limit is
// counted, the first at the byte past the limit, as a walk line by line
// finds them.
void ByteFindsTest::longLinesOfEveryLength()
{
    for (const int maximum : {5, 76}) {
        for (int length = 0; length <= 2 * maximum + 2; ++length) {
            for (int before = 0; before <= 3; ++before) {
                for (const bool lastLineFeed : {true, false}) {
                    QByteArray data;
                    for (int i = 0; i < before; ++i) {
                        data += QByteArray(maximum - i % 2, 'a') + '\n';
                    }
                    data += QByteArray(length, 'b') + '\n' + QByteArray(maximum / 2, 'c');
                    data += lastLineFeed ? "\n" : "";
                    data += QByteArray(length, 'd');

                    ByteFind expected;
                    qsizetype lineStart = 0;
                    while (lineStart <= data.size()) {
                        qsizetype lineEnd = data.indexOf('\n', int(lineStart));
                        if (lineEnd < 0) {
                            lineEnd = data.size();
                        }
                        if (lineEnd - lineStart > maximum) {
                            expected.note(lineStart + maximum);
                        }
                        lineStart = lineEnd + 1;
                    }
                    const ByteFind found = findLongLines(data.constBegin(), data.constEnd(), maximum);
                    QCOMPARE(found.count, expected.count);
                    QCOMPARE(found.first, expected.first);
                }
            }
        }
    }
}

// Every byte value at every offset of inputs over two vector steps long:
// the controls (CR and LF among them) and DEL are found where they stand,
// HT, text and 8-bit bytes are passed over.
void ByteFindsTest::controlBytesAtEveryOffset()
{
    const QByteArray text = QByteArray("a\tb c~\x80\xff") + QByteArray(30, 'x');
    QCOMPARE(firstControlByte(text.constBegin(), text.constEnd()), text.constEnd());
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<unsigned char>(byte);
        const bool control = (c < 0x20 && c != '\t') || c == 0x7F;
        for (int at = 0; at <= text.size(); ++at) {
            QByteArray data = text;
            data.insert(at, char(byte));
            const char *const found = firstControlByte(data.constBegin(), data.constEnd());
            QCOMPARE(found - data.constBegin(), qptrdiff(control ? at : data.size()));
        }
    }
}

QTEST_GUILESS_MAIN(ByteFindsTest)
#include "tst_bytefinds.moc"
