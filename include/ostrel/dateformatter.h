#ifndef OSTREL_DATEFORMATTER_H
#define OSTREL_DATEFORMATTER_H

#include <ostrel/ostrel_export.h>

#include <QDateTime>
#include <QString>

#include <memory>

namespace Ostrel {

class DateFormatterPrivate;

// Formats points in time for display, in one of six styles. Times are
// seconds since the epoch as a 64-bit count, so dates after 2038 work.
// A formatter belongs to one thread at a time.
class OSTREL_EXPORT DateFormatter
{
public:
    enum FormatType : int {
        FormatCTime = 0,     // the C library's ctime() text
        FormatLocalized = 1, // the locale's date and time, long or short
        FormatFancy = 2,     // "Today 08:00", "Yesterday 23:00", weekday, else short
        FormatIso = 3,       // "2026-12-22 08:00:00", local time
        FormatRfc = 4,       // "Tue, 22 Dec 2026 08:00:00 +0100"
        FormatCustom = 5     // a QDateTime pattern, "Z" standing for the zone offset
    };

    explicit DateFormatter(FormatType ftype = DateFormatter::FormatFancy);
    ~DateFormatter();

    FormatType format() const;
    void setFormat(FormatType ftype);

    // Stores the pattern and switches to FormatCustom.
    void setCustomFormat(const QString &format);
    QString customFormat() const;

    // lang names the locale of FormatLocalized (empty: the system locale);
    // shortFormat picks its short form. Both are ignored by the other styles.
    QString dateString(qint64 t, const QString &lang = QString(), bool shortFormat = true) const;
    QString dateString(const QDateTime &dt, const QString &lang = QString(),
                       bool shortFormat = true) const;

    // For FormatCustom, data is the pattern; otherwise the language name.
    static QString formatDate(FormatType ftype, qint64 t, const QString &data = QString(),
                              bool shortFormat = true);
    static QString formatCurrentDate(FormatType ftype, const QString &data = QString(),
                                     bool shortFormat = true);

private:
    Q_DISABLE_COPY(DateFormatter)
    const std::unique_ptr<DateFormatterPrivate> d_ptr;
};

} // namespace Ostrel

#endif
