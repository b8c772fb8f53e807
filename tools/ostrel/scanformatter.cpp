#include "scanformatter.h"

#include "inputfile.h"
#include "scanfeed.h"

#include <ostrel/content.h>

namespace OstrelTool {

namespace {

// "message 4 (message 2 of 'x.mbox')", "message 4 ('x.eml')": the number
// the scan shows, and where it lies in the terms -m takes.
QString describeItem(const ScanItem &item)
{
    const QString source = describeInput(item.source);
    if (item.format == Ostrel::MailboxReader::SingleMessageFormat) {
        return QStringLiteral("message %1 (%2)").arg(item.number).arg(source);
    }
    if (item.number == item.numberInSource) {
        return QStringLiteral("message %1 of %2").arg(item.number).arg(source);
    }
    return QStringLiteral("message %1 (message %2 of %3)").arg(item.number).arg(item.numberInSource).arg(source);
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
    beforeParsing();
    const QSharedPointer<Ostrel::Message> message = item.message.toMessage();
    if (!message) {
        return failure(item, QStringLiteral("there is not enough memory to read it"));
    }
    ScanOutput output;
    output.progress = item.progress;
    output.line = messageLine(item, *message);
    return output;
}

} // namespace OstrelTool
