#ifndef OSTREL_ENVELOPELINE_P_H
#define OSTREL_ENVELOPELINE_P_H

#include <QByteArray>
#include <QDateTime>

namespace Ostrel {
namespace MailboxInternal {

// The mbox envelope line, "From " sender SP date, in the layout of the
// traditional Unix mail spool (the date as asctime() writes it).

// What every envelope line, and every line that separates the messages of
// an mbox, begins with.
constexpr char envelopePrefix[] = "From ";
constexpr int envelopePrefixLength = 5;

// The longest envelope line looked at; a longer line that begins with
// "From " is no envelope line.
constexpr int longestEnvelopeLine = 4096;

// The sender: the first word after "From " (a quoted local part kept whole).
QByteArray envelopeSender(const QByteArray &fromLine);

// The date after the sender, in UTC; a date without a zone is read as UTC.
QDateTime envelopeDate(const QByteArray &fromLine);

// Whether a line (without its line end) is an envelope line: "From ", a
// sender and a date that reads. "From  :<x@y>" and "From here on" are not.
bool isEnvelopeLine(const QByteArray &line);

// Whether the first line of a file (without its line end) opens an mbox:
// "From " and a sender, the date not required, as the programs that write
// envelope lines of their own ("From someone") are read; a header field
// ("From  :<x@y>", RFC 5322 section 4.5.3 allows white space before the
// colon) opens a message instead, unless it is a whole envelope line (a
// sender ":@example.org" and a date), which separates messages too.
bool opensMailbox(const QByteArray &line);

// "From SENDER Www Mmm dd hh:mm:ss yyyy" without a line end, the date in
// UTC; a sender that is empty becomes MAILER-DAEMON, and its white space
// and control characters become "_" so that the line stays one line.
QByteArray makeEnvelopeLine(const QByteArray &sender, const QDateTime &date);

} // namespace MailboxInternal
} // namespace Ostrel

#endif
