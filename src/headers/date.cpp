// Date (RFC 2822 section 3.6.1).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"
#include "headers/namedheader_p.h"
#include "headers/newsheaders_p.h"
#include "headers/base_p.h"

#include <QLocale>

namespace Ostrel {
namespace Headers {

Date::Date()
    : Generics::Structured(new DatePrivate)
{
}

Date::~Date()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(Date, "Date")

namespace {

void appendDigits(QByteArray &out, int value, int digits)
{
    char buffer[4];
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(buffer, digits);
}

// date-time = day-of-week "," SP day SP month SP year SP hour ":" minute ":"
// second SP zone (RFC 5322 section 3.3), in English whatever the locale, as
// "ddd, " and Qt::RFC2822Date write it. Years outside 1 to 9999 and offsets
// of odd seconds are left to Qt (false).
bool appendDateTime(QByteArray &out, const QDateTime &dateTime)
{
    static const char dayNames[7][4] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char monthNames[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int offset = dateTime.offsetFromUtc();
    if (date.year() < 1 || date.year() > 9999 || offset % 60 != 0 || qAbs(offset) >= 100 * 3600) {
        return false;
    }
    out.reserve(out.size() + 31);
    out.append(dayNames[date.dayOfWeek() - 1], 3);
    out.append(", ", 2);
    appendDigits(out, date.day(), 2);
    out.append(' ');
    out.append(monthNames[date.month() - 1], 3);
    out.append(' ');
    appendDigits(out, date.year(), 4);
    out.append(' ');
    appendDigits(out, time.hour(), 2);
    out.append(':');
    appendDigits(out, time.minute(), 2);
    out.append(':');
    appendDigits(out, time.second(), 2);
    out.append(offset < 0 ? " -" : " +", 2);
    const int minutes = qAbs(offset) / 60;
    appendDigits(out, minutes / 60, 2);
    appendDigits(out, minutes % 60, 2);
    return true;
}

} // namespace

// date-time = [ day-of-week "," ] date FWS time [CFWS]; the offset is the
// one the value carries.
QByteArray Date::as7BitString(bool withHeaderType) const
{
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const Date);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    // A value that was no date goes back as it came: dropping it would
    // leave the message without the Date it must have.
    if (!d->dateTime.isValid()) {
        return result + d->unread;
    }
    if (!appendDateTime(result, d->dateTime)) {
        result += QLocale::c().toString(d->dateTime, QStringLiteral("ddd, ")).toLatin1();
        result += d->dateTime.toString(Qt::RFC2822Date).toLatin1();
    }
    return result;
}

void Date::clear()
{
    Q_D(Date);
    d->touch();
    d->dateTime = QDateTime();
    d->unread.clear();
}

bool Date::isEmpty() const
{
    Q_D(const Date);
    return (d->dateTime.isNull() || !d->dateTime.isValid()) && d->unread.isEmpty();
}

bool Date::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Date);
    const char *const start = scursor;
    d->unread.clear();
    if (HeaderParsing::parseDateTime(scursor, send, d->dateTime, isCRLF)) {
        return true;
    }
    // A looser reading, from the start again.
    const char *cursor = start;
    if (HeaderParsing::parseQDateTime(cursor, send, d->dateTime, isCRLF)) {
        scursor = cursor;
        return true;
    }
    d->unread = Generics::unreadValue(start, send);
    if (d->unread.isEmpty()) {
        return false; // no value at all: a message without a Date, where that matters
    }
    recordHeaderDefect(Defect::InvalidDate, start, [&] {
        return QStringLiteral("the value %1 is no date and time (RFC 5322 section 3.3)")
            .arg(quotedExcerpt(start, send));
    });
    return false;
}

QDateTime Date::dateTime() const
{
    Q_D(const Date);
    return d->dateTime;
}

void Date::setDateTime(const QDateTime &dt)
{
    Q_D(Date);
    d->touch();
    d->dateTime = dt;
    d->unread.clear();
}

int Date::ageInDays() const
{
    Q_D(const Date);
    return static_cast<int>(d->dateTime.date().daysTo(QDate::currentDate()));
}

} // namespace Headers
} // namespace Ostrel
