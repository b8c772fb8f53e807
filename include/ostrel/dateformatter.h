#ifndef OSTREL_DATEFORMATTER_H
#define OSTREL_DATEFORMATTER_H

#include <ostrel/ostrel_export.h>

#include <QDateTime>
#include <QString>

#include <memory>

namespace Ostrel {

class DateFormatterPrivate;

/**
 * Formats points in time for display, in one of six styles.
 *
 * Times are seconds since the epoch as a 64-bit count, shown in the local
 * time zone (the TZ in force, read again at each call); where the C
 * library's time_t is 64 bits wide, dates after 2038 work. A time the
 * style cannot show gives an empty string.
 *
 * \reentrant The static functions are thread-safe.
 */
class OSTREL_EXPORT DateFormatter
{
public:
    /** The styles. */
    enum FormatType : int {
        FormatCTime = 0,     ///< the C library's ctime() text, "Tue Dec 22 08:00:00 2026"
        FormatLocalized = 1, ///< the locale's date and time, in its long or short form
        FormatFancy = 2,     ///< "Today 08:00", "Yesterday 23:00", the weekday within a week, else the short form; "unknown" for 0 and before
        FormatIso = 3,       ///< "2026-12-22 08:00:00", local time
        FormatRfc = 4,       ///< "Tue, 22 Dec 2026 08:00:00 +0100" (RFC 5322 section 3.3), English names in any locale
        FormatCustom = 5     ///< a QDateTime pattern, its first "Z" standing for the zone offset ("+0100")
    };

    /** Makes a formatter of the style \a ftype. */
    explicit DateFormatter(FormatType ftype = DateFormatter::FormatFancy);
    /** Destroys the formatter. */
    ~DateFormatter();

    /** Returns the style. */
    FormatType format() const;
    /** Sets the style to \a ftype; a custom pattern stays for a later FormatCustom. */
    void setFormat(FormatType ftype);

    /** Stores the pattern \a format and switches to FormatCustom. */
    void setCustomFormat(const QString &format);
    /** Returns the pattern of FormatCustom; empty when none was set (FormatCustom then gives empty strings). */
    QString customFormat() const;

    /**
     * Returns the time \a t (seconds since the epoch) in this formatter's
     * style. \a lang names the locale of FormatLocalized (empty: the system
     * locale) and \a shortFormat picks its short form; the other styles
     * ignore both (FormatFancy uses the system locale).
     */
    QString dateString(qint64 t, const QString &lang = QString(), bool shortFormat = true) const;
    /**
     * As the other overload, for the date-time \a dt, shown in local time,
     * with \a lang and \a shortFormat; an invalid \a dt counts as the time
     * 0 ("unknown" in FormatFancy).
     */
    QString dateString(const QDateTime &dt, const QString &lang = QString(),
                       bool shortFormat = true) const;

    /**
     * Returns the time \a t in the style \a ftype, as a formatter of that
     * style would. For FormatCustom \a data is the pattern; for the others
     * it is the language name of FormatLocalized. \a shortFormat as in
     * dateString(). \threadsafe
     */
    static QString formatDate(FormatType ftype, qint64 t, const QString &data = QString(),
                              bool shortFormat = true);
    /** As formatDate(), with \a ftype, \a data and \a shortFormat, for the current time. \threadsafe */
    static QString formatCurrentDate(FormatType ftype, const QString &data = QString(),
                                     bool shortFormat = true);

private:
    Q_DISABLE_COPY(DateFormatter)
    const std::unique_ptr<DateFormatterPrivate> d_ptr;
};

} // namespace Ostrel

#endif
