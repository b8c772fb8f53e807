// Date and time values: the date-time of RFC 2822 section 3.3 with the
// obsolete forms of section 4.3 (named and military zones, two- and
// three-digit years), the asctime() layout, and "dd/MM/yy HH:mm:ss".
#include "foundation/logging_p.h"

#include <ostrel/headerparsing.h>

#include <algorithm>

#include <climits>
#include <cstring>

namespace Ostrel {
namespace HeaderParsing {

namespace {

const char *const dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

const char *const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct TimeZone {
    const char *name;
    long secsEastOfGMT;
};

// zone of RFC 2822 section 3.3 and obs-zone of section 4.3 (the military
// letters with the offsets RFC 822 gave them; there is no "J"), and a few
// names seen in the wild.
const TimeZone timeZones[] = {
    {"GMT", 0},       {"UT", 0},        {"EDT", -4 * 3600}, {"EST", -5 * 3600},
    {"CDT", -5 * 3600}, {"CST", -6 * 3600}, {"MDT", -6 * 3600}, {"MST", -7 * 3600},
    {"PDT", -7 * 3600}, {"PST", -8 * 3600}, {"CET", 3600},    {"MET", 3600},
    {"UTC", 0},       {"CEST", 7200},   {"BST", 3600},      {"Z", 0},
    {"A", -1 * 3600}, {"B", -2 * 3600}, {"C", -3 * 3600},   {"D", -4 * 3600},
    {"E", -5 * 3600}, {"F", -6 * 3600}, {"G", -7 * 3600},   {"H", -8 * 3600},
    {"I", -9 * 3600}, {"K", -10 * 3600}, {"L", -11 * 3600}, {"M", -12 * 3600},
    {"N", 1 * 3600},  {"O", 2 * 3600},  {"P", 3 * 3600},    {"Q", 4 * 3600},
    {"R", 5 * 3600},  {"S", 6 * 3600},  {"T", 7 * 3600},    {"U", 8 * 3600},
    {"V", 9 * 3600},  {"W", 10 * 3600}, {"X", 11 * 3600},   {"Y", 12 * 3600},
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Index of the three-letter name at `scursor` in `names`, or -1.
template<int N>
int findThreeLetterName(const char *scursor, const char *const send, const char *const (&names)[N])
{
    if (send - scursor < 3) {
        return -1;
    }
    for (int i = 0; i < N; ++i) {
        if (qstrnicmp(scursor, names[i], 3) == 0) {
            return i;
        }
    }
    return -1;
}

// day-name = "Mon" / "Tue" / ...        (RFC 2822 section 3.3)
bool parseDayName(const char *&scursor, const char *const send)
{
    if (findThreeLetterName(scursor, send, dayNames) < 0) {
        return false;
    }
    scursor += 3;
    return true;
}

// month-name = "Jan" / "Feb" / ...      (RFC 2822 section 3.3)
bool parseMonthName(const char *&scursor, const char *const send, int &month)
{
    const int index = findThreeLetterName(scursor, send, monthNames);
    if (index < 0) {
        return false;
    }
    month = index + 1;
    scursor += 3;
    return true;
}

bool findTimeZone(const QPair<const char *, int> &name, long &secsEastOfGMT)
{
    for (const TimeZone &zone : timeZones) {
        if (int(std::strlen(zone.name)) == name.second && qstrnicmp(name.first, zone.name, uint(name.second)) == 0) {
            secsEastOfGMT = zone.secsEastOfGMT;
            return true;
        }
    }
    return false;
}

// zone = (( "+" / "-" ) 4DIGIT) / obs-zone   (RFC 2822 sections 3.3, 4.3)
// and the "+HH:MM" form some writers use.
bool parseNumericZone(const char *&scursor, const char *const send, long &secsEastOfGMT, bool &timeZoneKnown)
{
    const int sign = *scursor++ == '-' ? -1 : 1;
    if (scursor == send) {
        return false;
    }
    int value = 0;
    int hours = 0;
    int minutes = 0;
    const int digits = parseDigits(scursor, send, value);
    if (digits == 4) {
        hours = value / 100;
        minutes = value % 100;
    } else if (digits == 2 && scursor != send && *scursor == ':') {
        hours = value;
        ++scursor;
        if (parseDigits(scursor, send, minutes) != 2) {
            return false;
        }
    } else {
        return false;
    }
    secsEastOfGMT = sign * (hours * 60L + minutes) * 60L;
    // "-0000": the local time zone is unknown (RFC 2822 section 3.3)
    timeZoneKnown = !(sign < 0 && secsEastOfGMT == 0);
    return true;
}

bool parseZoneName(const char *&scursor, const char *const send, long &secsEastOfGMT, bool &timeZoneKnown)
{
    if (*scursor == '"') {
        ++scursor;
        if (scursor == send) {
            return false;
        }
    }
    QPair<const char *, int> name;
    if (!parseToken(scursor, send, name, TokenPlain)) {
        return false;
    }
    if (scursor != send && *scursor == '"') {
        ++scursor;
    }
    if (findTimeZone(name, secsEastOfGMT)) {
        timeZoneKnown = true;
    } else {
        OSTREL_TOKENIZER_WARNING << "unknown time zone: \"" << QByteArray(name.first, name.second).constData() << "\"";
        secsEastOfGMT = 0;
        timeZoneKnown = false;
    }
    return true;
}

// year = 4*DIGIT; obs-year = [CFWS] 2*DIGIT [CFWS]  (RFC 2822 sections 3.3, 4.3)
// Two-digit years from 0 to 49 are 20yy, from 50 on 19yy; three-digit
// years count from 1900. False for a year before 1900.
bool completeYear(int &year)
{
    if (year < 50) {
        year += 2000;
    } else if (year < 1000) {
        year += 1900;
    } else if (year < 1900) {
        return false;
    }
    return true;
}

} // namespace

int parseDigits(const char *&scursor, const char *const send, int &result)
{
    qint64 value = 0;
    int digits = 0;
    for (; scursor != send && isDigit(*scursor); ++scursor, ++digits) {
        if (value < INT_MAX) { // saturates instead of overflowing
            value = std::min<qint64>(value * 10 + (*scursor - '0'), INT_MAX);
        }
    }
    result = int(value);
    return digits;
}

// time = time-of-day FWS zone
// time-of-day = hour ":" minute [ ":" second ]   (RFC 2822 section 3.3)
bool parseTime(const char *&scursor, const char *const send, int &hour, int &min, int &sec, long &secsEastOfGMT,
               bool &timeZoneKnown, bool isCRLF)
{
    eatCFWS(scursor, send, isCRLF);
    if (parseDigits(scursor, send, hour) == 0) {
        return false;
    }
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != ':') {
        return false;
    }
    ++scursor;
    eatCFWS(scursor, send, isCRLF);
    if (parseDigits(scursor, send, min) == 0) {
        return false;
    }

    eatCFWS(scursor, send, isCRLF);
    sec = 0;
    if (scursor != send && *scursor == ':') {
        ++scursor;
        eatCFWS(scursor, send, isCRLF);
        if (parseDigits(scursor, send, sec) == 0) {
            return false;
        }
    }

    eatCFWS(scursor, send, isCRLF);
    if (scursor == send || isDigit(*scursor)) { // no zone (asctime: the year follows)
        secsEastOfGMT = 0;
        timeZoneKnown = false;
        return true;
    }
    timeZoneKnown = true;
    if (*scursor == '+' || *scursor == '-') {
        return parseNumericZone(scursor, send, secsEastOfGMT, timeZoneKnown);
    }
    return parseZoneName(scursor, send, secsEastOfGMT, timeZoneKnown);
}

// date-time = [ day-of-week "," ] date FWS time [CFWS]
// date = day month year                          (RFC 2822 section 3.3)
// and asctime(): day-name month-name day time year
bool parseDateTime(const char *&scursor, const char *const send, QDateTime &result, bool isCRLF)
{
    result = QDateTime();

    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }

    // [ day-of-week "," ]
    if (parseDayName(scursor, send)) {
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
        if (*scursor == ',') {
            ++scursor;
        }
        eatCFWS(scursor, send, isCRLF);
    }

    int month = 0;
    bool monthFirst = false;
    if (scursor != send && !isDigit(*scursor) && parseMonthName(scursor, send, month)) {
        monthFirst = true;
        eatCFWS(scursor, send, isCRLF);
    }

    // day
    if (scursor == send) {
        return false;
    }
    int day = 0;
    if (parseDigits(scursor, send, day) == 0) {
        return false;
    }
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    if (*scursor == ',') {
        ++scursor;
    }

    // month
    if (!monthFirst && !parseMonthName(scursor, send, month)) {
        return false;
    }
    if (scursor == send) {
        return false;
    }
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }

    // year, unless the time comes first (asctime)
    int year = 0;
    bool hasYear = false;
    const bool timeComesFirst = send - scursor >= 4 && (scursor[1] == ':' || scursor[2] == ':');
    if (!timeComesFirst) {
        if (parseDigits(scursor, send, year) == 0) {
            return false;
        }
        hasYear = true;
    }

    eatCFWS(scursor, send, isCRLF);
    if (scursor == send && hasYear) { // a date without a time
        if (!completeYear(year)) {
            return false;
        }
        result = QDateTime(QDate(year, month, day), QTime(0, 0, 0), Qt::OffsetFromUTC, 0);
        return result.isValid();
    }

    int hour = 0;
    int minute = 0;
    int second = 0;
    long secsEastOfGMT = 0;
    bool timeZoneKnown = false;
    if (!parseTime(scursor, send, hour, minute, second, secsEastOfGMT, timeZoneKnown, isCRLF)) {
        return false;
    }

    if (!hasYear) {
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send || parseDigits(scursor, send, year) == 0) {
            return false;
        }
    }
    if (!completeYear(year)) {
        return false;
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) {
        return false;
    }
    result = QDateTime(date, time, Qt::OffsetFromUTC, int(secsEastOfGMT));
    return result.isValid();
}

// "dd/MM/yy HH:mm:ss", read as 20yy, in local time.
bool parseQDateTime(const char *&scursor, const char *const send, QDateTime &result, bool isCRLF)
{
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    // The layout has a fixed width: on success all of it was read.
    const int length = int(std::min<qint64>(send - scursor, 17));
    const QString text = QString::fromLatin1(scursor, length);
    result = QDateTime::fromString(text, QStringLiteral("dd/MM/yy HH:mm:ss"));
    if (!result.isValid()) { // an invalid value would not stay invalid through addYears()
        return false;
    }
    result = result.addYears(100);
    if (!result.isValid()) {
        return false;
    }
    scursor += length;
    return true;
}

} // namespace HeaderParsing
} // namespace Ostrel
