#ifndef OSTREL_MAILBOXMESSAGE_P_H
#define OSTREL_MAILBOXMESSAGE_P_H

#include <ostrel/mailbox.h>

#include <QSharedData>
#include <QVector>

namespace Ostrel {

// What a reader fills in for one message; the public class only reads it.
class MailboxMessagePrivate : public QSharedData
{
public:
    MailboxMessage::Error error = MailboxMessage::NoError;
    QString errorString;
    qint64 index = 0;
    qint64 offset = 0;
    qint64 size = 0;
    QByteArray content;
    QByteArray fromLine;
    QByteArray fileName;
    QByteArray subfolder;
    QVector<Defect> defects;

    // Gives message fresh data for a reader to fill in and returns it.
    static MailboxMessagePrivate *reset(MailboxMessage &message);
    // The defect of a message that the end of its mailbox cut short.
    static Defect cutShortDefect(const QByteArray &content, bool beforeCountedLength);
};

} // namespace Ostrel

#endif
