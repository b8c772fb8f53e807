#ifndef OSTREL_TOOL_SAFEFILENAME_H
#define OSTREL_TOOL_SAFEFILENAME_H

#include <QByteArray>
#include <QString>

namespace OstrelTool {

/**
 * A file name taken from a message, made safe to create inside a chosen
 * directory: only its last path component (after "/" or "\"), without
 * control and invisible formatting characters, without leading dots,
 * blanks and dashes, at most 200 bytes of UTF-8 (the extension kept).
 * Empty when nothing usable is left.
 */
QString sanitizeFileName(const QString &proposed);

// A name for a part without one: "part-1.2.pdf", from its path and media type.
QString fallbackFileName(const QString &path, const QByteArray &mimeType);

// "report.pdf" -> "report-2.pdf": the name with a number before its extension.
QString numberedFileName(const QString &name, int number);

/**
 * Writes the bytes into a new file in the directory under the name, or
 * under the first numbered name that does not exist yet: never replaces an
 * existing file or follows a link. On success path is the file written.
 */
bool writeNewFile(const QString &directory, const QString &name, const QByteArray &bytes, QString &path,
                  QString &error);

} // namespace OstrelTool

#endif
