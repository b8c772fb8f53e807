// Date formatting in the six display styles.
#include <ostrel/dateformatter.h>

#include "services/dateformatter_p.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <ctime>
#include <thread>
#include <vector>

using namespace Ostrel;

// Checks date formatting against known texts, with the time zone and the current time both under
// the tests' control. init() sets TZ to central European rules and then installs fakeClock(), so
// the current time is whatever fakeNow holds and a test can move it while it runs. Expected texts
// are literals or are built at run time from the same system locale. TZ is process-wide state and
// has to be set before a local time is turned into seconds.
Q_DECLARE_METATYPE(Ostrel::DateFormatter::FormatType)

namespace {

// Central European time with its daylight-saving rules (EU, 1996 onwards).
const char centralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

// Switches the whole process to the POSIX zone rule tz. Changing the variable alone is not enough:
// tzset() makes the C library read it again, which localtime_r() is not required to do. Offsets in
// such rules count westwards, so "UTC-2" is two hours east.
void useTimeZone(const char *tz)
{
    qputenv("TZ", tz);
    tzset();
}

// Reads the fields as wall-clock time in the current TZ, so useTimeZone() must have run first.
// Under the central European rule, 08:05 on 17 June 2026 is 06:05 UTC.
qint64 localSeconds(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime)
        .toSecsSinceEpoch();
}

QString shortTime(qint64 t)
{
    return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(t).time(), QLocale::ShortFormat);
}

QString shortDateTime(qint64 t)
{
    return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(t), QLocale::ShortFormat);
}

// 2040-02-29 13:14:15 UTC, past the end of 32-bit time.
constexpr qint64 leapDay2040 = Q_INT64_C(2214134055);

} // namespace

class DateFormatterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fancy_data();
    void fancy();
    void fancyInvalidTime_data();
    void fancyInvalidTime();
    void fancyMovesTodayAfterMidnight();
    void fancyKeepsDaysAcrossDaylightSavingChange();

    void fixedStyles_data();
    void fixedStyles();
    void rfcZoneOffset_data();
    void rfcZoneOffset();
    void isoIsNineteenCharacters();

    void custom_data();
    void custom();
    void setCustomFormatSwitchesStyle();
    void formatDateCustomUsesItsStringAsPattern();
    void localized();
    void dateTimeOverload();
    void formatCurrentDateUsesTheClock();
    void unknownStyleGivesEmptyString();
    void threadsFormatIndependently();
};

void DateFormatterTest::initTestCase()
{
    // English texts: no catalogue for these tests.
    qputenv("OSTREL_LOCALEDIR", QByteArrayLiteral(OSTREL_BINARY_DIR "/no-such-locale-directory"));
    qunsetenv("LANGUAGE");
    // Has to run after the application object exists: QCoreApplication adopts the locale of the
    // environment when it is constructed and would overwrite an earlier call.
    setlocale(LC_ALL, "C.UTF-8");
}

// Runs before each data row. The zone comes first because localSeconds() depends on it; setting it
// again also undoes what fixedStyles() or rfcZoneOffset() left behind.
void DateFormatterTest::init()
{
    useTimeZone(centralEurope);
    // Wednesday, 17 June 2026, noon.
    fakeNow = localSeconds(2026, 6, 17, 12, 0);
    DateFormatterClock::setNowFunction(&fakeClock);
}

void DateFormatterTest::cleanup()
{
    DateFormatterClock::setNowFunction(nullptr);
}

// Rows sit at the edges between the outcomes, seen from Wednesday noon. Calendar days count, not
// elapsed time: 11 June 00:00:00 is 561600 seconds back and gets its weekday, while 10 June
// 23:59:59, one second earlier, gets the short date. That day is a Wednesday too, so its name
// would be ambiguous.
void DateFormatterTest::fancy_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("kind");

    // Qt Test calls this function before init(), so without this line the rows would be computed
    // in whichever zone happened to be active.
    useTimeZone(centralEurope);
    QTest::newRow("today in the morning") << localSeconds(2026, 6, 17, 8, 0) << "today";
    QTest::newRow("today at midnight") << localSeconds(2026, 6, 17, 0, 0) << "today";
    QTest::newRow("today, later than now") << localSeconds(2026, 6, 17, 23, 59, 59) << "today";
    QTest::newRow("yesterday late") << localSeconds(2026, 6, 16, 23, 0) << "yesterday";
    QTest::newRow("yesterday at midnight") << localSeconds(2026, 6, 16, 0, 0) << "yesterday";
    QTest::newRow("three days ago") << localSeconds(2026, 6, 14, 10, 30) << "weekday";
    QTest::newRow("six days ago at midnight") << localSeconds(2026, 6, 11, 0, 0) << "weekday";
    QTest::newRow("seven days ago, last second") << localSeconds(2026, 6, 10, 23, 59, 59) << "short";
    QTest::newRow("eight days ago") << localSeconds(2026, 6, 9, 12, 0) << "short";
    QTest::newRow("tomorrow") << localSeconds(2026, 6, 18, 0, 0) << "short";
}

void DateFormatterTest::fancy()
{
    QFETCH(qint64, time);
    QFETCH(QString, kind);

    QString expected;
    if (kind == QLatin1String("today")) {
        expected = QStringLiteral("Today ") + shortTime(time);
    } else if (kind == QLatin1String("yesterday")) {
        expected = QStringLiteral("Yesterday ") + shortTime(time);
    } else if (kind == QLatin1String("weekday")) {
        const QDate date = QDateTime::fromSecsSinceEpoch(time).date();
        expected = QLocale::system().dayName(date.dayOfWeek(), QLocale::LongFormat)
            + QLatin1Char(' ') + shortTime(time);
    } else {
        expected = shortDateTime(time);
    }
    const DateFormatter formatter(DateFormatter::FormatFancy);
    QCOMPARE(formatter.dateString(time), expected);
    QCOMPARE(DateFormatter::formatDate(DateFormatter::FormatFancy, time), expected);
}

// Zero is a real moment, the start of 1970 in UTC, but the fancy style must treat it as no time
// given.
void DateFormatterTest::fancyInvalidTime_data()
{
    QTest::addColumn<qint64>("time");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-5);
}

void DateFormatterTest::fancyInvalidTime()
{
    QFETCH(qint64, time);
    QCOMPARE(DateFormatter(DateFormatter::FormatFancy).dateString(time), QStringLiteral("unknown"));
}

// The same formatter object is used on both sides of midnight, so the test fails if the current
// day is fixed at construction.
void DateFormatterTest::fancyMovesTodayAfterMidnight()
{
    const DateFormatter formatter(DateFormatter::FormatFancy);
    const qint64 morning = localSeconds(2026, 6, 17, 8, 0);
    QCOMPARE(formatter.dateString(morning), QStringLiteral("Today ") + shortTime(morning));

    fakeNow = localSeconds(2026, 6, 18, 0, 0, 5);
    QCOMPARE(formatter.dateString(morning), QStringLiteral("Yesterday ") + shortTime(morning));
    const qint64 afterMidnight = localSeconds(2026, 6, 18, 0, 0, 1);
    QCOMPARE(formatter.dateString(afterMidnight), QStringLiteral("Today ") + shortTime(afterMidnight));
}

void DateFormatterTest::fancyKeepsDaysAcrossDaylightSavingChange()
{
    // 29 March 2026 has 23 hours in central Europe: 23:30 the evening before
    // is less than 86400 seconds before its end, and still yesterday.
    fakeNow = localSeconds(2026, 3, 29, 12, 0);
    // Taking 86400 seconds off the next midnight would start 29 March at 23:00 on the 28th, and
    // 23:30 would count as today.
    const qint64 evening = localSeconds(2026, 3, 28, 23, 30);
    QCOMPARE(DateFormatter(DateFormatter::FormatFancy).dateString(evening),
             QStringLiteral("Yesterday ") + shortTime(evening));

    // 25 October 2026 has 25 hours: its first hour is today, not yesterday.
    fakeNow = localSeconds(2026, 10, 25, 12, 0);
    // Here the same subtraction would start the day at 01:00, and 00:30 would count as yesterday.
    const qint64 earlyMorning = localSeconds(2026, 10, 25, 0, 30);
    QCOMPARE(DateFormatter(DateFormatter::FormatFancy).dateString(earlyMorning),
             QStringLiteral("Today ") + shortTime(earlyMorning));
}

// Times are absolute seconds, so no zone is needed while the rows are built. The ctime rows expect
// no line feed at the end, although the C function ctime() writes one.
void DateFormatterTest::fixedStyles_data()
{
    QTest::addColumn<DateFormatter::FormatType>("style");
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ctime, trimmed") << DateFormatter::FormatCTime << QByteArray("UTC0")
                                    << qint64(1000000000) << QStringLiteral("Sun Sep  9 01:46:40 2001");
    QTest::newRow("ctime after 2038") << DateFormatter::FormatCTime << QByteArray("UTC0") << leapDay2040
                                      << QStringLiteral("Wed Feb 29 13:14:15 2040");
    QTest::newRow("iso in local time") << DateFormatter::FormatIso << QByteArray("UTC-2")
                                       << qint64(1000000000) << QStringLiteral("2001-09-09 03:46:40");
    QTest::newRow("iso after 2038") << DateFormatter::FormatIso << QByteArray("UTC0") << leapDay2040
                                    << QStringLiteral("2040-02-29 13:14:15");
    QTest::newRow("rfc after 2038") << DateFormatter::FormatRfc << QByteArray("UTC0") << leapDay2040
                                    << QStringLiteral("Wed, 29 Feb 2040 13:14:15 +0000");
    // 120 days after 29 February is 28 June, when 13:14:15 UTC is 15:14:15 in central Europe.
    QTest::newRow("rfc after 2038 in summer time")
        << DateFormatter::FormatRfc << QByteArray(centralEurope) << leapDay2040 + 120 * 86400
        << QStringLiteral("Thu, 28 Jun 2040 15:14:15 +0200");
}

void DateFormatterTest::fixedStyles()
{
    QFETCH(DateFormatter::FormatType, style);
    QFETCH(QByteArray, tz);
    QFETCH(qint64, time);
    QFETCH(QString, expected);

    useTimeZone(tz.constData());
    QCOMPARE(DateFormatter(style).dateString(time), expected);
    QCOMPARE(DateFormatter::formatDate(style, time), expected);
}

// Rows carry a date instead of seconds, because the seconds for noon depend on a zone that is set
// only in the test body.
void DateFormatterTest::rfcZoneOffset_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("offset");

    // Named for the northern hemisphere. On Lord Howe Island the January date falls in daylight
    // saving: 10:30 plus 30 minutes gives +1100.
    const QDate winter(2026, 1, 15);
    const QDate summer(2026, 7, 15);
    QTest::newRow("one hour east, no daylight saving") << QByteArray("UTC-1") << summer << "+0100";
    QTest::newRow("utc") << QByteArray("UTC0") << winter << "+0000";
    QTest::newRow("five hours west, standard time") << QByteArray("EST5EDT") << winter << "-0500";
    QTest::newRow("five hours west, daylight saving") << QByteArray("EST5EDT") << summer << "-0400";
    QTest::newRow("five and a half hours east") << QByteArray("IST-5:30") << winter << "+0530";
    QTest::newRow("half-hour zone west, daylight saving") << QByteArray("NST3:30NDT") << summer << "-0230";
    QTest::newRow("central europe, summer") << QByteArray(centralEurope) << summer << "+0200";
    // Irish time: summer is standard time, winter the daylight-saving one.
    QTest::newRow("negative daylight saving in winter")
        << QByteArray("IST-1GMT0,M10.5.0,M3.5.0/1") << winter << "+0000";
    // This rule marks winter as the daylight-saving period although its clock is behind. Adding an
    // hour to the standard +0100 whenever that mark is set would give +0200 in winter.
    QTest::newRow("negative daylight saving in summer")
        << QByteArray("IST-1GMT0,M10.5.0,M3.5.0/1") << summer << "+0100";
    // Lord Howe Island: daylight saving is half an hour ahead.
    QTest::newRow("half-hour daylight saving")
        << QByteArray("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0") << winter << "+1100";
}

void DateFormatterTest::rfcZoneOffset()
{
    QFETCH(QByteArray, tz);
    QFETCH(QDate, date);
    QFETCH(QString, offset);

    useTimeZone(tz.constData());
    // Noon in the zone of the row, so the time part is 12:00:00 throughout and only the offset
    // varies.
    const qint64 t = QDateTime(date, QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch();
    const QString rfc = DateFormatter(DateFormatter::FormatRfc).dateString(t);
    QCOMPARE(rfc, QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("ddd, dd MMM yyyy ")) + QStringLiteral("12:00:00 ") + offset);
}

void DateFormatterTest::isoIsNineteenCharacters()
{
    const QString iso = DateFormatter(DateFormatter::FormatIso).dateString(localSeconds(2026, 6, 17, 8, 5, 9));
    QCOMPARE(iso, QStringLiteral("2026-06-17 08:05:09"));
    QCOMPARE(iso.size(), 19);
}

// The expected texts belong to the fixed moment in custom(), 08:05:09 on 17 June 2026, a whole
// second in summer time.
void DateFormatterTest::custom_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    QTest::newRow("only the first Z is the zone offset")
        << QStringLiteral("yyyy-MM-dd hh:mm Z Z") << QStringLiteral("2026-06-17 08:05 +0200 Z");
    QTest::newRow("pattern without Z is used unchanged")
        << QStringLiteral("dd.MM.yyyy hh:mm:ss") << QStringLiteral("17.06.2026 08:05:09");
    QTest::newRow("lower-case z is the milliseconds, not the zone")
        << QStringLiteral("ss.zzz") << QStringLiteral("09.000");
    QTest::newRow("empty pattern gives empty text") << QString() << QString();
}

void DateFormatterTest::custom()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    DateFormatter formatter(DateFormatter::FormatCustom);
    formatter.setCustomFormat(pattern);
    QCOMPARE(formatter.dateString(localSeconds(2026, 6, 17, 8, 5, 9)), expected);
}

void DateFormatterTest::setCustomFormatSwitchesStyle()
{
    DateFormatter formatter(DateFormatter::FormatIso);
    QCOMPARE(formatter.format(), DateFormatter::FormatIso);
    QVERIFY(formatter.customFormat().isEmpty());
    formatter.setCustomFormat(QStringLiteral("yyyy Z"));
    QCOMPARE(formatter.format(), DateFormatter::FormatCustom);
    QCOMPARE(formatter.customFormat(), QStringLiteral("yyyy Z"));
    QCOMPARE(formatter.dateString(localSeconds(2026, 1, 2, 3, 4)), QStringLiteral("2026 +0100"));

    // setCustomFormat() changed the style as a side effect; going back to a fixed style must not
    // discard the stored pattern.
    formatter.setFormat(DateFormatter::FormatIso);
    QCOMPARE(formatter.format(), DateFormatter::FormatIso);
    QCOMPARE(formatter.customFormat(), QStringLiteral("yyyy Z"));
}

void DateFormatterTest::formatDateCustomUsesItsStringAsPattern()
{
    // The third argument is the pattern for this style. In February 13:14 UTC is 14:14 in central
    // Europe. Without a pattern the text is empty.
    QCOMPARE(DateFormatter::formatDate(DateFormatter::FormatCustom, leapDay2040,
                                       QStringLiteral("dd.MM.yyyy hh:mm Z")),
             QStringLiteral("29.02.2040 14:14 +0100"));
    QCOMPARE(DateFormatter::formatDate(DateFormatter::FormatCustom, leapDay2040), QString());
}

void DateFormatterTest::localized()
{
    const qint64 t = localSeconds(2026, 6, 17, 8, 5, 9);
    const QDateTime dateTime = QDateTime::fromSecsSinceEpoch(t);
    // The last argument selects the short format when true and the long one when false. The empty
    // string leaves the system locale in charge.
    QCOMPARE(DateFormatter::formatDate(DateFormatter::FormatLocalized, t, QString(), true),
             QLocale::system().toString(dateTime, QLocale::ShortFormat));
    QCOMPARE(DateFormatter::formatDate(DateFormatter::FormatLocalized, t, QString(), false),
             QLocale::system().toString(dateTime, QLocale::LongFormat));
    const QString german = DateFormatter(DateFormatter::FormatLocalized)
                               .dateString(t, QStringLiteral("de_DE"), false);
    QCOMPARE(german, QLocale(QStringLiteral("de_DE")).toString(dateTime, QLocale::LongFormat));
    // Guards the comparison above: if both sides fell back to another locale they would still be
    // equal, but the German month name would be missing.
    QVERIFY2(german.contains(QStringLiteral("Juni")), qPrintable(german));
}

void DateFormatterTest::dateTimeOverload()
{
    // 06:05:09 UTC is 08:05:09 local. The moment decides, not the fields of the argument: at an
    // offset of -01:00 the same moment reads 05:05:09 and must give the same text.
    const QDateTime utc(QDate(2026, 6, 17), QTime(6, 5, 9), Qt::UTC);
    QCOMPARE(DateFormatter(DateFormatter::FormatIso).dateString(utc), QStringLiteral("2026-06-17 08:05:09"));
    QCOMPARE(DateFormatter(DateFormatter::FormatIso).dateString(utc.toOffsetFromUtc(-3600)),
             QStringLiteral("2026-06-17 08:05:09"));
    QCOMPARE(DateFormatter(DateFormatter::FormatFancy).dateString(QDateTime()), QStringLiteral("unknown"));
}

void DateFormatterTest::formatCurrentDateUsesTheClock()
{
    QCOMPARE(DateFormatter::formatCurrentDate(DateFormatter::FormatIso), QStringLiteral("2026-06-17 12:00:00"));
    QCOMPARE(DateFormatter::formatCurrentDate(DateFormatter::FormatCustom, QStringLiteral("hh:mm Z")),
             QStringLiteral("12:00 +0200"));
    QCOMPARE(DateFormatter::formatCurrentDate(DateFormatter::FormatFancy),
             QStringLiteral("Today ") + shortTime(fakeNow));
}

void DateFormatterTest::unknownStyleGivesEmptyString()
{
    QCOMPARE(DateFormatter(static_cast<DateFormatter::FormatType>(42)).dateString(fakeNow), QString());
}

void DateFormatterTest::threadsFormatIndependently()
{
    // Each thread formats its own time over and over; with a shared
    // localtime()/ctime() buffer the results would mix.
    useTimeZone("UTC0");
    // The four moments have different texts, so a mix-up shows. TZ is set before the threads start
    // because it acts on the whole process.
    const std::vector<qint64> times = { 1000000000, leapDay2040, 1700000000, 86400 * 365 };
    std::vector<QString> expectedIso, expectedCTime;
    for (const qint64 t : times) {
        expectedIso.push_back(DateFormatter(DateFormatter::FormatIso).dateString(t));
        expectedCTime.push_back(DateFormatter(DateFormatter::FormatCTime).dateString(t));
    }
    // One counter per thread. The elements are separate objects and need no lock;
    // std::vector<bool> would not do, as it packs its bits together.
    std::vector<int> mismatches(times.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // i is copied because the loop changes it. The vectors are captured by reference and
        // outlive the threads, which are joined below.
        threads.emplace_back([&, i] {
            const DateFormatter iso(DateFormatter::FormatIso);
            const DateFormatter ctime(DateFormatter::FormatCTime);
            for (int round = 0; round < 2000; ++round) {
                if (iso.dateString(times[i]) != expectedIso[i]
                    || ctime.dateString(times[i]) != expectedCTime[i]) {
                    // Only counted here: QVERIFY2 would return from the lambda and not from the
                    // test, so the check waits until after the join.
                    ++mismatches[i];
                }
            }
        });
    }
    // The counters may be read only after join(), and destroying a std::thread that is still
    // joinable terminates the program.
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        QVERIFY2(mismatches[i] == 0, qPrintable(expectedIso[i]));
    }
}

QTEST_GUILESS_MAIN(DateFormatterTest)
#include "tst_dateformatter.moc"
