#ifndef OSTREL_TOOL_SCANLINEWRITER_H
#define OSTREL_TOOL_SCANLINEWRITER_H

#include "scanformatter.h"

#include <ostrel/dateformatter.h>

#include <QDateTime>
#include <QString>

namespace OstrelTool {

// How scan lines show dates: a formatter style and the narrowest date column.
struct DateStyle {
    Ostrel::DateFormatter::FormatType format = Ostrel::DateFormatter::FormatFancy;
    bool shortForm = false;
    QString pattern;
    int width = 16;
};

// The columns of every line of one scan, fixed before the first line is made.
struct ScanLineLayout {
    DateStyle style;
    int dateWidth = 0;
};

// The layout for a scan: the date column as wide as the widest form of the style.
ScanLineLayout scanLineLayout(const DateStyle &style);

// What a scan line shows of one message.
struct ScanRecord {
    QDateTime date; // invalid when there is no date at all
    bool dateFromEnvelope = false; // the message has no usable Date: the date is its mbox envelope's
    QString sender; // the first author's display name, else address
    QString subject;
    bool hasAttachment = false;
};

// The record of a parsed message whose mbox envelope (if any) has the given date.
ScanRecord scanRecord(Ostrel::Message &message, const QDateTime &envelopeDate);

/**
 * Makes the scan lines for a person: number, date, sender, a + for a message
 * with attachments, subject; a * after the date when it is the envelope's.
 * The date formatter caches the end of today, so every thread needs a
 * writer of its own; writers made from one layout make the same lines.
 */
class ScanLineWriter : public ScanFormatter
{
public:
    explicit ScanLineWriter(const ScanLineLayout &layout);

    QString line(qint64 number, const ScanRecord &record) const;

protected:
    QString messageLine(const ScanItem &item, Ostrel::Message &message) override;
    QString failedLine(const ScanItem &item, const QString &reason) override;

private:
    Ostrel::DateFormatter m_formatter;
    ScanLineLayout m_layout;
};

} // namespace OstrelTool

#endif
