// The workloads of the corpus harness, through the public API only.
#include "corpusworkloads.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QDateTime>

namespace OstrelBench {

namespace {

void readMailboxes(const QVector<Ostrel::Types::Mailbox> &mailboxes, quint64 &sink)
{
    for (const Ostrel::Types::Mailbox &mailbox : mailboxes) {
        sink += mailbox.name().size();
        sink += mailbox.address().size();
    }
}

// The message-level fields a mail reader shows in a message list.
void readEnvelope(Ostrel::Message &message, quint64 &sink)
{
    if (const Ostrel::Headers::Subject *subject = message.subject(false)) {
        sink += subject->asUnicodeString().size();
    }
    if (const Ostrel::Headers::From *from = message.from(false)) {
        readMailboxes(from->mailboxes(), sink);
    }
    if (const Ostrel::Headers::To *to = message.to(false)) {
        readMailboxes(to->mailboxes(), sink);
    }
    if (const Ostrel::Headers::Date *date = message.date(false)) {
        // an unreadable date has no timestamp (Qt would compute one in local time)
        const QDateTime dateTime = date->dateTime();
        if (dateTime.isValid()) {
            sink += static_cast<quint64>(dateTime.toSecsSinceEpoch());
        }
    }
}

void readPartType(Ostrel::Content &part, quint64 &sink)
{
    if (const Ostrel::Headers::ContentType *type = part.contentType(false)) {
        sink += type->mediaType().size();
        sink += type->subType().size();
        sink += type->charset().size();
        sink += type->boundary().size();
        sink += type->name().size();
    }
}

void decodeLeaf(Ostrel::Content &part, quint64 &sink)
{
    sink += part.decodedContent().size();
    const Ostrel::Headers::ContentType *type = part.contentType(false);
    if (type && type->isText()) {
        sink += part.decodedText().size();
    }
}

// Visits @p part and every node below it (multipart children and
// encapsulated messages alike, as contents() hands them out).
void walkParts(Ostrel::Content &part, bool decodeLeaves, quint64 &sink)
{
    readPartType(part, sink);
    const QVector<Ostrel::Content *> subParts = part.contents();
    if (subParts.isEmpty()) {
        if (decodeLeaves) {
            decodeLeaf(part, sink);
        }
        return;
    }
    for (Ostrel::Content *subPart : subParts) {
        walkParts(*subPart, decodeLeaves, sink);
    }
}

std::unique_ptr<Ostrel::Message> parseMessage(const QByteArray &raw)
{
    auto message = std::make_unique<Ostrel::Message>();
    message->setContent(Ostrel::CRLFtoLF(raw));
    message->parse();
    return message;
}

} // namespace

bool workloadFromName(const QByteArray &name, Workload &workload)
{
    if (name == "structure") {
        workload = Workload::Structure;
    } else if (name == "full") {
        workload = Workload::Full;
    } else if (name == "roundtrip") {
        workload = Workload::Roundtrip;
    } else {
        return false;
    }
    return true;
}

std::unique_ptr<Ostrel::Message> runWorkload(Workload workload, const QByteArray &raw, quint64 &sink)
{
    std::unique_ptr<Ostrel::Message> message = parseMessage(raw);
    switch (workload) {
    case Workload::Structure:
        readEnvelope(*message, sink);
        walkParts(*message, false, sink);
        break;
    case Workload::Full:
        readEnvelope(*message, sink);
        walkParts(*message, true, sink);
        break;
    case Workload::Roundtrip:
        message->assemble();
        sink += message->encodedContent().size();
        break;
    }
    return message;
}

} // namespace OstrelBench
