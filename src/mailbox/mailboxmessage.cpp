// One message of a mailbox: its bytes, its place and its envelope.
#include <ostrel/mailbox.h>

#include "mailbox/envelopeline_p.h"
#include "mailbox/maildirlisting_p.h"
#include "mailbox/mailboxmessage_p.h"

#include <ostrel/content.h>
#include <ostrel/util.h>

#include <new>

namespace Ostrel {

// Gives read access to what a mailbox reader stored for one message. A reader calls reset() and
// fills in the data it returns; until then the message is null and the getters answer with zero,
// NoError or empty values. The envelope and the Maildir flags are not stored but worked out from
// the envelope line or file name on each call. toMessage() parses the content into a message tree.
MailboxMessagePrivate *MailboxMessagePrivate::reset(MailboxMessage &message)
{
    // Fresh data, not the old data overwritten: copies made of this message earlier keep what they
    // hold.
    message.d = new MailboxMessagePrivate;
    return message.d.data();
}

MailboxMessage::MailboxMessage() = default;

MailboxMessage::MailboxMessage(const MailboxMessage &other) = default;

MailboxMessage &MailboxMessage::operator=(const MailboxMessage &other) = default;

MailboxMessage::~MailboxMessage() = default;

bool MailboxMessage::isNull() const
{
    return !d;
}

MailboxMessage::Error MailboxMessage::error() const
{
    return d ? d->error : NoError;
}

bool MailboxMessage::hasError() const
{
    return error() != NoError;
}

QString MailboxMessage::errorString() const
{
    return d ? d->errorString : QString();
}

// 0 is also the index of a first message, so only isNull() tells a null message apart.
qint64 MailboxMessage::index() const
{
    return d ? d->index : 0;
}

qint64 MailboxMessage::offset() const
{
    return d ? d->offset : 0;
}

qint64 MailboxMessage::size() const
{
    return d ? d->size : 0;
}

QByteArray MailboxMessage::content() const
{
    return d ? d->content : QByteArray();
}

QByteArray MailboxMessage::fromLine() const
{
    return d ? d->fromLine : QByteArray();
}

QByteArray MailboxMessage::envelopeSender() const
{
    return d ? MailboxInternal::envelopeSender(d->fromLine) : QByteArray();
}

QDateTime MailboxMessage::envelopeDate() const
{
    return d ? MailboxInternal::envelopeDate(d->fromLine) : QDateTime();
}

QByteArray MailboxMessage::fileName() const
{
    return d ? d->fileName : QByteArray();
}

QByteArray MailboxMessage::subfolder() const
{
    return d ? d->subfolder : QByteArray();
}

QByteArray MailboxMessage::maildirFlags() const
{
    return d ? MailboxInternal::maildirFlags(d->fileName) : QByteArray();
}

// A null pointer means a null message, one read with an error, or too little memory for the tree.
QSharedPointer<Message> MailboxMessage::toMessage() const
{
    if (!d || d->error != NoError) {
        return QSharedPointer<Message>();
    }
    // Memory may run out on a large message; the caller can then go on with the next one.
    try {
        QSharedPointer<Message> message(new Message);
        // Line ends become LF before parse() runs; content() itself keeps the bytes as they were
        // read.
        message->setContent(CRLFtoLF(d->content));
        message->parse();
        return message;
    } catch (const std::bad_alloc &) {
        return QSharedPointer<Message>();
    }
}

} // namespace Ostrel
