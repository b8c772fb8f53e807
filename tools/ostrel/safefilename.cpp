#include "safefilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace OstrelTool {

namespace {

const int maximumNameBytes = 200; // leaves room for "-NNNN" below NAME_MAX (255)
const int maximumExtensionChars = 16;
const int maximumAttempts = 100000;

QString lastPathComponent(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Control characters (C0, DEL, C1), invisible formatting (bidirectional
// overrides, zero-width characters) and unpaired surrogates.
QString withoutInvisibleCharacters(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(c, name.at(i + 1));
            if (QChar::category(code) != QChar::Other_Format) {
                out += c;
                out += name.at(i + 1);
            }
            ++i;
            continue;
        }
        const QChar::Category category = c.category();
        if (c.isSurrogate() || category == QChar::Other_Control || category == QChar::Other_Format) {
            continue;
        }
        out += c;
    }
    return out;
}

// No hidden files, nothing that reads as a command option.
QString withoutLeadingDotsAndDashes(const QString &name)
{
    int start = 0;
    while (start < name.size()
           && (name.at(start) == QLatin1Char('.') || name.at(start) == QLatin1Char('-') || name.at(start).isSpace())) {
        ++start;
    }
    return name.mid(start);
}

// The longest prefix of text whose UTF-8 form has at most maxBytes bytes, cut between characters.
QString utf8Prefix(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const int length = pair ? 2 : 1;
        const int size = text.mid(i, length).toUtf8().size();
        if (bytes + size > maxBytes) {
            break;
        }
        bytes += size;
        i += length;
    }
    return text.left(i);
}

QString limitedLength(const QString &name)
{
    if (name.toUtf8().size() <= maximumNameBytes) {
        return name;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.isEmpty() || extension.size() > maximumExtensionChars) {
        return utf8Prefix(name, maximumNameBytes);
    }
    const QString stem = name.left(dot);
    return utf8Prefix(stem, maximumNameBytes - extension.toUtf8().size()).trimmed() + extension;
}

QString suffixForType(const QByteArray &mimeType)
{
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
    const QString suffix = QMimeDatabase().mimeTypeForName(QString::fromLatin1(lower)).preferredSuffix();
    return suffix.isEmpty() ? QStringLiteral("bin") : suffix;
}

} // namespace

QString sanitizeFileName(const QString &proposed)
{
    QString name = withoutInvisibleCharacters(lastPathComponent(proposed)).trimmed();
    name = limitedLength(withoutLeadingDotsAndDashes(name)).trimmed();
    return name;
}

QString fallbackFileName(const QString &path, const QByteArray &mimeType)
{
    return QStringLiteral("part-") + path + QLatin1Char('.') + suffixForType(mimeType);
}

QString numberedFileName(const QString &name, int number)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && name.size() - dot <= maximumExtensionChars + 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    return stem + QLatin1Char('-') + QString::number(number) + extension;
}

bool writeNewFile(const QString &directory, const QString &name, const QByteArray &bytes, QString &path, QString &error)
{
    const QDir dir(directory);
    for (int attempt = 0; attempt < maximumAttempts; ++attempt) {
        const QString candidate = attempt == 0 ? name : numberedFileName(name, attempt);
        path = dir.filePath(candidate);
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            continue;
        }
        QFile file(path);
        // NewOnly is O_CREAT | O_EXCL: fails on any existing entry, a dangling link included.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
                continue; // created by someone else meanwhile
            }
            error = QStringLiteral("cannot create '%1': %2").arg(path, file.errorString());
            return false;
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            error = QStringLiteral("cannot write '%1': %2").arg(path, file.errorString());
            file.remove();
            return false;
        }
        file.close();
        return true;
    }
    error = QStringLiteral("no free file name for '%1' in '%2'").arg(name, directory);
    return false;
}

} // namespace OstrelTool
