#ifndef OSTREL_MDN_H
#define OSTREL_MDN_H

#include <ostrel/ostrel_export.h>

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Ostrel {

// Message disposition notifications (RFC 3798): the machine-readable
// message/disposition-notification block and the human-readable text that
// goes into the first part of the report.
namespace MDN {

// The enumerations have int as their underlying type, so that a value
// outside them is well defined: it writes no keyword.

// What happened to the message (RFC 3798 section 3.2.6.2).
enum DispositionType : int {
    TypeDisplayed = 0,
    TypeDeleted = 1,
    TypeDispatched = 2,
    TypeProcessed = 3,
    TypeDenied = 4,
    TypeFailed = 5
};

// RFC 3798 section 3.2.6.3.
enum DispositionModifier : int {
    ModifierError = 0,
    ModifierWarning = 1,
    ModifierSuperseded = 2,
    ModifierExpired = 3,
    ModifierMailboxTerminated = 4
};

// RFC 3798 section 3.2.6.1.
enum ActionMode : int {
    ActionManual = 0,
    ActionAutomatic = 1
};

enum SendingMode : int {
    SendingManual = 0,
    SendingAutomatic = 1
};

// The body of the message/disposition-notification part, with LF line ends.
// originalRecipient and originalMsgId are written as given (wire form) and
// left out when empty; finalRecipient and special are written as RFC 2047
// encoded-words where they need it.
OSTREL_EXPORT QByteArray dispositionNotificationBodyContent(
    const QString &finalRecipient, const QByteArray &originalRecipient,
    const QByteArray &originalMsgId, DispositionType disposition, ActionMode actionMode,
    SendingMode sendingMode,
    const QVector<DispositionModifier> &modifiers = QVector<DispositionModifier>(),
    const QString &special = QString());

// The translated human-readable description of a disposition; it keeps the
// placeholders ${date}, ${to} and ${subject} for the caller to fill in.
OSTREL_EXPORT QString descriptionFor(
    DispositionType disposition,
    const QVector<DispositionModifier> &modifiers = QVector<DispositionModifier>());

} // namespace MDN
} // namespace Ostrel

#endif
