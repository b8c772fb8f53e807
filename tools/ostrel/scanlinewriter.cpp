#include "scanlinewriter.h"

#include "displaytext.h"
#include "scanengine.h"

#include <QDateTime>

namespace OstrelTool {

namespace {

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
    const QDateTime samples[]
        = {now.addSecs(-60), now.addDays(-1), now.addDays(-3), QDateTime(QDate(2026, 9, 30), QTime(23, 59, 59))};
    int widest = 0;
    for (const QDateTime &sample : samples) {
        widest = qMax(widest, formatter.dateString(sample, QString(), style.shortForm).size());
    }
    return widest;
}

} // namespace

ScanLineLayout scanLineLayout(const DateStyle &style, int count)
{
    ScanLineLayout layout;
    layout.style = style;
    layout.numberWidth = QString::number(count).size();
    layout.dateWidth = qMax(style.width, widestSampleDate(style));
    return layout;
}

ScanLineWriter::ScanLineWriter(const ScanLineLayout &layout)
    : m_formatter(layout.style.format)
    , m_layout(layout)
{
    applyStyle(layout.style, m_formatter);
}

QString ScanLineWriter::line(int index, const ScanRecord &record) const
{
    const QString number = QString::number(index + 1).rightJustified(m_layout.numberWidth);
    if (!record.readable) {
        return number + QStringLiteral("  ") + QStringLiteral("-").leftJustified(m_layout.dateWidth)
            + QStringLiteral("  ") + fitToWidth(QStringLiteral("-"), senderWidth) + QStringLiteral("    (unreadable)");
    }
    const QString date = record.date.isValid()
        ? m_formatter.dateString(record.date, QString(), m_layout.style.shortForm)
        : QStringLiteral("-");
    const QString sender = record.sender.isEmpty() ? QStringLiteral("-") : readableLine(record.sender);
    const QString subject = record.subject.isEmpty() ? QStringLiteral("(no subject)") : readableLine(record.subject);
    return number + QStringLiteral("  ") + readableLine(date).leftJustified(m_layout.dateWidth) + QStringLiteral("  ")
        + fitToWidth(sender, senderWidth) + QStringLiteral("  ")
        + (record.hasAttachment ? QLatin1Char('+') : QLatin1Char(' ')) + QLatin1Char(' ') + subject;
}

} // namespace OstrelTool
