// Reads messages with Ostrel's public API and prints one JSON record per
// message, the reading that the differential check compares:
//
//     ostrel_reader ROOT < list-of-relative-paths
//
// The record holds what the library reads, unnormalized; scripts/differential
// normalizes the three readers' records in one place. The input has LF line
// ends already, as Content::setContent() expects.
#include <ostrel/content.h>
#include <ostrel/headers.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Ostrel;

namespace {

// A null QString becomes JSON null while an empty one stays "". The helpers here return QString()
// to mean "absent".
QJsonValue text(const QString &s)
{
    return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

// Takes the header only to tell absent from empty: no header gives null, a header without
// mailboxes gives []. The list comes separately because From and the address list headers reach
// this function as different types.
QJsonValue mailboxes(const Headers::Base *header, const QVector<Types::Mailbox> &list)
{
    if (!header) {
        return QJsonValue::Null;
    }
    QJsonArray out;
    for (const Types::Mailbox &m : list) {
        const Types::AddrSpec spec = m.addrSpec();
        out.append(QJsonArray{m.name(), spec.local, spec.domain});
    }
    return out;
}

QJsonValue addressField(const Headers::Generics::AddressList *header)
{
    // The empty vector only fills the argument when there is no header; mailboxes() then returns
    // null without looking at it.
    return mailboxes(header, header ? header->mailboxes() : QVector<Types::Mailbox>());
}

QString encodingName(const Headers::ContentTransferEncoding *cte)
{
    if (!cte) {
        return QString();
    }
    // Indexed by the numeric value of the header's encoding, so the order must match the library's
    // enumeration. A value outside 0 to 5 gives a null string, which prints as null just as a
    // missing header does.
    static const char *const names[] = {"7bit", "8bit", "quoted-printable", "base64", "x-uuencode", "binary"};
    const int e = cte->encoding();
    return e >= 0 && e < 6 ? QString::fromLatin1(names[e]) : QString();
}

// Characters, not UTF-16 code units.
int characterCount(const QString &s)
{
    // A character outside the BMP takes two QChars but one UCS-4 unit, so U+1F600 counts as 1.
    return s.toUcs4().size();
}

// Adds the node and then everything below it, depth first, to one flat array.
void appendParts(Content *node, QJsonArray &parts)
{
    QJsonObject part;
    Headers::ContentType *ct = node->contentType(true);
    part.insert(QStringLiteral("type"), QString::fromLatin1(ct->mimeType()));
    const QVector<Content *> below = node->contents();
    // Whether a node is a leaf depends on its children and not on its type, so a multipart in
    // which no part was found gets the leaf fields as well.
    if (below.isEmpty()) {
        part.insert(QStringLiteral("charset"), text(ct->hasParameter(QStringLiteral("charset"))
                                                         ? ct->parameter(QStringLiteral("charset"))
                                                         : QString()));
        QString filename;
        if (Headers::ContentDisposition *cd = node->contentDisposition(false)) {
            filename = cd->filename();
        }
        // The file name of Content-Disposition wins, and the name of Content-Type fills in when
        // that is missing or empty. If both are empty the record says null, never "".
        if (filename.isEmpty()) {
            filename = ct->name();
        }
        part.insert(QStringLiteral("filename"), text(filename.isEmpty() ? QString() : filename));
        part.insert(QStringLiteral("encoding"), text(encodingName(node->contentTransferEncoding(false))));
        // decodedContent() first: decodedText() keeps a text body decoded in place.
        const QByteArray body = node->decodedContent();
        part.insert(QStringLiteral("size"), body.size());
        part.insert(QStringLiteral("sha1"),
                    QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()));
        if (ct->isText()) {
            part.insert(QStringLiteral("text"), characterCount(node->decodedText(true)));
        }
    }
    // The array stores a copy of the object, so the part must be complete here. Appending it
    // before the loop puts a parent ahead of its children.
    parts.append(part);
    for (Content *c : below) {
        appendParts(c, parts);
    }
}

QJsonObject record(const QString &name, const QByteArray &bytes)
{
    // The content must be set and parsed before any header or part is asked for. The getters below
    // pass false and test the pointer, so that a missing header is recorded as null.
    Message message;
    message.setContent(bytes);
    message.parse();

    QJsonObject r;
    r.insert(QStringLiteral("message"), name);
    const Headers::Subject *subject = message.subject(false);
    r.insert(QStringLiteral("subject"), subject ? text(subject->asUnicodeString()) : QJsonValue::Null);
    const Headers::From *from = message.from(false);
    r.insert(QStringLiteral("from"), mailboxes(from, from ? from->mailboxes() : QVector<Types::Mailbox>()));
    r.insert(QStringLiteral("to"), addressField(message.to(false)));
    r.insert(QStringLiteral("cc"), addressField(message.cc(false)));
    const Headers::Date *date = message.date(false);
    // A date that is present but invalid is recorded as null, like a missing one. A double holds
    // whole seconds exactly up to 2^53.
    r.insert(QStringLiteral("date"), date && date->dateTime().isValid()
                                         ? QJsonValue(double(date->dateTime().toSecsSinceEpoch()))
                                         : QJsonValue::Null);
    const Headers::MessageID *id = message.messageID(false);
    r.insert(QStringLiteral("message_id"),
             id && !id->identifier().isNull() ? text(QString::fromUtf8(id->identifier())) : QJsonValue::Null);
    QJsonArray parts;
    // The message is itself the root node, so its own type is the first entry.
    appendParts(&message, parts);
    r.insert(QStringLiteral("parts"), parts);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: ostrel_reader ROOT < list-of-relative-paths\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) {
            continue;
        }
        // The name is read as UTF-8, whereas the root directory above is decoded from the locale's
        // 8-bit encoding.
        const QString name = QString::fromStdString(line);
        QFile file(root + QLatin1Char('/') + name);
        QByteArray bytes;
        // A file that cannot be opened leaves bytes empty and still gets a record, made from an
        // empty message.
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
        // Compact output has no line breaks of its own, so each record keeps to one line.
        const QByteArray json = QJsonDocument(record(name, bytes)).toJson(QJsonDocument::Compact);
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
