/*
 * Makes file names for message parts and writes each part to a file of its own. NewFileWriter
 * tries a name as given, then numbered variants, and remembers for each name how far the numbering
 * got. A candidate is taken when this writer has already used it or when creating it fails with
 * EEXIST. write() uses names as they come; sanitizeFileName() is a separate step for the caller.
 */
#include "safefilename.h"

#include "localfiles.h"
#include "localnames.h"

#include <ostrel/util.h>

#include <QMimeDatabase>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace OstrelTool {

namespace {

const int maximumExtensionChars = 16;
const int maximumAttempts = 100000;

QString suffixForType(const QByteArray &mimeType)
{
    // Looked up before the MIME database, so these types get the same suffix whatever the system's
    // database says. The types are in lower case to match the lowered input.
    static const struct {
        const char *type;
        const char *suffix;
    } known[] = {
        {"text/plain", "txt"},
        {"text/html", "html"},
        {"text/calendar", "ics"},
        {"text/csv", "csv"},
        {"application/pdf", "pdf"},
        {"application/zip", "zip"},
        {"application/pgp-signature", "asc"},
        {"application/pgp-encrypted", "asc"},
        {"application/octet-stream", "bin"},
        {"message/rfc822", "eml"},
        {"image/png", "png"},
        {"image/jpeg", "jpg"},
        {"image/gif", "gif"},
    };
    const QByteArray lower = mimeType.toLower();
    for (const auto &entry : known) {
        if (lower == entry.type) {
            return QLatin1String(entry.suffix);
        }
    }
    // A type the database does not know has no preferred suffix and ends up as "bin".
    const QString suffix = QMimeDatabase().mimeTypeForName(QString::fromLatin1(lower)).preferredSuffix();
    return suffix.isEmpty() ? QStringLiteral("bin") : suffix;
}

} // namespace

QString sanitizeFileName(const QString &proposed)
{
    return Ostrel::safeFileName(proposed);
}

QString fallbackFileName(const QString &path, const QByteArray &mimeType)
{
    return QStringLiteral("part-") + path + QLatin1Char('.') + suffixForType(mimeType);
}

QString numberedFileName(const QString &name, int number)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot is no extension, so ".profile" becomes ".profile-1", and neither is a tail of
    // more than 16 characters. "report.pdf" with 2 has its dot at 6, and 10 - 6 is within 17,
    // which gives "report-2.pdf". Only the last dot counts: "a.tar.gz" becomes "a.tar-2.gz".
    const bool hasExtension = dot > 0 && name.size() - dot <= maximumExtensionChars + 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    return stem + QLatin1Char('-') + QString::number(number) + extension;
}

NewFileWriter::NewFileWriter(const QString &directory)
    : m_directory(directory.isEmpty() ? QStringLiteral(".") : directory)
    , m_localDirectory(localNameOf(m_directory))
{
    // create() appends the bare name to this, so the slash has to be there.
    if (!m_localDirectory.endsWith('/')) {
        m_localDirectory += '/';
    }
}

bool NewFileWriter::write(const QString &name, const QByteArray &bytes, QString &path, QString &error)
{
    // A reference, so the count outlives the call: after "a.txt" and "a-1.txt" were written for
    // the same name, the next call starts at 2.
    int &number = m_nextNumber[name];
    for (int attempt = 0; attempt < maximumAttempts; ++attempt, ++number) {
        const QString candidate = number == 0 ? name : numberedFileName(name, number);
        // The candidate may have been written as a name in its own right: after "a.txt" and a part
        // really named "a-1.txt", a second "a.txt" moves on to "a-2.txt".
        if (m_written.contains(candidate)) {
            continue;
        }
        path = m_directory.endsWith(QLatin1Char('/')) ? m_directory + candidate
                                                      : m_directory + QLatin1Char('/') + candidate;
        bool exists = false;
        if (create(candidate, bytes, exists, error)) {
            m_written.insert(candidate);
            ++number;
            return true;
        }
        // Another number helps only when the name was taken. Any other failure ends the search
        // with the error that create() set.
        if (!exists) {
            return false;
        }
    }
    error = QStringLiteral("no free file name for '%1' in '%2'").arg(name, displayName(m_directory));
    return false;
}

// The name comes from the message, and is written as UTF-8 whatever the locale.
bool NewFileWriter::create(const QString &name, const QByteArray &bytes, bool &exists, QString &error)
{
    if (createNewFile(m_localDirectory + name.toUtf8(), bytes)) {
        return true;
    }
    // Saved at once, because the calls that build the message can change errno.
    const int errorNumber = errno;
    exists = errorNumber == EEXIST;
    if (!exists) {
        const QString path = displayName(m_directory) + QLatin1Char('/') + name;
        error = QStringLiteral("cannot create '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
    return false;
}

} // namespace OstrelTool
