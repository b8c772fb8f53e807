// The library's texts through the installed message catalogues.
//
// The catalogues are looked up in $OSTREL_LOCALEDIR, by default the build
// tree's locale directory; point it at an installation's share/locale to
// check that. With OSTREL_TEST_WITHOUT_CATALOGUE set, every text must come
// back in English.
#include <ostrel/dateformatter.h>
#include <ostrel/mdn.h>

#include "lingot/lingot_p.h"
#include "services/dateformatter_p.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <clocale>
#include <libintl.h>
#include <ctime>

using namespace Ostrel;

namespace {

// Checks the texts the library gives a user, in German and in English, by asking for them while
// the language is switched inside one process. initTestCase fixes the catalogue directory, the
// time zone and the clock, and the later tests build on all three. Expected times come from
// localSeconds and shortTime, and the actual texts from fancy, MDN::descriptionFor or the lingot
// functions. useLanguage must run before a text is fetched, since the language is process-wide
// state that one test leaves behind for the next. fakeNow is what the formatter takes as the
// present through fakeClock, which makes "today" and "yesterday" the same on each run.
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

// Reads the arguments as local time, so the result depends on TZ. It gives the intended moment
// once initTestCase has set the zone.
qint64 localSeconds(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch();
}

// Formats with the system locale rather than a fixed pattern, so expected texts follow the time
// format of the machine the test runs on.
QString shortTime(qint64 t)
{
    return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(t).time(), QLocale::ShortFormat);
}

// gettext ignores LANGUAGE in the "C" locale, but not in "C.UTF-8", which
// glibc always has. Setting the text domain again drops the translations
// gettext has cached for the previous language.
void useLanguage(const char *language)
{
    qputenv("LANGUAGE", language);
    setlocale(LC_ALL, "C.UTF-8");
    // textdomain(nullptr) merely returns the current domain name, so the domain itself stays as it
    // was; the call is made for its effect on the cache.
    textdomain(textdomain(nullptr));
}

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void germanTexts_data();
    void germanTexts();
    void contextSeparatesTexts();
    void languageWithoutCatalogueGivesEnglish_data();
    void languageWithoutCatalogueGivesEnglish();

private:
    QString fancy(qint64 t) const;
    // Set once in initTestCase; chooses between the German and the English expectation in
    // germanTexts and contextSeparatesTexts.
    bool m_withCatalogue = true;
};

void TranslationsTest::initTestCase()
{
    // True for an unset variable and for an empty one, so an empty value also selects the build
    // tree.
    if (qEnvironmentVariableIsEmpty("OSTREL_LOCALEDIR")) {
        qputenv("OSTREL_LOCALEDIR", QByteArrayLiteral(OSTREL_BINARY_DIR "/locale"));
    }
    // Being set is enough here: even an empty value switches the catalogue expectations off.
    m_withCatalogue = !qEnvironmentVariableIsSet("OSTREL_TEST_WITHOUT_CATALOGUE");
    const QString catalogue = QFile::decodeName(qgetenv("OSTREL_LOCALEDIR"))
        + QStringLiteral("/de/LC_MESSAGES/libostrel5.mo");
    if (m_withCatalogue) {
        // gettext falls back to the English text silently when a catalogue is missing. Failing
        // here names the missing file, and QtTest then runs none of the test functions.
        QVERIFY2(QFile::exists(catalogue), qPrintable(catalogue + QStringLiteral(" is missing")));
    }

    // The zone is spelled out as a rule, so no time zone database is needed. Summer time applies
    // in June, two hours ahead of UTC, which makes noon in the line for fakeNow 10:00 UTC. It has
    // to be set before the first localSeconds call.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    fakeNow = localSeconds(2026, 6, 17, 12, 0); // a Wednesday
    DateFormatterClock::setNowFunction(&fakeClock);
}

void TranslationsTest::cleanupTestCase()
{
    DateFormatterClock::setNowFunction(nullptr);
}

// Builds a new formatter for each call, so no formatter object lives across a change of language.
QString TranslationsTest::fancy(qint64 t) const
{
    return DateFormatter(DateFormatter::FormatFancy).dateString(t);
}

// The "text" column is only a key. QtTest builds all rows before the first one runs, so the real
// text is fetched in germanTexts, after the switch to German.
void TranslationsTest::germanTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");

    useLanguage("en");
    const qint64 morning = localSeconds(2026, 6, 17, 8, 0);
    // Only 13 hours before the fake noon, yet on the previous date: "Yesterday" has to follow the
    // calendar day, not a span of 24 hours.
    const qint64 lastNight = localSeconds(2026, 6, 16, 23, 0);
    const qint64 sunday = localSeconds(2026, 6, 14, 9, 30);
    const QString sundayText = QLocale::system().dayName(7) + QLatin1Char(' ') + shortTime(sunday);

    QTest::newRow("fancy today") << QStringLiteral("today") << QStringLiteral("Today ") + shortTime(morning)
                                 << QStringLiteral("Heute ") + shortTime(morning);
    QTest::newRow("fancy yesterday")
        << QStringLiteral("yesterday") << QStringLiteral("Yesterday ") + shortTime(lastNight)
        << QStringLiteral("Gestern ") + shortTime(lastNight);
    // Both languages expect the same text, because the day name and the time are taken from
    // QLocale and not from the catalogue. Qt counts days from Monday as 1, so 7 is Sunday.
    QTest::newRow("fancy weekday with its context") << QStringLiteral("weekday") << sundayText << sundayText;
    QTest::newRow("fancy invalid time with its context")
        << QStringLiteral("unknown") << QStringLiteral("unknown") << QStringLiteral("unbekannt");
    // The ${...} placeholders must survive translation letter for letter; descriptionFor returns
    // them unfilled.
    QTest::newRow("disposition displayed, placeholders kept")
        << QStringLiteral("displayed")
        << QStringLiteral("The message sent on ${date} to ${to} with subject \"${subject}\" has been "
                          "displayed. This is no guarantee that the message has been read or understood.")
        << QStringLiteral("Die Nachricht, die am ${date} an ${to} mit dem Betreff \u201e${subject}\u201c "
                          "gesendet wurde, wurde angezeigt. Das ist keine Garantie daf\u00fcr, dass die "
                          "Nachricht gelesen oder verstanden wurde.");
    QTest::newRow("disposition failed")
        << QStringLiteral("failed")
        << QStringLiteral("Generation of a Message Disposition Notification for the message sent on "
                          "${date} to ${to} with subject \"${subject}\" failed. Reason is given in the "
                          "Failure: header field below.")
        << QStringLiteral("Die Erzeugung einer Empfangsbest\u00e4tigung (MDN) f\u00fcr die Nachricht, die am "
                          "${date} an ${to} mit dem Betreff \u201e${subject}\u201c gesendet wurde, ist "
                          "fehlgeschlagen. Den Grund nennt das Kopfzeilenfeld \u201eFailure:\u201c weiter unten.");
}

void TranslationsTest::germanTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, english);
    QFETCH(QString, german);

    QString actual;
    useLanguage("de");
    if (text == QLatin1String("today")) {
        actual = fancy(localSeconds(2026, 6, 17, 8, 0));
    } else if (text == QLatin1String("yesterday")) {
        actual = fancy(localSeconds(2026, 6, 16, 23, 0));
    } else if (text == QLatin1String("weekday")) {
        actual = fancy(localSeconds(2026, 6, 14, 9, 30));
    } else if (text == QLatin1String("unknown")) {
        actual = fancy(0);
    } else if (text == QLatin1String("displayed")) {
        actual = MDN::descriptionFor(MDN::TypeDisplayed);
    } else {
        // Takes every key not named above, so a new row needs its own branch or it is compared
        // with the text for TypeFailed.
        actual = MDN::descriptionFor(MDN::TypeFailed);
    }
    // Without a catalogue the language is still German, which shows that a failed lookup falls
    // back to English.
    QCOMPARE(actual, m_withCatalogue ? german : english);
}

void TranslationsTest::contextSeparatesTexts()
{
    useLanguage("de");
    const QString expected = m_withCatalogue ? QStringLiteral("unbekannt") : QStringLiteral("unknown");
    QCOMPARE(lingotdc(OSTREL_TRANSLATION_DOMAIN, "invalid time specified", "unknown"), expected);
    // Another context, or none, is another text: the English one comes back,
    // never the joined lookup key.
    QCOMPARE(lingotdc(OSTREL_TRANSLATION_DOMAIN, "some other context", "unknown"), QStringLiteral("unknown"));
    QCOMPARE(lingotd(OSTREL_TRANSLATION_DOMAIN, "unknown"), QStringLiteral("unknown"));
    // gettext answers an empty message id with the header entry of the catalogue. The wrapper has
    // to return an empty text instead of that header.
    QCOMPARE(lingotd(OSTREL_TRANSLATION_DOMAIN, ""), QString());
}

void TranslationsTest::languageWithoutCatalogueGivesEnglish_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::newRow("french, not translated") << QByteArray("fr");
    QTest::newRow("english") << QByteArray("en");
}

// Expects English with or without the German catalogue, so m_withCatalogue plays no part here.
void TranslationsTest::languageWithoutCatalogueGivesEnglish()
{
    QFETCH(QByteArray, language);
    useLanguage("de"); // fill gettext's cache with German first
    (void)fancy(localSeconds(2026, 6, 17, 8, 0));
    useLanguage(language.constData());

    const qint64 morning = localSeconds(2026, 6, 17, 8, 0);
    QCOMPARE(fancy(morning), QStringLiteral("Today ") + shortTime(morning));
    // A negative time counts as invalid, just as 0 does in germanTexts.
    QCOMPARE(fancy(-5), QStringLiteral("unknown"));
    QVERIFY(MDN::descriptionFor(MDN::TypeProcessed).startsWith(QStringLiteral("The message sent on ${date}")));
}

QTEST_GUILESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
