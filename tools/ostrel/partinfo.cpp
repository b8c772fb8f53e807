/*
 * Describes a single node of a message for display: type, charset, encoding, name, disposition,
 * size and classification. The header lookups can give null, and each function that makes one puts
 * a default or an empty value in its place. No state is kept between calls; classifyPart() gathers
 * flags that markWords() then turns into words.
 */
#include "partinfo.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

namespace OstrelTool {

Ostrel::Message *asMessage(Ostrel::Content *node)
{
    return dynamic_cast<Ostrel::Message *>(node);
}

QByteArray mimeTypeOf(Ostrel::Content *node)
{
    const Ostrel::Headers::ContentType *type = node->contentType(false);
    // A header that is there but empty counts the same as a missing one.
    if (!type || type->isEmpty()) {
        return QByteArrayLiteral("text/plain");
    }
    return type->mimeType();
}

QByteArray charsetOf(Ostrel::Content *node)
{
    const Ostrel::Headers::ContentType *type = node->contentType(false);
    // A missing Content-Type counts as text, in line with mimeTypeOf(), so such a node gets the
    // library's default charset and not an empty one.
    if (type && !type->isText()) {
        return QByteArray();
    }
    return type ? type->charset() : Ostrel::Content::defaultCharset();
}

QString encodingOf(Ostrel::Content *node)
{
    const Ostrel::Headers::ContentTransferEncoding *cte = node->contentTransferEncoding(false);
    if (!cte || cte->token().isEmpty()) {
        return QStringLiteral("7bit");
    }
    return QString::fromLatin1(cte->token()).toLower();
}

QString fileNameOf(Ostrel::Content *node)
{
    return node->fileName();
}

QString dispositionOf(Ostrel::Content *node)
{
    const Ostrel::Headers::ContentDisposition *disposition = node->contentDisposition(false);
    if (!disposition) {
        return QString();
    }
    switch (disposition->disposition()) {
    case Ostrel::Headers::DispositionInline:
        return QStringLiteral("inline");
    case Ostrel::Headers::DispositionAttachment:
        return QStringLiteral("attachment");
    // Any other disposition gives the same empty string as a missing header.
    default:
        return QString();
    }
}

bool isContainer(Ostrel::Content *node)
{
    // Judged by the sub-nodes alone, not by the declared type: a node declared as multipart but
    // without sub-nodes counts as a leaf.
    return !node->contents().isEmpty();
}

QString humanSize(qint64 bytes)
{
    if (bytes < 1024) {
        return QString::number(bytes) + QStringLiteral(" B");
    }
    static const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // The limit on unit keeps the index inside units, so larger values stay in TiB. 5242880 bytes
    // start as 5120.0, are divided once and give "5.0 MiB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

PartMarks classifyPart(Ostrel::Content *node)
{
    PartMarks marks;
    marks.attachment = Ostrel::isAttachment(node);
    marks.cryptoPart = Ostrel::isCryptoPart(node);
    marks.invitation = Ostrel::isInvitation(node);
    // For other nodes isSigned and isEncrypted stay false without being asked; isMessage tells the
    // two cases apart.
    if (Ostrel::Message *message = asMessage(node)) {
        marks.isMessage = true;
        marks.isSigned = Ostrel::isSigned(message);
        marks.isEncrypted = Ostrel::isEncrypted(message);
    }
    return marks;
}

QStringList markWords(const PartMarks &marks)
{
    // The order of the tests below fixes the order of the words. isMessage gives no word, so a
    // plain message yields an empty list.
    QStringList words;
    if (marks.attachment) {
        words << QStringLiteral("attachment");
    }
    if (marks.isSigned) {
        words << QStringLiteral("signed");
    }
    if (marks.isEncrypted) {
        words << QStringLiteral("encrypted");
    }
    if (marks.cryptoPart) {
        words << QStringLiteral("crypto");
    }
    if (marks.invitation) {
        words << QStringLiteral("invitation");
    }
    return words;
}

} // namespace OstrelTool
