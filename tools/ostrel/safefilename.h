#ifndef OSTREL_TOOL_SAFEFILENAME_H
#define OSTREL_TOOL_SAFEFILENAME_H

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace OstrelTool {

// The library's safeFileName(): a file name from a message made safe to
// create in a chosen directory; empty when nothing usable is left.
QString sanitizeFileName(const QString &proposed);

// A name for a part without one: "part-1.2.pdf", from its path and media type.
QString fallbackFileName(const QString &path, const QByteArray &mimeType);

// "report.pdf" -> "report-2.pdf": the name with a number before its extension.
QString numberedFileName(const QString &name, int number);

/**
 * Writes new files into one directory: each under its name, or when that
 * is taken under the next numbered name ("report-1.pdf", "report-2.pdf",
 * ...). Never replaces an existing file or follows a link: a file is
 * created only where there was nothing (O_CREAT | O_EXCL), so a name is
 * tried by creating it, without looking first. The numbers already handed
 * out per name are remembered, so that N files of one name cost about N
 * tries, not N squared.
 */
class NewFileWriter
{
public:
    // The directory as named on the command line (see argumentsOf()), in any encoding.
    explicit NewFileWriter(const QString &directory);

    // On success path is the file written; otherwise error says why not.
    bool write(const QString &name, const QByteArray &bytes, QString &path, QString &error);

private:
    // Creates the file; false with exists set when there is already something of that name.
    bool create(const QString &name, const QByteArray &bytes, bool &exists, QString &error);

    QString m_directory; // as named on the command line (see localNameOf())
    QByteArray m_localDirectory; // its bytes, with a "/" after them
    QHash<QString, int> m_nextNumber; // per name asked for: the number to try next
    QSet<QString> m_written;          // the names this writer created
};

} // namespace OstrelTool

#endif
