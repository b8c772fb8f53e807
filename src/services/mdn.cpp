/*
 * Builds the machine-readable body of a disposition notification as header-style lines, and looks
 * up the translatable sentence that explains the same disposition to a person. Enum values become
 * protocol keywords through constant tables that are searched row by row.
 * dispositionNotificationBodyContent() joins the fields in a fixed order, with helpers that make
 * caller-supplied values fit for a header line. descriptionFor() reads the same disposition table,
 * so one row serves both the keyword and the explanation. No state is kept between calls.
 */
#include <ostrel/mdn.h>

#include "content/headerlinesafety_p.h"
#include "foundation/encoders_p.h"
#include "foundation/logging_p.h"
#include "lingot/lingot_p.h"

#include <unistd.h>

namespace Ostrel {
namespace MDN {

namespace {

// The user agent named in the Reporting-UA field (RFC 3798 section 3.2.1).
#ifdef OSTREL_VERSION_STRING
constexpr const char userAgentVersion[] = "Ostrel " OSTREL_VERSION_STRING;
#else
// Used when the build does not define OSTREL_VERSION_STRING. That macro has to be a string
// literal, because the branch above joins it to the name by literal concatenation.
constexpr const char userAgentVersion[] = "Ostrel 5.24.3";
#endif

// The keyword goes into the Disposition field untranslated, while the description is stored
// untranslated and translated when descriptionFor() is called.
struct DispositionRow {
    DispositionType type;
    const char *keyword;
    const char *description;
};

// RFC 3798 section 3.2.6.2, with the explanation for the report's first part.
const DispositionRow dispositionTable[] = {
    { TypeDisplayed, "displayed",
      LINGOT_NOOP("The message sent on ${date} to ${to} with subject \"${subject}\" has been displayed. "
                 "This is no guarantee that the message has been read or understood.") },
    { TypeDeleted, "deleted",
      LINGOT_NOOP("The message sent on ${date} to ${to} with subject \"${subject}\" has been deleted unseen. "
                 "This is no guarantee that the message will not be \"undeleted\" and nonetheless read "
                 "later on.") },
    { TypeDispatched, "dispatched",
      LINGOT_NOOP("The message sent on ${date} to ${to} with subject \"${subject}\" has been dispatched. "
                 "This is no guarantee that the message will not be read later on.") },
    { TypeProcessed, "processed",
      LINGOT_NOOP("The message sent on ${date} to ${to} with subject \"${subject}\" has been processed by "
                 "some automatic means.") },
    { TypeDenied, "denied",
      LINGOT_NOOP("The message sent on ${date} to ${to} with subject \"${subject}\" has been acted upon. "
                 "The sender does not wish to disclose more details to you than that.") },
    { TypeFailed, "failed",
      LINGOT_NOOP("Generation of a Message Disposition Notification for the message sent on ${date} to "
                 "${to} with subject \"${subject}\" failed. Reason is given in the Failure: header "
                 "field below.") },
};

// Tying the row to its enum makes keywordFor() reject, at compile time, a value looked up in the
// table of another enum.
template<typename Enum>
struct KeywordRow {
    Enum value;
    const char *keyword;
};

// RFC 3798 section 3.2.6.3.
const KeywordRow<DispositionModifier> modifierTable[] = {
    { ModifierError, "error" },
    { ModifierWarning, "warning" },
    { ModifierSuperseded, "superseded" },
    { ModifierExpired, "expired" },
    { ModifierMailboxTerminated, "mailbox-terminated" },
};

// RFC 3798 section 3.2.6.1.
const KeywordRow<ActionMode> actionModeTable[] = {
    { ActionManual, "manual-action" },
    { ActionAutomatic, "automatic-action" },
};

const KeywordRow<SendingMode> sendingModeTable[] = {
    { SendingManual, "MDN-sent-manually" },
    { SendingAutomatic, "MDN-sent-automatically" },
};

// Finds the row by comparing types, not by using the enum value as an index, so the order of the
// table is free. The result is null for a type without a row, and both callers test for that.
const DispositionRow *dispositionRow(DispositionType type)
{
    for (const DispositionRow &row : dispositionTable) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

// The keyword of value, or nothing when the table has no row for it.
template<typename Enum, std::size_t N>
QByteArray keywordFor(const KeywordRow<Enum> (&table)[N], Enum value)
{
    for (const KeywordRow<Enum> &row : table) {
        if (row.value == value) {
            return QByteArray(row.keyword);
        }
    }
    // dispositionLine() joins this result without testing it, so a new enum value needs a row in
    // its table as well.
    return QByteArray();
}

QByteArray dispositionKeyword(DispositionType type)
{
    const DispositionRow *row = dispositionRow(type);
    return row ? QByteArray(row->keyword) : QByteArray();
}

QByteArray hostName()
{
    char buffer[256] = {};
    // The last byte is held back from the call, so that it is there for the terminator. On failure
    // the host name is empty and the Reporting-UA field is still written.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0) {
        return QByteArray();
    }
    buffer[sizeof(buffer) - 1] = '\0'; // a truncated name need not be terminated
    return QByteArray(buffer);
}

// A field whose value the caller gives in wire form: a line break in it
// becomes a fold, so that it cannot start a field of its own.
QByteArray wireField(const char *name, const QByteArray &value)
{
    // The final line feed is added after the value has been confined; added before, it would be
    // treated as part of the value instead of ending the field.
    return confineToHeaderLines(name + value) + '\n';
}

// For text given as QString, in contrast to wireField(), whose values are already in wire form.
QByteArray encodedText(const QString &text)
{
    return toEncodedWords(text, QByteArrayLiteral("utf-8"), false, false);
}

// disposition-field = "Disposition" ":" disposition-mode ";"
//                     disposition-type [ "/" disposition-modifier
//                     *( "," disposition-modifier ) ]          (RFC 3798 3.2.6)
QByteArray dispositionLine(DispositionType disposition, ActionMode actionMode,
                           SendingMode sendingMode, const QVector<DispositionModifier> &modifiers)
{
    // With ActionManual, SendingManual, TypeDisplayed and the modifiers error and expired, the
    // line is "Disposition: manual-action/MDN-sent-manually; displayed/error,expired". Without
    // modifiers it ends after "displayed".
    QByteArray line = "Disposition: " + keywordFor(actionModeTable, actionMode) + '/'
        + keywordFor(sendingModeTable, sendingMode) + "; " + dispositionKeyword(disposition);
    for (int i = 0; i < modifiers.size(); ++i) {
        line += (i == 0 ? '/' : ',');
        line += keywordFor(modifierTable, modifiers.at(i));
    }
    line += '\n';
    return line;
}

// At most one of Failure, Error and Warning (RFC 3798 3.2.7 to 3.2.9).
QByteArray explanationFieldName(DispositionType disposition,
                                const QVector<DispositionModifier> &modifiers)
{
    // The order of these tests sets the precedence: a failed disposition wins over the modifiers,
    // and error wins over warning wherever they stand in the list. The other modifiers give no
    // field name.
    if (disposition == TypeFailed) {
        return QByteArrayLiteral("Failure: ");
    }
    if (modifiers.contains(ModifierError)) {
        return QByteArrayLiteral("Error: ");
    }
    if (modifiers.contains(ModifierWarning)) {
        return QByteArrayLiteral("Warning: ");
    }
    return QByteArray();
}

} // namespace

// Reporting-UA and Disposition are written in every case; an empty recipient or message id leaves
// out its own field. The text in special is used just for the explanation field.
QByteArray dispositionNotificationBodyContent(const QString &finalRecipient,
                                              const QByteArray &originalRecipient,
                                              const QByteArray &originalMsgId,
                                              DispositionType disposition, ActionMode actionMode,
                                              SendingMode sendingMode,
                                              const QVector<DispositionModifier> &modifiers,
                                              const QString &special)
{
    QString specialText = special;
    // The field gets its own line feed below, so "disk full\n" is cut to "disk full" here;
    // otherwise an empty line would follow the field.
    if (specialText.endsWith(QLatin1Char('\n'))) {
        specialText.chop(1);
    }

    QByteArray result = "Reporting-UA: " + hostName() + "; " + userAgentVersion + '\n';
    if (!originalRecipient.isEmpty()) {
        result += wireField("Original-Recipient: ", originalRecipient);
    }
    if (!finalRecipient.isEmpty()) {
        result += "Final-Recipient: rfc822; " + encodedText(finalRecipient) + '\n';
    }
    if (!originalMsgId.isEmpty()) {
        result += wireField("Original-Message-ID: ", originalMsgId);
    }
    result += dispositionLine(disposition, actionMode, sendingMode, modifiers);

    const QByteArray fieldName = explanationFieldName(disposition, modifiers);
    // Without a field name special is dropped, for example for TypeDisplayed with no modifiers.
    if (!fieldName.isEmpty()) {
        result += fieldName + encodedText(specialText) + '\n';
    }
    return result;
}

QString descriptionFor(DispositionType disposition, const QVector<DispositionModifier> &modifiers)
{
    // The explanation depends on the disposition type alone.
    Q_UNUSED(modifiers)
    const DispositionRow *row = dispositionRow(disposition);
    if (!row) {
        qCWarning(OSTREL_LOG) << "Ostrel::MDN::descriptionFor(): No such disposition type:"
                              << static_cast<int>(disposition);
        return QString();
    }
    // Nothing is substituted here: placeholders such as ${date} and ${subject} are left for the
    // caller to fill.
    return lingotStringd(OSTREL_TRANSLATION_DOMAIN, row->description).toString();
}

} // namespace MDN
} // namespace Ostrel
