#include <ostrel/dateformatter.h>

#include "lingot/lingot_p.h"
#include "services/dateformatter_p.h"

#include <QLocale>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Ostrel {

namespace DateFormatterClock {

namespace {
std::atomic<NowFunction> nowFunction{ nullptr };
}

void setNowFunction(NowFunction now)
{
    nowFunction.store(now);
}

qint64 now()
{
    const NowFunction function = nowFunction.load();
    return function ? function() : static_cast<qint64>(std::time(nullptr));
}

} // namespace DateFormatterClock

namespace {

// tzset() when TZ is not what this thread saw last. localtime_r() reads
// the zone once and not again; tzset() reads it anew only when TZ changed,
// under the C library's time-zone lock, which threads formatting dates at
// once would otherwise take twice a date.
void followTimeZoneSetting()
{
    thread_local bool seen = false;
    thread_local QByteArray lastSetting;
    const char *const setting = std::getenv("TZ");
    const bool unchanged = seen && (setting ? !lastSetting.isNull() && lastSetting == setting : lastSetting.isNull());
    if (unchanged) {
        return;
    }
    tzset();
    lastSetting = setting ? QByteArray(setting) : QByteArray();
    seen = true;
}

// The broken-down local time of t. The reentrant form keeps formatters on
// different threads off the C library's shared buffer; the zone as TZ
// sets it now, as localtime() reads it.
bool toLocalTime(qint64 t, std::tm &result)
{
    const std::time_t time = static_cast<std::time_t>(t);
    if (static_cast<qint64>(time) != t) {
        return false; // beyond a 32-bit time_t
    }
    followTimeZoneSetting();
    return localtime_r(&time, &result) != nullptr;
}

// The UTC offset of t as "+hhmm" or "-hhmm" (RFC 2822 section 3.3 zone).
QByteArray zoneOffsetString(qint64 t)
{
    std::tm local = {};
    if (!toLocalTime(t, local)) {
        return QByteArray();
    }
#if defined(Q_OS_UNIX)
    // tm_gmtoff is the offset in force at t, also in zones whose
    // daylight-saving time is not one hour ahead of standard time.
    const long east = local.tm_gmtoff;
#else
    long east = -static_cast<long>(_timezone);
    if (local.tm_isdst > 0) {
        east += 3600;
    }
#endif
    const long seconds = east < 0 ? -east : east;
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%c%02ld%02ld", east < 0 ? '-' : '+', seconds / 3600,
                  (seconds % 3600) / 60);
    return QByteArray(buffer);
}

QDateTime localDateTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime);
}

// The local date and time of t, at the UTC offset in force then. Read with
// localtime_r(): Qt's local time conversions take a process-wide lock
// (for tzset() and mktime()) that threads formatting dates at once would
// queue on. The wall clock is the same; the zone is a plain offset.
QDateTime localWallClock(qint64 t)
{
#if defined(Q_OS_UNIX)
    std::tm local = {};
    if (toLocalTime(t, local) && local.tm_sec <= 59) { // a leap second 60 is no QTime
        return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                         QTime(local.tm_hour, local.tm_min, local.tm_sec), Qt::OffsetFromUTC,
                         int(local.tm_gmtoff));
    }
#endif
    return localDateTime(t);
}

// The last second of the local day that holds t.
qint64 endOfDayOf(qint64 t)
{
    const QDate day = localDateTime(t).date();
    return QDateTime(day, QTime(23, 59, 59), Qt::LocalTime).toSecsSinceEpoch();
}

} // namespace

class DateFormatterPrivate
{
public:
    explicit DateFormatterPrivate(DateFormatter::FormatType type)
        : formatType(type)
    {
    }

    QString cTime(qint64 t) const;
    QString localized(qint64 t, const QString &lang, bool shortFormat) const;
    QString fancy(qint64 t);
    QString iso(qint64 t) const;
    QString rfc(qint64 t) const;
    QString custom(qint64 t) const;

    DateFormatter::FormatType formatType;
    qint64 endOfToday = 0;
    QDate today; // the local date of endOfToday
    QString customPattern;
};

QString DateFormatterPrivate::cTime(qint64 t) const
{
    const std::time_t time = static_cast<std::time_t>(t);
    if (static_cast<qint64>(time) != t) {
        return QString();
    }
    followTimeZoneSetting();
    char buffer[64] = {}; // ctime_r needs 26 bytes
    if (!ctime_r(&time, buffer)) {
        return QString(); // a year that does not fit its layout
    }
    return QString::fromLatin1(buffer).trimmed();
}

QString DateFormatterPrivate::localized(qint64 t, const QString &lang, bool shortFormat) const
{
    const QLocale locale = lang.isEmpty() ? QLocale::system() : QLocale(lang);
    return locale.toString(localDateTime(t), shortFormat ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString DateFormatterPrivate::fancy(qint64 t)
{
    if (t <= 0) {
        // TRANSLATORS: shown in place of a date that is missing or not valid
        return lingotdc(OSTREL_TRANSLATION_DOMAIN, "invalid time specified", "unknown");
    }
    const qint64 now = DateFormatterClock::now();
    if (endOfToday < now) {
        endOfToday = endOfDayOf(now);
        today = localWallClock(endOfToday).date();
    }

    const QLocale locale = QLocale::system();
    // The short formats show no zone, so the wall clock alone is enough.
    const QDateTime dateTime = localWallClock(t);
    if (t > endOfToday) {
        return locale.toString(dateTime, QLocale::ShortFormat);
    }
    // Counted in calendar days, not in multiples of 86400 seconds, so that
    // the day of a daylight-saving change keeps its boundaries at midnight.
    const qint64 daysAgo = dateTime.date().daysTo(today);
    const QString time = locale.toString(dateTime.time(), QLocale::ShortFormat);
    if (daysAgo == 0) {
        // TRANSLATORS: %1 is the time of day
        return lingotStringd(OSTREL_TRANSLATION_DOMAIN, "Today %1").subs(time, 0, QLatin1Char(' ')).toString();
    }
    if (daysAgo == 1) {
        // TRANSLATORS: %1 is the time of day
        return lingotStringd(OSTREL_TRANSLATION_DOMAIN, "Yesterday %1")
            .subs(time, 0, QLatin1Char(' '))
            .toString();
    }
    if (daysAgo < 7) {
        const QString weekday = locale.dayName(dateTime.date().dayOfWeek(), QLocale::LongFormat);
        // TRANSLATORS: a day of the last week and the time of day
        return lingotStringdc(OSTREL_TRANSLATION_DOMAIN, "1. weekday, 2. time", "%1 %2")
            .subs(weekday, 0, QLatin1Char(' '))
            .subs(time, 0, QLatin1Char(' '))
            .toString();
    }
    return locale.toString(dateTime, QLocale::ShortFormat);
}

QString DateFormatterPrivate::iso(qint64 t) const
{
    std::tm local = {};
    if (!toLocalTime(t, local)) {
        return QString();
    }
    char buffer[64] = {};
    const std::size_t length = std::strftime(buffer, sizeof(buffer) - 1, "%Y-%m-%d %H:%M:%S", &local);
    return QString::fromLatin1(buffer, static_cast<int>(length));
}

QString DateFormatterPrivate::rfc(qint64 t) const
{
    // RFC 2822 section 3.3 names days and months in English, whatever the locale.
    return QLocale::c().toString(localDateTime(t), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "))
        + QString::fromLatin1(zoneOffsetString(t));
}

QString DateFormatterPrivate::custom(qint64 t) const
{
    if (customPattern.isEmpty()) {
        return QString();
    }
    QString pattern = customPattern;
    // Only the first "Z" stands for the zone offset.
    const int zone = pattern.indexOf(QLatin1Char('Z'));
    if (zone >= 0) {
        pattern.replace(zone, 1, QString::fromLatin1(zoneOffsetString(t)));
    }
    return localDateTime(t).toString(pattern);
}

DateFormatter::DateFormatter(FormatType ftype)
    : d_ptr(new DateFormatterPrivate(ftype))
{
}

DateFormatter::~DateFormatter() = default;

DateFormatter::FormatType DateFormatter::format() const
{
    return d_ptr->formatType;
}

void DateFormatter::setFormat(FormatType ftype)
{
    d_ptr->formatType = ftype;
}

void DateFormatter::setCustomFormat(const QString &format)
{
    d_ptr->customPattern = format;
    d_ptr->formatType = FormatCustom;
}

QString DateFormatter::customFormat() const
{
    return d_ptr->customPattern;
}

QString DateFormatter::dateString(qint64 t, const QString &lang, bool shortFormat) const
{
    switch (d_ptr->formatType) {
    case FormatCTime:
        return d_ptr->cTime(t);
    case FormatLocalized:
        return d_ptr->localized(t, lang, shortFormat);
    case FormatFancy:
        // Renews the cached end of today; the formatter stays logically const.
        return d_ptr->fancy(t);
    case FormatIso:
        return d_ptr->iso(t);
    case FormatRfc:
        return d_ptr->rfc(t);
    case FormatCustom:
        return d_ptr->custom(t);
    }
    return QString();
}

QString DateFormatter::dateString(const QDateTime &dt, const QString &lang, bool shortFormat) const
{
    // An invalid date-time has no seconds since the epoch; it counts as the
    // time 0, which the fancy style calls "unknown". The seconds since the
    // epoch are the same in UTC, local time or any offset: no conversion to
    // local time (which takes the C library's time-zone lock three times)
    // is needed for them.
    const qint64 t = dt.isValid() ? dt.toSecsSinceEpoch() : 0;
    return dateString(t, lang, shortFormat);
}

QString DateFormatter::formatDate(FormatType ftype, qint64 t, const QString &data, bool shortFormat)
{
    DateFormatter formatter(ftype);
    if (ftype == FormatCustom) {
        formatter.setCustomFormat(data);
    }
    return formatter.dateString(t, data, shortFormat);
}

QString DateFormatter::formatCurrentDate(FormatType ftype, const QString &data, bool shortFormat)
{
    return formatDate(ftype, DateFormatterClock::now(), data, shortFormat);
}

} // namespace Ostrel
