/*
 * Makes the scan lines read by a person, in columns meant to line up over a whole scan.
 * scanLineLayout() fixes the date column first, by formatting sample dates; a writer built from
 * that layout then takes a parsed message through scanRecord(), which gathers the fields, and
 * line(), which pads and joins them. failedLine() builds its line apart and must keep the same
 * columns.
 */
#include "scanlinewriter.h"

#include "displaytext.h"
#include "scanfeed.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

namespace OstrelTool {

namespace {

// Numbers right-aligned in four columns, as MH's scan has them; larger ones take more.
const int numberWidth = 4;
const int senderWidth = 20;

void applyStyle(const DateStyle &style, Ostrel::DateFormatter &formatter)
{
    if (style.format == Ostrel::DateFormatter::FormatCustom) {
        formatter.setCustomFormat(style.pattern);
    }
}

// The width of the widest of a few dates that show every form of the style.
int widestSampleDate(const DateStyle &style)
{
    Ostrel::DateFormatter formatter(style.format);
    applyStyle(style, formatter);
    const QDateTime now = QDateTime::currentDateTime();
    // A minute ago, yesterday, three days ago and a fixed late-evening date, since a style may
    // word recent and older dates differently.
    const QDateTime samples[]
        = {now.addSecs(-60), now.addDays(-1), now.addDays(-3), QDateTime(QDate(2026, 9, 30), QTime(23, 59, 59))};
    int widest = 0;
    for (const QDateTime &sample : samples) {
        widest = qMax(widest, formatter.dateString(sample, QString(), style.shortForm).size());
    }
    return widest;
}

QString authorOf(const QVector<Ostrel::Types::Mailbox> &mailboxes)
{
    if (mailboxes.isEmpty()) {
        return QString();
    }
    const Ostrel::Types::Mailbox &first = mailboxes.first();
    return first.hasName() ? first.name() : first.addrSpec().asString();
}

// An author that comes out empty counts as no From at all, so a From field without mailboxes falls
// through to Sender.
QString senderOf(Ostrel::Message &message)
{
    if (const Ostrel::Headers::From *from = message.from(false)) {
        const QString author = authorOf(from->mailboxes());
        if (!author.isEmpty()) {
            return author;
        }
    }
    if (const Ostrel::Headers::Sender *sender = message.sender(false)) {
        return authorOf(sender->mailboxes());
    }
    return QString();
}

} // namespace

ScanLineLayout scanLineLayout(const DateStyle &style)
{
    ScanLineLayout layout;
    layout.style = style;
    // The style's width is a minimum: with 16, samples up to 11 long give 16, samples up to 24
    // long give 24.
    layout.dateWidth = qMax(style.width, widestSampleDate(style));
    return layout;
}

ScanRecord scanRecord(Ostrel::Message &message, const QDateTime &envelopeDate)
{
    ScanRecord record;
    if (const Ostrel::Headers::Date *date = message.date(false)) {
        if (!date->isEmpty()) {
            record.date = date->dateTime();
        }
    }
    // The envelope steps in only when the Date field gave no valid time; the flag becomes the * in
    // line().
    if (!record.date.isValid() && envelopeDate.isValid()) {
        record.date = envelopeDate;
        record.dateFromEnvelope = true;
    }
    record.sender = senderOf(message);
    if (const Ostrel::Headers::Subject *subject = message.subject(false)) {
        record.subject = subject->asUnicodeString();
    }
    record.hasAttachment = Ostrel::hasAttachment(&message);
    return record;
}

// The formatter takes its format from the parameter, not from m_layout, which is declared later
// and so not yet constructed.
ScanLineWriter::ScanLineWriter(const ScanLineLayout &layout)
    : m_formatter(layout.style.format)
    , m_layout(layout)
{
    applyStyle(layout.style, m_formatter);
}

QString ScanLineWriter::messageLine(const ScanItem &item, Ostrel::Message &message)
{
    return line(item.number, scanRecord(message, item.message.envelopeDate()));
}

QString ScanLineWriter::failedLine(const ScanItem &item, const QString &reason)
{
    Q_UNUSED(reason); // standard error says why
    // The four spaces before the text stand for the gap, the blank attachment mark and its space,
    // so the text starts where line() puts the subject.
    return QString::number(item.number).rightJustified(numberWidth) + QStringLiteral("  ")
        + QStringLiteral("-").leftJustified(m_layout.dateWidth) + QStringLiteral("  ")
        + fitToWidth(QStringLiteral("-"), senderWidth) + QStringLiteral("    (unreadable)");
}

QString ScanLineWriter::line(qint64 number, const ScanRecord &record) const
{
    const QString date = record.date.isValid()
        ? m_formatter.dateString(record.date, QString(), m_layout.style.shortForm)
        : QStringLiteral("-");
    const QString sender = record.sender.isEmpty() ? QStringLiteral("-") : readableLine(record.sender);
    const QString subject = record.subject.isEmpty() ? QStringLiteral("(no subject)") : readableLine(record.subject);
    // Justifying pads but does not cut: number 7 gets three spaces before it, while 12345 takes
    // five columns and shifts the rest of its line.
    return QString::number(number).rightJustified(numberWidth) + QStringLiteral("  ")
        + readableLine(date).leftJustified(m_layout.dateWidth) + (record.dateFromEnvelope ? QLatin1Char('*') : QLatin1Char(' '))
        + QLatin1Char(' ') + fitToWidth(sender, senderWidth) + QStringLiteral("  ")
        + (record.hasAttachment ? QLatin1Char('+') : QLatin1Char(' ')) + QLatin1Char(' ') + subject;
}

} // namespace OstrelTool
