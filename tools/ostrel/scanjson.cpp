#include "scanjson.h"

#include "displaytext.h"
#include "jsonwriter.h"
#include "localnames.h"
#include "partinfo.h"
#include "partwalk.h"
#include "scanfeed.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>

#include <QJsonArray>
#include <QJsonObject>

namespace OstrelTool {

namespace {

QJsonValue optionalString(const QString &text, bool present)
{
    return present ? QJsonValue(text) : QJsonValue(QJsonValue::Null);
}

// ISO 8601 in UTC, "2026-12-01T08:00:00Z"; null for no date.
QJsonValue utcDate(const QDateTime &date)
{
    return date.isValid() ? QJsonValue(date.toUTC().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// Every mailbox of an address header (groups flattened into their members); empty without the header.
template <typename Header>
QJsonArray mailboxList(const Header *header)
{
    QJsonArray list;
    if (!header) {
        return list;
    }
    for (const Ostrel::Types::Mailbox &mailbox : header->mailboxes()) {
        QJsonObject object;
        object.insert(QStringLiteral("name"), optionalString(mailbox.name(), mailbox.hasName()));
        object.insert(QStringLiteral("address"), QString::fromUtf8(mailbox.address()));
        list.append(object);
    }
    return list;
}

// Where the message lies: the fields that a failed message has as well.
QJsonObject placeOf(const ScanItem &item)
{
    QJsonObject object;
    object.insert(QStringLiteral("number"), item.number);
    object.insert(QStringLiteral("numberInSource"), item.numberInSource);
    object.insert(QStringLiteral("source"), displayName(item.source));
    const bool mbox = item.format == Ostrel::MailboxReader::MboxFormat;
    object.insert(QStringLiteral("offset"), mbox ? QJsonValue(offsetInSource(item)) : QJsonValue(QJsonValue::Null));
    const bool maildir = item.format == Ostrel::MailboxReader::MaildirFormat;
    object.insert(QStringLiteral("file"), optionalString(maildirFileOf(item), maildir));
    object.insert(QStringLiteral("flags"),
                  optionalString(QString::fromLatin1(item.message.maildirFlags()), maildir));
    object.insert(QStringLiteral("size"), item.message.size());
    QJsonValue envelope(QJsonValue::Null);
    if (!item.message.fromLine().isEmpty()) {
        QJsonObject from;
        from.insert(QStringLiteral("sender"), bytesToText(item.message.envelopeSender()));
        from.insert(QStringLiteral("date"), utcDate(item.message.envelopeDate()));
        envelope = from;
    }
    object.insert(QStringLiteral("envelope"), envelope);
    return object;
}

QJsonArray attachmentNames(Ostrel::Message &message)
{
    QJsonArray names;
    for (Ostrel::Content *attachment : message.attachments()) {
        const QString name = fileNameOf(attachment);
        names.append(optionalString(name, !name.isEmpty()));
    }
    return names;
}

// The defects that reading the message found (its heads and the structure
// of its bodies; the bodies are not decoded, as 'ostrel lint' does), with
// those of the mailbox, which MailboxMessage::toMessage() gave the message.
qint64 defectCount(Ostrel::Message &message)
{
    return message.subtreeDefects().size();
}

// The object on one line, every control character escaped.
QString oneLine(const QJsonObject &object)
{
    QByteArray line;
    JsonWriter writer([&line](const QByteArray &bytes) { line += bytes; }, JsonWriter::Layout::Compact);
    writer.writeValue(object);
    writer.finish();
    line.chop(1); // the line feed that ends a document
    return QString::fromUtf8(line);
}

} // namespace

QString ScanJsonWriter::messageLine(const ScanItem &item, Ostrel::Message &message)
{
    QJsonObject object = placeOf(item);
    // Read before anything else asks the tree, which may add headers to it.
    const qint64 defects = defectCount(message);
    object.insert(QStringLiteral("defects"), defects);
    object.insert(QStringLiteral("from"), mailboxList(message.from(false)));
    object.insert(QStringLiteral("to"), mailboxList(message.to(false)));
    object.insert(QStringLiteral("cc"), mailboxList(message.cc(false)));
    const Ostrel::Headers::Subject *subject = message.subject(false);
    object.insert(QStringLiteral("subject"), optionalString(subject ? subject->asUnicodeString() : QString(), subject));
    const Ostrel::Headers::Date *date = message.date(false);
    object.insert(QStringLiteral("date"), utcDate(date && !date->isEmpty() ? date->dateTime() : QDateTime()));
    const Ostrel::Headers::MessageID *id = message.messageID(false);
    const QByteArray identifier = id ? id->identifier() : QByteArray();
    object.insert(QStringLiteral("messageId"), optionalString(bytesToText(identifier), !identifier.isEmpty()));
    object.insert(QStringLiteral("parts"), walkParts(&message).size());
    object.insert(QStringLiteral("attachments"), attachmentNames(message));
    return oneLine(object);
}

QString ScanJsonWriter::failedLine(const ScanItem &item, const QString &reason)
{
    QJsonObject object = placeOf(item);
    object.insert(QStringLiteral("error"), reason);
    return oneLine(object);
}

} // namespace OstrelTool
