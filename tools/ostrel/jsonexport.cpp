/*
 * Writes a parsed message as one JSON object: a summary of the message and an array with an object
 * for each visited node. writeMessageJson() drives the JsonWriter for the outer members, while
 * summaryToJson() and partToJson() build complete values for it to write. For a part,
 * headerFields() pairs raw lines with the library's objects, and headerToJson() writes the raw,
 * the decoded and, through addTypedFields(), the typed form of each. Paths tie the pieces
 * together: the summary and the lists of children name nodes by path instead of repeating them.
 */
#include "jsonexport.h"

#include "defectreport.h"
#include "displaytext.h"
#include "headerfields.h"
#include "headerview.h"
#include "jsonwriter.h"
#include "parameternames.h"
#include "partinfo.h"
#include "partwalk.h"
#include "unicodetext.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/types.h>
#include <ostrel/util.h>

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace OstrelTool {

namespace {

using namespace Ostrel;

// Null stands for an empty text, so a reader of the JSON cannot tell an empty value from a missing
// one here.
QJsonValue optionalString(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject mailboxToJson(const Types::Mailbox &mailbox)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), mailbox.hasName() ? QJsonValue(repairRawUtf8(mailbox.name())) : QJsonValue());
    object.insert(QStringLiteral("address"), QString::fromUtf8(mailbox.address()));
    return object;
}

QJsonArray mailboxesToJson(const QVector<Types::Mailbox> &mailboxes)
{
    QJsonArray array;
    for (const Types::Mailbox &mailbox : mailboxes) {
        array.append(mailboxToJson(mailbox));
    }
    return array;
}

// The address of a Return-Path (RFC 2822 section 3.6.7); none for the empty path "<>".
QVector<Types::Mailbox> returnPathMailboxes(const Headers::ReturnPath *path)
{
    // The address is got by writing the header out and parsing that text again as a mailbox.
    Types::Mailbox mailbox;
    mailbox.from7BitString(path->as7BitString(false));
    if (!mailbox.hasAddress()) {
        return {};
    }
    return {mailbox};
}

QJsonObject dateToJson(const Headers::Date *date)
{
    QJsonObject object;
    // An invalid date has this member alone; the others are added only when there is a point in
    // time to write.
    const bool valid = date->dateTime().isValid();
    object.insert(QStringLiteral("valid"), valid);
    if (valid) {
        const QDateTime dateTime = date->dateTime();
        // The same instant in two forms: 09:15 at +0100 gives 2026-11-30T09:15:00+01:00 here and
        // 2026-11-30T08:15:00Z as "utc", with an "offset" of 3600 seconds.
        object.insert(QStringLiteral("iso"), dateTime.toString(Qt::ISODate));
        object.insert(QStringLiteral("utc"), dateTime.toUTC().toString(Qt::ISODate));
        object.insert(QStringLiteral("timestamp"), static_cast<double>(dateTime.toSecsSinceEpoch()));
        object.insert(QStringLiteral("offset"), dateTime.offsetFromUtc());
    }
    return object;
}

QJsonObject parametersToJson(const Headers::Generics::Parametrized *header, const QByteArray &rawValue)
{
    QJsonObject parameters;
    for (const QString &name : parameterNames(header, rawValue)) {
        // A QJsonObject sorts its keys, so the order of the parameters in the message is not kept.
        parameters.insert(name, header->parameter(name));
    }
    return parameters;
}

QJsonArray bytesListToJson(const QVector<QByteArray> &list)
{
    QJsonArray array;
    for (const QByteArray &item : list) {
        array.append(bytesToText(item));
    }
    return array;
}

QString dispositionName(Headers::contentDisposition disposition)
{
    switch (disposition) {
    case Headers::DispositionInline:
        return QStringLiteral("inline");
    case Headers::DispositionAttachment:
        return QStringLiteral("attachment");
    default:
        return QString();
    }
}

// The typed reading of the header, added to its object.
void addTypedFields(const HeaderField &field, QJsonObject &object)
{
    // Without a header object every cast below fails and nothing is added. The first matching
    // branch wins, so a header class that fits two of the tested types is read as the one tested
    // first.
    const Headers::Base *header = field.header;
    if (const auto *list = dynamic_cast<const Headers::Generics::MailboxList *>(header)) {
        object.insert(QStringLiteral("mailboxes"), mailboxesToJson(list->mailboxes()));
    } else if (const auto *list = dynamic_cast<const Headers::Generics::AddressList *>(header)) {
        object.insert(QStringLiteral("mailboxes"), mailboxesToJson(list->mailboxes()));
        // Tested inside the address list branch, so that this header gets its two flags besides
        // the mailboxes.
        if (const auto *copies = dynamic_cast<const Headers::MailCopiesTo *>(header)) {
            object.insert(QStringLiteral("alwaysCopy"), copies->alwaysCopy());
            object.insert(QStringLiteral("neverCopy"), copies->neverCopy());
        }
    } else if (const auto *path = dynamic_cast<const Headers::ReturnPath *>(header)) {
        // The empty path leaves an empty array here, not a missing member.
        object.insert(QStringLiteral("mailboxes"), mailboxesToJson(returnPathMailboxes(path)));
    } else if (const auto *date = dynamic_cast<const Headers::Date *>(header)) {
        object.insert(QStringLiteral("date"), dateToJson(date));
    } else if (const auto *type = dynamic_cast<const Headers::ContentType *>(header)) {
        object.insert(QStringLiteral("mimeType"), optionalString(QString::fromLatin1(type->mimeType())));
        object.insert(QStringLiteral("parameters"), parametersToJson(type, field.rawValue));
    } else if (const auto *disposition = dynamic_cast<const Headers::ContentDisposition *>(header)) {
        object.insert(QStringLiteral("disposition"), optionalString(dispositionName(disposition->disposition())));
        object.insert(QStringLiteral("parameters"), parametersToJson(disposition, field.rawValue));
    } else if (const auto *encoding = dynamic_cast<const Headers::ContentTransferEncoding *>(header)) {
        object.insert(QStringLiteral("encoding"), optionalString(nameForEncoding(encoding->encoding())));
    } else if (const auto *ident = dynamic_cast<const Headers::Generics::Ident *>(header)) {
        object.insert(QStringLiteral("identifiers"), bytesListToJson(ident->identifiers()));
    } else if (const auto *groups = dynamic_cast<const Headers::Newsgroups *>(header)) {
        object.insert(QStringLiteral("groups"), bytesListToJson(groups->groups()));
    } else if (const auto *lines = dynamic_cast<const Headers::Lines *>(header)) {
        // An empty header gives null and not a number, so it cannot be taken for a count of 0.
        object.insert(QStringLiteral("lines"), lines->isEmpty() ? QJsonValue() : QJsonValue(lines->numberOfLines()));
    } else if (const auto *control = dynamic_cast<const Headers::Control *>(header)) {
        object.insert(QStringLiteral("controlType"), bytesToText(control->controlType()));
        object.insert(QStringLiteral("controlParameter"), bytesToText(control->parameter()));
    } else if (const auto *phrases = dynamic_cast<const Headers::Generics::PhraseList *>(header)) {
        QJsonArray array;
        for (const QString &phrase : phrases->phrases()) {
            array.append(repairRawUtf8(phrase));
        }
        object.insert(QStringLiteral("phrases"), array);
    }
}

QJsonObject headerToJson(const HeaderField &field)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), bytesToText(field.name));
    object.insert(QStringLiteral("raw"), bytesToText(field.rawValue));
    // A JSON string holds Unicode text and cannot carry bytes that are not valid UTF-8, so Base64
    // is added, from which the exact value can be had back.
    if (!isValidUtf8(field.rawValue)) {
        object.insert(QStringLiteral("rawBase64"), QString::fromLatin1(field.rawValue.toBase64()));
    }
    // The decoded parametrized form comes first. After that an existing header object wins even
    // when its text is empty; the unfolded raw value is used only when there is no object.
    const QString parametrized = decodedParametrized(field);
    const QString value = !parametrized.isEmpty() ? parametrized
        : field.header                            ? field.header->asUnicodeString()
                                                  : bytesToText(unfoldedValue(field));
    object.insert(QStringLiteral("value"), repairRawUtf8(value));
    addTypedFields(field, object);
    if (!field.readAs.isEmpty()) {
        object.insert(QStringLiteral("readAs"), field.readAs);
    }
    return object;
}

QJsonArray headersToJson(Content *node)
{
    // An array and not an object keyed by name, as a name can occur more than once, Received for
    // one, and the lines keep their order.
    QJsonArray array;
    for (const HeaderField &field : headerFields(node)) {
        array.append(headerToJson(field));
    }
    return array;
}

// Signed and encrypted are told of messages only; for other nodes null says that the question does
// not apply, while false says no.
QJsonObject marksToJson(const PartMarks &marks)
{
    QJsonObject object;
    object.insert(QStringLiteral("attachment"), marks.attachment);
    object.insert(QStringLiteral("cryptoPart"), marks.cryptoPart);
    object.insert(QStringLiteral("invitation"), marks.invitation);
    object.insert(QStringLiteral("signed"), marks.isMessage ? QJsonValue(marks.isSigned) : QJsonValue());
    object.insert(QStringLiteral("encrypted"), marks.isMessage ? QJsonValue(marks.isEncrypted) : QJsonValue());
    return object;
}

QJsonArray childPaths(const PartEntry &entry)
{
    QJsonArray paths;
    const int count = entry.node->contents().size();
    for (int i = 0; i < count; ++i) {
        paths.append(childPath(entry, i));
    }
    return paths;
}

// Code points that are no characters are written as U+FFFD (JsonWriter); each
// header that held some, and the part for its other values, says so in a defect.
QJsonArray withNonCharacterDefects(QJsonArray defects, const QJsonArray &headers, int partNonCharacters)
{
    // The defects come in as a copy with the node's own in front; a header without non-characters
    // adds nothing.
    for (const QJsonValue &header : headers) {
        const int count = nonCharacterCount(header);
        if (count > 0) {
            defects.append(nonCharacterDefectToJson(header.toObject().value(QStringLiteral("name")).toString(), count));
        }
    }
    if (partNonCharacters > 0) {
        defects.append(nonCharacterDefectToJson(QString(), partNonCharacters));
    }
    return defects;
}

// One element of "parts": everything about one node, its own sub-nodes named by their paths only.
QJsonObject partToJson(const PartEntry &entry, const QVector<Defect> &fromMailbox)
{
    Content *node = entry.node;
    // The headers come first: decoding below may add headers the message does not have.
    const QJsonArray headers = headersToJson(node);
    const bool container = isContainer(node);
    // A container is not decoded, and its decoded size and hash are written as null. A leaf with
    // empty content differs: it gets size 0 and the hash of no bytes.
    const QByteArray decoded = container ? QByteArray() : node->decodedContent();

    QJsonObject sizes;
    sizes.insert(QStringLiteral("head"), node->head().size());
    sizes.insert(QStringLiteral("body"), node->body().size());
    sizes.insert(QStringLiteral("decoded"), container ? QJsonValue() : QJsonValue(decoded.size()));
    sizes.insert(QStringLiteral("storage"), node->storageSize());
    sizes.insert(QStringLiteral("lines"), node->lineCount());

    QJsonObject object;
    object.insert(QStringLiteral("path"), entry.path);
    object.insert(QStringLiteral("parent"), optionalString(entry.parentPath));
    object.insert(QStringLiteral("depth"), entry.depth);
    object.insert(QStringLiteral("children"), childPaths(entry));
    object.insert(QStringLiteral("isMessage"), asMessage(node) != nullptr);
    object.insert(QStringLiteral("mimeType"), QString::fromLatin1(mimeTypeOf(node)));
    object.insert(QStringLiteral("charset"), optionalString(QString::fromLatin1(charsetOf(node))));
    object.insert(QStringLiteral("encoding"), encodingOf(node));
    object.insert(QStringLiteral("disposition"), optionalString(dispositionOf(node)));
    object.insert(QStringLiteral("filename"), optionalString(fileNameOf(node)));
    // Counted while the object holds just the part's own strings. Once the headers are inserted,
    // their non-characters would be counted here too, though each header already gets its own
    // defect.
    const int partNonCharacters = nonCharacterCount(object);
    object.insert(QStringLiteral("headers"), headers);
    object.insert(QStringLiteral("sizes"), sizes);
    object.insert(QStringLiteral("marks"), marksToJson(classifyPart(node)));
    // The root, at depth 0, also carries what the mailbox reader found; deeper nodes report just
    // their own defects.
    object.insert(QStringLiteral("defects"), withNonCharacterDefects(defectsToJson(entry.depth == 0 ? messageDefects(asMessage(node), fromMailbox)
                                                                                    : node->defects()),
                                                                      headers,
                                                                    partNonCharacters));
    // The hash is over the decoded bytes and not the body as sent, so it can be compared with that
    // of a saved attachment.
    object.insert(QStringLiteral("sha256"),
                  container ? QJsonValue()
                            : QJsonValue(QString::fromLatin1(
                                QCryptographicHash::hash(decoded, QCryptographicHash::Sha256).toHex())));
    return object;
}

QJsonValue pathOf(const QHash<Content *, QString> &paths, Content *node)
{
    // QHash::value() gives an empty string for a key it lacks, so a null node or one the walk did
    // not meet becomes null.
    const QString path = paths.value(node);
    return path.isEmpty() ? QJsonValue() : QJsonValue(path);
}

// The paths of the nodes that the summary names, found in one walk of the tree.
QHash<Content *, QString> summaryPaths(Message *message)
{
    // The nodes go in first with empty paths and the walk fills them in, so one pass serves them
    // all. A node named twice, such as a text part that is also the main body part, shares one
    // entry.
    QHash<Content *, QString> paths;
    paths.insert(message->mainBodyPart(), QString());
    paths.insert(message->textContent(), QString());
    for (Content *attachment : message->attachments()) {
        paths.insert(attachment, QString());
    }
    // A message may lack a main body or text part; the null pointer was then inserted as a key and
    // must go.
    paths.remove(nullptr);
    visitParts(message, [&paths](const PartEntry &entry) {
        const auto it = paths.find(entry.node);
        if (it != paths.end()) {
            *it = entry.path;
        }
    });
    return paths;
}

QJsonObject summaryToJson(Message *message)
{
    const QHash<Content *, QString> paths = summaryPaths(message);
    QJsonObject summary;
    // With false these calls can return null, which is tested for: a missing Subject or Date is
    // written as null, a missing From as an empty array.
    const Headers::Subject *subject = message->subject(false);
    summary.insert(QStringLiteral("subject"),
                   subject ? QJsonValue(repairRawUtf8(subject->asUnicodeString())) : QJsonValue());
    const Headers::From *from = message->from(false);
    summary.insert(QStringLiteral("from"), mailboxesToJson(from ? from->mailboxes() : QVector<Types::Mailbox>()));
    const Headers::Date *date = message->date(false);
    summary.insert(QStringLiteral("date"), date ? QJsonValue(dateToJson(date)) : QJsonValue());
    summary.insert(QStringLiteral("hasAttachment"), hasAttachment(message));
    summary.insert(QStringLiteral("hasInvitation"), hasInvitation(message));
    summary.insert(QStringLiteral("signed"), isSigned(message));
    summary.insert(QStringLiteral("encrypted"), isEncrypted(message));
    // The look-up goes by pointer, so these calls have to return the same nodes as when
    // summaryPaths() asked.
    summary.insert(QStringLiteral("mainBodyPart"), pathOf(paths, message->mainBodyPart()));
    summary.insert(QStringLiteral("textPart"), pathOf(paths, message->textContent()));
    QJsonArray attachments;
    for (Content *attachment : message->attachments()) {
        attachments.append(pathOf(paths, attachment));
    }
    summary.insert(QStringLiteral("attachments"), attachments);
    return summary;
}

} // namespace

int jsonFormatVersion()
{
    return 1;
}

void writeMessageJson(Message *message, const QStringList &diagnostics, JsonWriter &writer,
                      const QVector<Defect> &fromMailbox, const std::function<void(JsonWriter &writer)> &extraMembers)
{
    // The members in alphabetical order, as in version 1 from its start.
    writer.beginObject();
    writer.writeName(QStringLiteral("diagnostics"));
    writer.writeValue(QJsonArray::fromStringList(diagnostics));
    writer.writeName(QStringLiteral("format"));
    writer.writeValue(QStringLiteral("ostrel-message"));
    writer.writeName(QStringLiteral("message"));
    writer.writeValue(summaryToJson(message));
    writer.writeName(QStringLiteral("parts"));
    writer.beginArray();
    // Each part is handed to the writer before the next is built, so the values of one part exist
    // here at a time and not those of the whole tree.
    visitParts(message, [&](const PartEntry &entry) { writer.writeValue(partToJson(entry, fromMailbox)); });
    writer.endArray();
    // An empty std::function counts as false. What it writes lands between "parts" and "version",
    // so its names have to sort there, as "verification" does, to keep the order.
    if (extraMembers) {
        extraMembers(writer);
    }
    writer.writeName(QStringLiteral("version"));
    writer.writeValue(jsonFormatVersion());
    writer.endObject();
    writer.finish();
}

} // namespace OstrelTool
