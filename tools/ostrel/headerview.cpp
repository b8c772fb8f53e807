/*
 * Turns a parsed header field into text lines for a reader. readableHeader() gets its values from
 * valueLines(), which gives mailbox and identifier lists a line per entry and hands the rest to
 * readableValue(), where the dynamic type of the header object picks the form. Where the library
 * has no object or an empty reading, the raw value with its folds undone is shown instead. Header
 * values pass through readableLine() on the way out, except in decodedParametrized(), which leaves
 * that to its caller.
 */
#include "headerview.h"

#include "displaytext.h"
#include "parameternames.h"

#include <ostrel/headers.h>
#include <ostrel/types.h>
#include <ostrel/util.h>

namespace OstrelTool {

namespace {

using namespace Ostrel;

QString rawText(const HeaderField &field)
{
    return bytesToText(unfoldedValue(field).trimmed());
}

// The library's reading of the value, or the raw text when it read nothing.
QString libraryValue(const HeaderField &field)
{
    const QString value = field.header ? field.header->asUnicodeString() : QString();
    return value.isEmpty() ? rawText(field) : value;
}

// A dynamic_cast of a null pointer gives null, so a field without a header object yields an empty
// list, just as a header of another kind does.
QVector<Types::Mailbox> mailboxesOf(const Headers::Base *header)
{
    if (const auto *list = dynamic_cast<const Headers::Generics::MailboxList *>(header)) {
        return list->mailboxes();
    }
    if (const auto *list = dynamic_cast<const Headers::Generics::AddressList *>(header)) {
        return list->mailboxes();
    }
    return {};
}

QStringList mailboxLines(const QVector<Types::Mailbox> &mailboxes)
{
    QStringList lines;
    for (const Types::Mailbox &mailbox : mailboxes) {
        // Quoted as written, so that "Doe, Jr." reads as one name and not as two addresses.
        lines << readableLine(mailbox.prettyAddress(Types::Mailbox::NameQuotedIfNeeded));
    }
    return lines;
}

QStringList identifierLines(const Headers::Generics::Ident *ident)
{
    QStringList lines;
    for (const QByteArray &id : ident->identifiers()) {
        lines << readableLine(QLatin1Char('<') + QString::fromLatin1(id) + QLatin1Char('>'));
    }
    return lines;
}

// Shows the text as sent and adds the parsed form in brackets, so a date that cannot be parsed is
// still readable, marked as invalid.
QString readableDate(const HeaderField &field, const Headers::Date *date)
{
    const QString written = readableLine(rawText(field));
    const QDateTime dateTime = date->dateTime();
    if (!date->dateTime().isValid()) {
        return written + QStringLiteral(" (invalid date)");
    }
    return written + QStringLiteral(" (") + dateTime.toString(Qt::ISODate) + QLatin1Char(')');
}

QString parameterText(const QString &name, QString value)
{
    addQuotes(value, false);
    return name + QLatin1Char('=') + value;
}

QString dispositionWord(const Headers::ContentDisposition *disposition)
{
    switch (disposition->disposition()) {
    case Headers::DispositionInline:
        return QStringLiteral("inline");
    case Headers::DispositionAttachment:
        return QStringLiteral("attachment");
    default:
        return QString();
    }
}

// The value lines of one header; more than one for lists.
QStringList valueLines(const HeaderField &field)
{
    const Headers::Base *header = field.header;
    // An address header in which no mailbox was found drops through to readableValue(), so its
    // text is still shown.
    const QVector<Types::Mailbox> mailboxes = mailboxesOf(header);
    if (!mailboxes.isEmpty()) {
        return mailboxLines(mailboxes);
    }
    if (const auto *ident = dynamic_cast<const Headers::Generics::Ident *>(header)) {
        if (ident->identifiers().size() > 1) {
            return identifierLines(ident);
        }
    }
    return {readableValue(field)};
}

} // namespace

QString dateWithOffset(const QDateTime &dateTime)
{
    const int offset = dateTime.offsetFromUtc();
    // The sign is written apart, so hours and minutes are worked out from the absolute value: an
    // offset of -12600 seconds is 210 minutes, which gives -0330.
    const int minutes = qAbs(offset) / 60;
    return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "))
        + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString readableParametrized(const HeaderField &field)
{
    const QString decoded = decodedParametrized(field);
    return readableLine(decoded.isEmpty() ? rawText(field) : decoded);
}

QString decodedParametrized(const HeaderField &field)
{
    const auto *parametrized = dynamic_cast<const Headers::Generics::Parametrized *>(field.header);
    // The empty string tells the caller to fall back on another form of the value.
    if (!parametrized || parametrized->isEmpty()) {
        return QString();
    }
    QStringList pieces;
    if (const auto *type = dynamic_cast<const Headers::ContentType *>(parametrized)) {
        pieces << QString::fromLatin1(type->mimeType());
    } else if (const auto *disposition = dynamic_cast<const Headers::ContentDisposition *>(parametrized)) {
        pieces << dispositionWord(disposition);
    }
    for (const QString &name : parameterNames(parametrized, field.rawValue)) {
        pieces << parameterText(name, parametrized->parameter(name));
    }
    return pieces.join(QStringLiteral("; "));
}

QString readableValue(const HeaderField &field)
{
    const Headers::Base *header = field.header;
    // Dates and the two parametrized headers return before the general Structured test, so their
    // own forms win whatever they derive from.
    if (const auto *date = dynamic_cast<const Headers::Date *>(header)) {
        return readableDate(field, date);
    }
    if (dynamic_cast<const Headers::ContentType *>(header)
        || dynamic_cast<const Headers::ContentDisposition *>(header)) {
        return readableParametrized(field);
    }
    if (dynamic_cast<const Headers::Generics::Structured *>(header)) {
        // Structured headers write their value again from what they parsed; the raw text is what was sent.
        const QString parsed = header->asUnicodeString();
        return readableLine(parsed.isEmpty() ? rawText(field) : parsed);
    }
    return readableLine(libraryValue(field));
}

QStringList readableHeader(const HeaderField &field)
{
    const QString name = escapeControls(QString::fromLatin1(field.name));
    QStringList values = valueLines(field);
    if (!field.readAs.isEmpty()) {
        // last() needs a list with an entry, and valueLines() gives one: its list branches are
        // taken only when there is something to list, and otherwise it returns a single value.
        values.last() += QStringLiteral(" (read as ") + readableLine(field.readAs) + QLatin1Char(')');
    }
    QStringList lines;
    // Two more than the name, for the colon and the space: under "To: " the later lines begin with
    // four spaces. The escaped name is measured, since that is what is printed.
    const QString indent(name.size() + 2, QLatin1Char(' '));
    for (int i = 0; i < values.size(); ++i) {
        lines << (i == 0 ? name + QStringLiteral(": ") : indent) + values.at(i);
    }
    return lines;
}

} // namespace OstrelTool
