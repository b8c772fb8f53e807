#ifndef OSTREL_ENVELOPELINE_P_H
#define OSTREL_ENVELOPELINE_P_H

#include <QByteArray>
#include <QDateTime>

namespace Ostrel {
namespace MailboxInternal {

// The mbox envelope line, "From " sender SP date, in the layout of the
// traditional Unix mail spool (the date as asctime() writes it).

// The sender: the first word after "From " (a quoted local part kept whole).
QByteArray envelopeSender(const QByteArray &fromLine);

// The date after the sender, in UTC; a date without a zone is read as UTC.
QDateTime envelopeDate(const QByteArray &fromLine);

// "From SENDER Www Mmm dd hh:mm:ss yyyy" without a line end, the date in
// UTC; a sender that is empty becomes MAILER-DAEMON, and its white space
// and control characters become "_" so that the line stays one line.
QByteArray makeEnvelopeLine(const QByteArray &sender, const QDateTime &date);

} // namespace MailboxInternal
} // namespace Ostrel

#endif
