#ifndef OSTREL_MDN_H
#define OSTREL_MDN_H

#include <ostrel/ostrel_export.h>

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Ostrel {

/**
 * Message disposition notifications (RFC 3798): the machine-readable
 * message/disposition-notification block and the human-readable text that
 * goes into the first part of the report.
 *
 * The enumerations have int as their underlying type, so that a value
 * outside them is well defined: it writes no keyword.
 *
 * The functions are thread-safe.
 */
namespace MDN {

/** What happened to the message (RFC 3798 section 3.2.6.2). */
enum DispositionType : int {
    TypeDisplayed = 0,  ///< "displayed": shown to the recipient
    TypeDeleted = 1,    ///< "deleted": deleted without being shown
    TypeDispatched = 2, ///< "dispatched": sent somewhere else without being shown
    TypeProcessed = 3,  ///< "processed": handled by some automatic means
    TypeDenied = 4,     ///< "denied": the recipient does not wish to say more
    TypeFailed = 5      ///< "failed": no notification could be made; the Failure field says why
};

/** Modifiers of the disposition (RFC 3798 section 3.2.6.3). */
enum DispositionModifier : int {
    ModifierError = 0,            ///< "error": an Error field explains
    ModifierWarning = 1,          ///< "warning": a Warning field explains
    ModifierSuperseded = 2,       ///< "superseded"
    ModifierExpired = 3,          ///< "expired"
    ModifierMailboxTerminated = 4 ///< "mailbox-terminated"
};

/** Whether a person or a program acted on the message (RFC 3798 section 3.2.6.1). */
enum ActionMode : int {
    ActionManual = 0,   ///< "manual-action"
    ActionAutomatic = 1 ///< "automatic-action"
};

/** Whether a person or a program sent the notification (RFC 3798 section 3.2.6.1). */
enum SendingMode : int {
    SendingManual = 0,   ///< "MDN-sent-manually"
    SendingAutomatic = 1 ///< "MDN-sent-automatically"
};

/**
 * Returns the body of the message/disposition-notification part (RFC 3798
 * section 3.1), with "\n" line ends: Reporting-UA (this host and
 * library), Original-Recipient \a originalRecipient, Final-Recipient
 * "rfc822; " \a finalRecipient, Original-Message-ID \a originalMsgId, and
 * the Disposition field of \a actionMode, \a sendingMode, \a disposition
 * and \a modifiers (in their order). \a originalRecipient and
 * \a originalMsgId are written in wire form as given, a line break in
 * them turned into a fold; they and \a finalRecipient are left out when
 * empty. \a special, less one final "\n", goes into the Failure field for
 * TypeFailed, else into an Error or Warning field when \a modifiers hold
 * ModifierError or ModifierWarning (RFC 3798 sections 3.2.7 to 3.2.9).
 * \a finalRecipient and \a special are written as RFC 2047 encoded-words
 * (UTF-8) where they need it.
 */
OSTREL_EXPORT QByteArray dispositionNotificationBodyContent(
    const QString &finalRecipient, const QByteArray &originalRecipient,
    const QByteArray &originalMsgId, DispositionType disposition, ActionMode actionMode,
    SendingMode sendingMode,
    const QVector<DispositionModifier> &modifiers = QVector<DispositionModifier>(),
    const QString &special = QString());

/**
 * Returns the translated human-readable description of the disposition
 * \a disposition, for the first part of the report; it keeps the
 * placeholders ${date}, ${to} and ${subject} for the caller to fill in.
 * \a modifiers are not used yet. Empty, with a warning on the "ostrel"
 * logging category, for a value outside DispositionType.
 */
OSTREL_EXPORT QString descriptionFor(
    DispositionType disposition,
    const QVector<DispositionModifier> &modifiers = QVector<DispositionModifier>());

} // namespace MDN
} // namespace Ostrel

#endif
