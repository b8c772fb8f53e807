/*
 * Turns each scanned item into its output. format() tests in a fixed order: a source that could
 * not be opened, a message read with an error, one that gives no tree, one without header fields,
 * and last a usable message, whose line the subclass makes. Failures of a message all go through
 * failure(), so they carry both a line and an error.
 */
#include "scanformatter.h"

#include "defectreport.h"
#include "displaytext.h"
#include "inputfile.h"
#include "scanfeed.h"

#include <ostrel/content.h>

namespace OstrelTool {

namespace {

// "message 4 (message 2 of 'x.mbox')", "message 4 ('x.eml')": the number
// the scan shows, and where it lies in the terms -m takes; for a Maildir
// message its file as well, made safe for the terminal.
QString describeItem(const ScanItem &item)
{
    const QString source = describeInput(item.source);
    if (item.format == Ostrel::MailboxReader::SingleMessageFormat) {
        return QStringLiteral("message %1 (%2)").arg(item.number).arg(source);
    }
    // The short form fits while both counts agree, as in the first source; message 4 that is the
    // second of a later source gets both numbers. The source goes in last, so a "%2" in its name
    // is not taken for a place marker.
    QString text = item.number == item.numberInSource
        ? QStringLiteral("message %1 of %2").arg(item.number).arg(source)
        : QStringLiteral("message %1 (message %2 of %3)").arg(item.number).arg(item.numberInSource).arg(source);
    if (item.format == Ostrel::MailboxReader::MaildirFormat) {
        text += QStringLiteral(", file %1").arg(escapeControls(maildirFileOf(item)));
    }
    return text;
}

} // namespace

ScanFormatter::~ScanFormatter() = default;

ScanOutput ScanFormatter::failure(const ScanItem &item, const QString &reason)
{
    ScanOutput output;
    output.progress = item.progress;
    output.line = failedLine(item, reason);
    output.error = QStringLiteral("cannot read %1: %2").arg(describeItem(item), reason);
    return output;
}

ScanOutput ScanFormatter::format(const ScanItem &item)
{
    if (!item.sourceError.isEmpty()) {
        ScanOutput output;
        output.progress = item.progress;
        output.error = item.sourceError;
        return output;
    }
    if (item.message.hasError()) {
        return failure(item, item.message.errorString());
    }
    const QSharedPointer<Ostrel::Message> message = item.message.toMessage();
    if (!message) {
        return failure(item, QStringLiteral("there is not enough memory to read it"));
    }
    if (holdsNoMessage(message.data())) {
        return failure(item, QStringLiteral("it holds no message: no header field was found in it"));
    }
    ScanOutput output;
    output.progress = item.progress;
    output.line = messageLine(item, *message);
    return output;
}

} // namespace OstrelTool
