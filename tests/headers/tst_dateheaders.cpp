// Date, Lines, Control, Mail-Copies-To, Newsgroups and Followup-To.
#include <QTest>

#include <ostrel/headers.h>

#include <QLocale>


using namespace Ostrel::Headers;

// Checks the date header and the small news headers, each parsed from raw bytes or filled by
// setters and then written back as 7-bit text and as Unicode. The table tests take their rows from
// the _data slot of the same name. The parsing tests compare both the values read and the normal
// form written, and some start from a header that already holds a value to show that a new one
// replaces it. Dates are also compared with Qt's own output over many days and offsets. The tests
// share no state, so they can run in any order.
class DateHeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateWrittenWithItsOffset_data();
    void dateWrittenWithItsOffset();
    void dateWrittenAsQtWritesIt();
    void dateRoundTrip();
    void newDateIsEmpty();
    void ageInDays();
    void lines_data();
    void lines();
    void control_data();
    void control();
    void setCancel();
    void mailCopiesTo_data();
    void mailCopiesTo();
    void mailCopiesToSetters();
    void newsgroups_data();
    void newsgroups();
    void followUpTo();
    void newsgroupsFromUnicode();
};

// Offsets are given to Qt in seconds and written as hours and minutes: 3600 becomes +0100, and -(3
// * 3600 + 30 * 60) = -12600 becomes -0330. The negative row needs the sign in front of both
// parts, with the minutes not negative themselves.
void DateHeadersTest::dateWrittenWithItsOffset_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("a Tuesday at +01:00")
        << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 3600)
        << QByteArray("Date: Tue, 05 Mar 2024 14:07:09 +0100");
    QTest::newRow("UTC") << QDateTime(QDate(2001, 11, 9), QTime(1, 8, 47), Qt::UTC)
                         << QByteArray("Date: Fri, 09 Nov 2001 01:08:47 +0000");
    QTest::newRow("a negative offset with minutes")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60))
        << QByteArray("Date: Fri, 31 Dec 1999 23:59:59 -0330");
}

void DateHeadersTest::dateWrittenWithItsOffset()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QByteArray, written);
    Date h;
    h.setDateTime(dateTime);
    QVERIFY(!h.isEmpty());
    QCOMPARE(h.as7BitString(true), written);
}

// The writer's own formatter against Qt's, in the C locale: every day of
// a leap year (every weekday and month), years of fewer digits, and
// offsets east and west, whole hours and not.
void DateHeadersTest::dateWrittenAsQtWritesIt()
{
    // Contains both signs, half hours, 45 minutes with a zero hour, and the wide offsets +1400 and
    // -1200.
    const int offsets[] = {0, 3600, -3600, 19800, -(9 * 3600 + 30 * 60), 14 * 3600, -12 * 3600, 45 * 60};
    const QDate days[] = {QDate(2024, 1, 1), QDate(999, 7, 4), QDate(1, 1, 1), QDate(9999, 12, 31), QDate(1970, 1, 1)};
    for (const QDate &first : days) {
        for (int day = 0; day < 366; ++day) {
            const QDate date = first.addDays(day);
            // Years above 9999 would need five digits. The start date 9999-12-31 therefore
            // contributes a single day before the loop is left.
            if (date.year() > 9999) {
                break;
            }
            const int offset = offsets[day % (sizeof offsets / sizeof *offsets)];
            // The remainders keep hour, minute and second in range while changing them at
            // different speeds. Day 30 of the first run, for example, is 2024-01-31 06:30:30 with
            // offset number 6, -1200.
            const QDateTime dateTime(date, QTime(day % 24, (day * 7) % 60, (day * 13) % 60), Qt::OffsetFromUTC, offset);
            // Qt's RFC 2822 format leaves out the weekday, so it is put in front by hand. The C
            // locale gives English day names whatever the system is set to.
            const QByteArray qtWritten = QLocale::c().toString(dateTime, QStringLiteral("ddd, ")).toLatin1()
                + dateTime.toString(Qt::RFC2822Date).toLatin1();
            Date h;
            h.setDateTime(dateTime);
            QCOMPARE(h.as7BitString(false), qtWritten);
        }
    }
}

// The instant is compared in UTC, 14:07:09 at +0100 being 13:07:09. The written form must still
// show the +0100 it was read with, so the header may not convert the time to UTC when storing it.
void DateHeadersTest::dateRoundTrip()
{
    Date h;
    h.from7BitString(QByteArray("Tue, 05 Mar 2024 14:07:09 +0100"));
    QCOMPARE(h.dateTime().toUTC(), QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC));
    QCOMPARE(h.as7BitString(false), QByteArray("Tue, 05 Mar 2024 14:07:09 +0100"));
    QCOMPARE(h.asUnicodeString(), QStringLiteral("Tue, 05 Mar 2024 14:07:09 +0100"));
    h.clear();
    QVERIFY(h.isEmpty());
}

void DateHeadersTest::newDateIsEmpty()
{
    Date h;
    QVERIFY(h.isEmpty());
    QVERIFY(h.as7BitString(true).isEmpty());
    // There is no 30 February, so the QDateTime is invalid. Setting such a value leaves the header
    // empty, and isEmpty() is the way to notice it.
    h.setDateTime(QDateTime(QDate(2024, 2, 30), QTime(0, 0)));
    QVERIFY(h.isEmpty());
}

// Yesterday at noon has to count as 1 at any hour of today, even in the morning when fewer than 24
// hours have passed. The age is thus a difference of calendar dates and not of elapsed hours.
void DateHeadersTest::ageInDays()
{
    Date h;
    h.setDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)));
    QCOMPARE(h.ageInDays(), 1);
    h.setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(h.ageInDays(), 0);
}

// Comments and white space before the number are skipped and text after it is ignored. When no
// digits are found, parse() fails, the number is -1 and nothing is written.
void DateHeadersTest::lines_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("a number") << QByteArray("42") << true << 42 << QByteArray("Lines: 42");
    QTest::newRow("a number followed by junk") << QByteArray(" 42 junk") << true << 42 << QByteArray("Lines: 42");
    QTest::newRow("a comment before the number") << QByteArray("(count) 7") << true << 7 << QByteArray("Lines: 7");
    QTest::newRow("no digits") << QByteArray("abc") << false << -1 << QByteArray();
    QTest::newRow("an empty value") << QByteArray() << false << -1 << QByteArray();
}

void DateHeadersTest::lines()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, parsed);
    QFETCH(int, number);
    QFETCH(QByteArray, written);
    Lines h;
    // Starts from a valid number so that a failed parse is seen to clear it; otherwise the two
    // failing rows would still report 5.
    h.setNumberOfLines(5);
    const char *cursor = raw.constData();
    QCOMPARE(h.parse(cursor, raw.constData() + raw.size()), parsed);
    QCOMPARE(h.numberOfLines(), number);
    QCOMPARE(h.isEmpty(), !parsed);
    QCOMPARE(h.as7BitString(true), written);
    QCOMPARE(h.asUnicodeString(), parsed ? QString::number(number) : QString());
}

// The value is divided at the first white space into a type and a parameter. Further words stay in
// the parameter, as in "comp.lang.c moderated", and the tab is written as a space. The type keeps
// its spelling, but isCancel() ignores case.
void DateHeadersTest::control_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("parameter");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("cancel with an identifier") << QByteArray("cancel <id@example.org>") << QByteArray("cancel")
                                               << QByteArray("<id@example.org>") << true
                                               << QByteArray("Control: cancel <id@example.org>");
    QTest::newRow("CANCEL in upper case") << QByteArray("CANCEL <id@example.org>") << QByteArray("CANCEL")
                                          << QByteArray("<id@example.org>") << true
                                          << QByteArray("Control: CANCEL <id@example.org>");
    QTest::newRow("one word") << QByteArray("checkgroups") << QByteArray("checkgroups") << QByteArray() << false
                              << QByteArray("Control: checkgroups");
    QTest::newRow("a tab after the word") << QByteArray("newgroup\tcomp.lang.c moderated") << QByteArray("newgroup")
                                          << QByteArray("comp.lang.c moderated") << false
                                          << QByteArray("Control: newgroup comp.lang.c moderated");
}

void DateHeadersTest::control()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, parameter);
    QFETCH(bool, cancel);
    QFETCH(QByteArray, written);
    Control h;
    h.from7BitString(raw);
    QCOMPARE(h.controlType(), type);
    QCOMPARE(h.parameter(), parameter);
    QCOMPARE(h.isCancel(), cancel);
    QCOMPARE(h.as7BitString(true), written);
}

void DateHeadersTest::setCancel()
{
    Control h;
    QVERIFY(h.isEmpty());
    const char *empty = "";
    // Begin and end are the same pointer, which makes an empty range; a value without any word is
    // refused. The pointer itself is not null.
    QVERIFY(!h.parse(empty, empty));
    h.setCancel("<id@example.org>");
    QVERIFY(h.isCancel());
    QCOMPARE(h.as7BitString(false), QByteArray("cancel <id@example.org>"));
}

// The four keywords are recognized in any case and written as the two forms "poster" and "nobody".
// An address counts as a wish for copies and is written as an address.
void DateHeadersTest::mailCopiesTo_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("always");
    QTest::addColumn<bool>("never");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("poster") << QByteArray("poster") << true << false << QByteArray("poster");
    QTest::newRow("Always") << QByteArray("Always") << true << false << QByteArray("poster");
    QTest::newRow("nobody") << QByteArray("nobody") << false << true << QByteArray("nobody");
    QTest::newRow("NEVER") << QByteArray("NEVER") << false << true << QByteArray("nobody");
    QTest::newRow("an address") << QByteArray("Ann <ann@example.net>") << true << false
                                << QByteArray("Ann <ann@example.net>");
    // Six bytes is also the length of "poster", "always" and "nobody", so a keyword check that
    // looked at the length alone would take this address for one of them.
    QTest::newRow("an address of six bytes") << QByteArray("a@b.cd") << true << false << QByteArray("a@b.cd");
}

void DateHeadersTest::mailCopiesTo()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, always);
    QFETCH(bool, never);
    QFETCH(QByteArray, written);
    MailCopiesTo h;
    h.from7BitString(raw);
    QCOMPARE(h.alwaysCopy(), always);
    QCOMPARE(h.neverCopy(), never);
    QVERIFY(!h.isEmpty());
    QCOMPARE(h.as7BitString(false), written);
    QCOMPARE(h.as7BitString(true), QByteArray("Mail-Copies-To: ") + written);
    h.clear();
    QVERIFY(h.isEmpty());
    QVERIFY(!h.alwaysCopy());
    QVERIFY(!h.neverCopy());
}

void DateHeadersTest::mailCopiesToSetters()
{
    MailCopiesTo h;
    // A new header writes its name with nothing after it when asked for the type, unlike Date,
    // which writes an empty string in that state.
    QCOMPARE(h.as7BitString(true), QByteArray("Mail-Copies-To: "));
    h.from7BitString(QByteArray("ann@example.net"));
    // The address read before must go: if it stayed, the header would still ask for copies. The
    // two setters each undo the other.
    h.setNeverCopy();
    QVERIFY(h.neverCopy());
    QVERIFY(!h.alwaysCopy());
    QCOMPARE(h.as7BitString(false), QByteArray("nobody"));
    QCOMPARE(h.asUnicodeString(), QStringLiteral("nobody"));
    h.setAlwaysCopy();
    QVERIFY(!h.neverCopy());
    QCOMPARE(h.asUnicodeString(), QStringLiteral("poster"));
}

// Commas and white space both separate names, and a comma with spaces around it counts as one
// separator. Two commas in a row keep an empty name between them, which is written back, while a
// comma at the end adds none. White space alone parses to an empty list.
void DateHeadersTest::newsgroups_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QVector<QByteArray>>("groups");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("a space after the comma") << QByteArray("a.b, c.d") << QVector<QByteArray>{"a.b", "c.d"}
                                             << QByteArray("a.b,c.d");
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x0bc"
    // would read the "c" of the next name as part of the number.
    QTest::newRow("a VT between names") << QByteArray("a.b\x0b" "c.d") << QVector<QByteArray>{"a.b", "c.d"}
                                        << QByteArray("a.b,c.d");
    QTest::newRow("an FF with spaces between names") << QByteArray("a.b \x0c c.d") << QVector<QByteArray>{"a.b", "c.d"}
                                                     << QByteArray("a.b,c.d");
    QTest::newRow("two commas in a row") << QByteArray("a.b,,c.d") << QVector<QByteArray>{"a.b", "", "c.d"}
                                         << QByteArray("a.b,,c.d");
    QTest::newRow("a trailing comma") << QByteArray("a.b,") << QVector<QByteArray>{"a.b"} << QByteArray("a.b");
    QTest::newRow("a bare CR and LF between names") << QByteArray("a.b\r\rc.d\n") << QVector<QByteArray>{"a.b", "c.d"}
                                                    << QByteArray("a.b,c.d");
    QTest::newRow("white space only") << QByteArray(" \t ") << QVector<QByteArray>() << QByteArray();
}

void DateHeadersTest::newsgroups()
{
    QFETCH(QByteArray, raw);
    QFETCH(QVector<QByteArray>, groups);
    QFETCH(QByteArray, written);
    Newsgroups h;
    const char *cursor = raw.constData();
    QVERIFY(h.parse(cursor, raw.constData() + raw.size()));
    QCOMPARE(h.groups(), groups);
    // Counts list entries, so more than one name makes a crosspost, and an empty name between two
    // commas counts as well.
    QCOMPARE(h.isCrossposted(), groups.size() > 1);
    QCOMPARE(h.as7BitString(false), written);
    QCOMPARE(h.asUnicodeString(), QString::fromUtf8(written));
}

// Uses the same list format as Newsgroups under another header name. setGroups() replaces the
// parsed list, which is why the crosspost flag goes back to false.
void DateHeadersTest::followUpTo()
{
    FollowUpTo h;
    h.from7BitString(QByteArray("comp.lang.c++, comp.std.c++"));
    QCOMPARE(h.as7BitString(true), QByteArray("Followup-To: comp.lang.c++,comp.std.c++"));
    QVERIFY(h.isCrossposted());
    h.setGroups({"one.group"});
    QVERIFY(!h.isCrossposted());
    QCOMPARE(h.as7BitString(true), QByteArray("Followup-To: one.group"));
}

// The charset passed in is not used even though ISO-8859-1 could hold the name: the header reports
// UTF-8 and stores the group as UTF-8 bytes. There "ä" takes two bytes, C3 A4, and
// asUnicodeString() has to decode them the same way.
void DateHeadersTest::newsgroupsFromUnicode()
{
    Newsgroups h;
    h.fromUnicodeString(QString::fromUtf8("de.talk.käse"), "ISO-8859-1");
    QCOMPARE(h.rfc2047Charset(), QByteArray("UTF-8"));
    QCOMPARE(h.groups(), QVector<QByteArray>{QString::fromUtf8("de.talk.käse").toUtf8()});
    QCOMPARE(h.asUnicodeString(), QString::fromUtf8("de.talk.käse"));
}

// A QCoreApplication is enough, since none of these tests needs a window or a display.
QTEST_GUILESS_MAIN(DateHeadersTest)

#include "tst_dateheaders.moc"
