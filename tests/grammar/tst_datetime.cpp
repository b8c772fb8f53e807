// Date and time values.
#include "diagnostics.h"
#include "exactinput.h"

#include <ostrel/headerparsing.h>

#include <QTest>

#include <climits>

using namespace Ostrel;
using namespace Ostrel::HeaderParsing;

// Runs four header parsing functions, for digit runs, times with a zone, mail-style dates and a
// slash-separated date form, against tables of inputs and expected results. Qt Test pairs the
// slots by name: the slot ending in _data fills a table, then the slot without that suffix runs
// once per row and fetches the columns by name. The test slots wrap the input in an ExactInput and
// pass its cursor and end to the parser. They then compare the return value and the output
// arguments, and in most cases what is left between cursor and end. No state is shared between
// rows, since the input and the results are locals.
class DateTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digits_data();
    void digits();
    void time_data();
    void time();
    void dateTime_data();
    void dateTime();
    void qDateTime_data();
    void qDateTime();
};

void DateTimeTest::digits_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("remainder");

    // The count is of characters consumed, not significant digits: "0042x" gives 4 with the value
    // 42 and leaves "x".
    QTest::newRow("leading zeros") << QByteArray("0042x") << 4 << 42 << QByteArray("x");
    QTest::newRow("no digit") << QByteArray("x") << 0 << 0 << QByteArray("x");
    QTest::newRow("largest int") << QByteArray("2147483647") << 10 << INT_MAX << QByteArray();
    // Overflow neither fails nor stops the scan. All 20 digits are consumed, the value is clamped
    // to INT_MAX, and only the space remains.
    QTest::newRow("more than fits saturates") << QByteArray("99999999999999999999 ") << 20 << INT_MAX << QByteArray(" ");
    QTest::newRow("empty") << QByteArray() << 0 << 0 << QByteArray();
}

void DateTimeTest::digits()
{
    QFETCH(QByteArray, input);
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    // Starts at a value no row expects, so the rows without a digit prove that the parser writes 0
    // itself.
    int result = -1;
    QCOMPARE(parseDigits(in.cursor, in.end, result), count);
    QCOMPARE(result, value);
    QCOMPARE(in.remainder(), remainder);
}

void DateTimeTest::time_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("zoneKnown");
    QTest::addColumn<QString>("diagnostic");

    QTest::newRow("numeric zone") << QByteArray("10:52:37 +0200") << true << QTime(10, 52, 37) << 7200 << true << QString();
    QTest::newRow("no seconds") << QByteArray("10:52 GMT") << true << QTime(10, 52) << 0 << true << QString();
    // Differs from the +0000 row only in the flag: both give offset 0, but -0000 says that the
    // zone is not known.
    QTest::newRow("minus zero is an unknown zone") << QByteArray("10:52:37 -0000") << true << QTime(10, 52, 37) << 0
                                                   << false << QString();
    QTest::newRow("plus zero is UTC") << QByteArray("10:52:37 +0000") << true << QTime(10, 52, 37) << 0 << true
                                      << QString();
    // Offsets are in seconds east of GMT: 5 * 3600 + 30 * 60 = 19800. Zones to the west are
    // negative.
    QTest::newRow("zone with a colon") << QByteArray("10:52:37 +05:30") << true << QTime(10, 52, 37) << 19800 << true
                                       << QString();
    QTest::newRow("lower-case name") << QByteArray("10:00 est") << true << QTime(10, 0) << -18000 << true << QString();
    QTest::newRow("CDT") << QByteArray("10:00 CDT") << true << QTime(10, 0) << -18000 << true << QString();
    QTest::newRow("MST") << QByteArray("10:00 MST") << true << QTime(10, 0) << -25200 << true << QString();
    // A lone M means twelve hours west, -43200, while MST above is seven hours west, -25200, so a
    // name has to be matched as a whole and not by its first letter.
    QTest::newRow("military M is the whole word") << QByteArray("10:00 M") << true << QTime(10, 0) << -43200 << true
                                                  << QString();
    QTest::newRow("military E") << QByteArray("10:00 E") << true << QTime(10, 0) << -18000 << true << QString();
    QTest::newRow("quoted zone name") << QByteArray("10:00 \"PST\"") << true << QTime(10, 0) << -28800 << true
                                      << QString();
    // An unknown name does not fail the parse: the time is kept, the offset is 0, the zone is
    // flagged as unknown and a warning is issued. The spaces inside the quotes belong to the
    // expected text.
    QTest::newRow("unknown zone name") << QByteArray("10:00 XYZ") << true << QTime(10, 0) << 0 << false
                                       << QStringLiteral("Tokenizer Warning: unknown time zone: \" XYZ \"");
    // For rows that fail, the time, offset and flag are only fillers, because the test compares
    // them on success alone.
    QTest::newRow("three-digit zone fails") << QByteArray("10:52:37 +030") << false << QTime() << 0 << false << QString();
    QTest::newRow("sign at the end fails") << QByteArray("10:52:37 +") << false << QTime() << 0 << false << QString();
    QTest::newRow("no minute fails") << QByteArray("10:") << false << QTime() << 0 << false << QString();
    QTest::newRow("comments between the fields") << QByteArray("10 (h) : 52 (m) UT") << true << QTime(10, 52) << 0
                                                 << true << QString();
}

void DateTimeTest::time()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QTime, time);
    QFETCH(int, offset);
    QFETCH(bool, zoneKnown);
    QFETCH(QString, diagnostic);
    // Has to exist before the parser runs, so that a warning issued during the call can be found
    // afterwards.
    const DiagnosticsCapture diagnostics;
    ExactInput in(input);
    int hour = -1;
    int minute = -1;
    int second = -1;
    long secsEastOfGMT = -1;
    // Starts as the opposite of the expected flag, so a successful parse that never sets it is
    // caught for both values.
    bool timeZoneKnown = !zoneKnown;
    QCOMPARE(parseTime(in.cursor, in.end, hour, minute, second, secsEastOfGMT, timeZoneKnown), ok);
    if (ok) {
        // Without seconds in the input the parser must store 0: the initial -1 would make this
        // QTime invalid and unequal.
        QCOMPARE(QTime(hour, minute, second), time);
        // The column holds an int and the parser writes a long; the cast gives QCOMPARE two
        // operands of one type.
        QCOMPARE(secsEastOfGMT, long(offset));
        QCOMPARE(timeZoneKnown, zoneKnown);
        QCOMPARE(in.remainder(), QByteArray());
    }
    // An empty column means that messages are not checked, not that none may appear.
    if (!diagnostic.isEmpty()) {
        QVERIFY(diagnostics.contains(diagnostic));
    }
}

void DateTimeTest::dateTime_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("dateTime");

    // Builds the expected value with a fixed offset from UTC in seconds, so the rows do not depend
    // on the time zone of the machine.
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int offset) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::OffsetFromUTC, offset);
    };
    QTest::newRow("RFC 2822 date") << QByteArray("Tue, 1 Jul 2003 10:52:37 +0200") << true << at(2003, 7, 1, 10, 52, 37, 7200);
    QTest::newRow("no day name, no seconds") << QByteArray("1 Jul 2003 10:52 GMT") << true << at(2003, 7, 1, 10, 52, 0, 0);
    QTest::newRow("date alone is midnight") << QByteArray("1 Jul 2003") << true << at(2003, 7, 1, 0, 0, 0, 0);
    QTest::newRow("two-digit year alone") << QByteArray("1 Jul 03") << true << at(2003, 7, 1, 0, 0, 0, 0);
    // Here the year follows the time, unlike in the other rows, and the day is padded with a
    // second space.
    QTest::newRow("asctime layout") << QByteArray("Thu Jan  1 00:00:00 1970") << true << at(1970, 1, 1, 0, 0, 0, 0);
    // Short years are expanded: 03 becomes 2003 and 99 becomes 1999, while the three-digit 103
    // counts from 1900 and gives 2003.
    QTest::newRow("two-digit year 03") << QByteArray("1 Jul 03 10:52:37 -0700") << true << at(2003, 7, 1, 10, 52, 37, -25200);
    QTest::newRow("two-digit year 99") << QByteArray("1 Jul 99 10:52:37 -0700") << true << at(1999, 7, 1, 10, 52, 37, -25200);
    QTest::newRow("three-digit year") << QByteArray("1 Jul 103 10:52:37 -0700") << true << at(2003, 7, 1, 10, 52, 37, -25200);
    QTest::newRow("year before 1900 fails") << QByteArray("1 Jul 1850 10:52:37 -0700") << false << QDateTime();
    QTest::newRow("three-digit zone fails") << QByteArray("1 Jul 2003 10:52:37 +030") << false << QDateTime();
    QTest::newRow("31 February fails") << QByteArray("31 Feb 2003 10:00") << false << QDateTime();
    QTest::newRow("hour 24 fails") << QByteArray("1 Jul 2003 24:00") << false << QDateTime();
    QTest::newRow("zone with a colon") << QByteArray("1 Jul 2003 10:52:37 +05:30") << true << at(2003, 7, 1, 10, 52, 37, 19800);
    QTest::newRow("unknown zone counts as UTC") << QByteArray("1 Jul 2003 10:52:37 XYZ") << true << at(2003, 7, 1, 10, 52, 37, 0);
    // The comma is accepted only when the month follows directly; with a space after it, as in the
    // next row, the parse fails.
    QTest::newRow("comma after the day") << QByteArray("Tue, 1,Jul 2003 10:52:37 +0200") << true
                                         << at(2003, 7, 1, 10, 52, 37, 7200);
    QTest::newRow("no white space is skipped after the comma after the day")
        << QByteArray("Tue, 1, Jul 2003 10:52:37 +0200") << false << QDateTime();
    QTest::newRow("lower-case names") << QByteArray("tue, 1 jul 2003 10:52:37 +0200") << true
                                      << at(2003, 7, 1, 10, 52, 37, 7200);
    QTest::newRow("empty input") << QByteArray() << false << QDateTime();
    QTest::newRow("day name alone") << QByteArray("Tue,") << false << QDateTime();
    QTest::newRow("no month") << QByteArray("1 2003 10:00") << false << QDateTime();
    QTest::newRow("truncated after the month") << QByteArray("1 Jul") << false << QDateTime();
}

void DateTimeTest::dateTime()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QDateTime, dateTime);
    ExactInput in(input);
    // Starts out valid, so the isValid() check below shows that a failed parse leaves an invalid
    // result instead of the old one.
    QDateTime result = QDateTime::currentDateTime();
    QCOMPARE(parseDateTime(in.cursor, in.end, result), ok);
    QCOMPARE(result.isValid(), ok);
    if (ok) {
        QCOMPARE(result, dateTime);
        // Comparing QDateTime values compares instants, so 10:52:37 +0200 would equal 08:52:37
        // UTC. The offset therefore needs its own check.
        QCOMPARE(result.offsetFromUtc(), dateTime.offsetFromUtc());
    }
}

void DateTimeTest::qDateTime_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QByteArray>("rest");

    // With the day first, 05/07/21 is 5 July 2021; read month first it would be 7 May. The
    // expected value has no offset, so it is in local time.
    QTest::newRow("day first, two-digit year in this century")
        << QByteArray("05/07/21 14:30:00") << true << QDateTime(QDate(2021, 7, 5), QTime(14, 30, 0)) << QByteArray();
    // The leading space and comment are skipped, but what follows the time stays unread, including
    // the space before "(local)".
    QTest::newRow("the cursor stops after the date")
        << QByteArray(" (c) 05/07/21 14:30:00 (local)") << true << QDateTime(QDate(2021, 7, 5), QTime(14, 30, 0))
        << QByteArray(" (local)");
    QTest::newRow("other layout fails") << QByteArray("2021-07-05 14:30") << false << QDateTime() << QByteArray();
    QTest::newRow("white space only") << QByteArray("  ") << false << QDateTime() << QByteArray();
}

void DateTimeTest::qDateTime()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QDateTime, dateTime);
    QFETCH(QByteArray, rest);
    ExactInput in(input);
    QDateTime result;
    QCOMPARE(parseQDateTime(in.cursor, in.end, result), ok);
    if (ok) {
        QCOMPARE(result, dateTime);
        // Copies the bytes between the cursor and the end, which shows where the parser stopped.
        // Failing rows skip this, so their cursor position is left open.
        QCOMPARE(QByteArray(in.cursor, int(in.end - in.cursor)), rest);
    }
}

// Supplies a main() that needs no GUI. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DateTimeTest)
#include "tst_datetime.moc"
