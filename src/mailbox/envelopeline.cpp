// The mbox envelope line: "From " sender SP date (asctime layout).
#include "mailbox/envelopeline_p.h"

#include <ostrel/headerparsing.h>

#include <cstdio>

namespace Ostrel {
namespace MailboxInternal {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The index just after the sender word that starts at begin.
int senderEnd(const QByteArray &line, int begin)
{
    int i = begin;
    bool quoted = false;
    while (i < line.size()) {
        const char c = line.at(i);
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) {
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (isBlank(c)) {
            break;
        }
        ++i;
    }
    return i;
}

int skipBlanks(const QByteArray &line, int i)
{
    while (i < line.size() && isBlank(line.at(i))) {
        ++i;
    }
    return i;
}

bool hasEnvelopePrefix(const QByteArray &line)
{
    return line.startsWith(envelopePrefix);
}

// A byte that would end the word or the line it is written in.
bool breaksTheWord(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
}

} // namespace

QByteArray envelopeSender(const QByteArray &fromLine)
{
    if (!hasEnvelopePrefix(fromLine)) {
        return QByteArray();
    }
    const int begin = skipBlanks(fromLine, envelopePrefixLength);
    return fromLine.mid(begin, senderEnd(fromLine, begin) - begin);
}

QDateTime envelopeDate(const QByteArray &fromLine)
{
    if (!hasEnvelopePrefix(fromLine)) {
        return QDateTime();
    }
    const int senderBegin = skipBlanks(fromLine, envelopePrefixLength);
    const int dateBegin = skipBlanks(fromLine, senderEnd(fromLine, senderBegin));
    const char *cursor = fromLine.constData() + dateBegin;
    const char *const end = fromLine.constData() + fromLine.size();
    QDateTime date;
    // The date follows the asctime() layout, "Tue Dec  1 08:00:00 2026", which
    // the header grammar reads as well; "remote from HOST" may follow it.
    if (!HeaderParsing::parseDateTime(cursor, end, date, false) || !date.isValid()) {
        return QDateTime();
    }
    return date.toUTC();
}

bool isEnvelopeLine(const QByteArray &line)
{
    return !envelopeSender(line).isEmpty() && envelopeDate(line).isValid();
}

bool opensMailbox(const QByteArray &line)
{
    if (!hasEnvelopePrefix(line)) {
        return false;
    }
    // A whole envelope line opens an mbox as it separates its messages,
    // whatever its sender looks like; a "From" field is no envelope line.
    const int afterName = skipBlanks(line, envelopePrefixLength - 1);
    const bool isHeaderField = afterName < line.size() && line.at(afterName) == ':';
    return (!isHeaderField && !envelopeSender(line).isEmpty()) || isEnvelopeLine(line);
}

QByteArray makeEnvelopeLine(const QByteArray &sender, const QDateTime &date)
{
    static const char *const dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const monthNames[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QByteArray word = sender.isEmpty() ? QByteArrayLiteral("MAILER-DAEMON") : sender;
    for (char &c : word) {
        if (breaksTheWord(c)) {
            c = '_';
        }
    }
    const QDateTime utc = (date.isValid() ? date : QDateTime::currentDateTimeUtc()).toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    char stamp[64];
    // asctime(): "Www Mmm dd hh:mm:ss yyyy", the day of the month padded with a space.
    const int length = std::snprintf(stamp, sizeof(stamp), "%s %s %2d %02d:%02d:%02d %d",
                                     dayNames[day.dayOfWeek() - 1], monthNames[day.month() - 1], day.day(),
                                     time.hour(), time.minute(), time.second(), day.year());
    return QByteArray(envelopePrefix) + word + ' ' + QByteArray(stamp, qBound(0, length, int(sizeof(stamp)) - 1));
}

} // namespace MailboxInternal
} // namespace Ostrel
