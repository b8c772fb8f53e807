#ifndef OSTREL_TOOL_SCANLINEWRITER_H
#define OSTREL_TOOL_SCANLINEWRITER_H

#include <ostrel/dateformatter.h>

#include <QString>

namespace OstrelTool {

struct ScanRecord;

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
    int numberWidth = 1;
    int dateWidth = 0;
};

// The layout for a scan of count messages: the date column as wide as the widest form of the style.
ScanLineLayout scanLineLayout(const DateStyle &style, int count);

/**
 * Makes the output line of a message. The date formatter caches the end of
 * today, so every thread needs a writer of its own; writers made from one
 * layout make the same lines.
 */
class ScanLineWriter
{
public:
    explicit ScanLineWriter(const ScanLineLayout &layout);
    ScanLineWriter(const ScanLineWriter &) = delete;
    ScanLineWriter &operator=(const ScanLineWriter &) = delete;

    QString line(int index, const ScanRecord &record) const;

private:
    Ostrel::DateFormatter m_formatter;
    ScanLineLayout m_layout;
};

} // namespace OstrelTool

#endif
