// The workloads of our corpus harness, through the public API only.
#include "corpusworkloads.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QDateTime>

namespace OstrelBench {

using CorpusHarness::Counters;
using CorpusHarness::Workload;

namespace {

// Code points, as the other harnesses count them: UTF-16 units less the
// second unit of every surrogate pair (in the counted pass; the timed
// passes take the size).
quint64 codePoints(const QString &text, const Counters &counters)
{
    if (!counters.exact) {
        return static_cast<quint64>(text.size());
    }
    quint64 count = 0;
    for (const QChar c : text) {
        count += !c.isLowSurrogate();
    }
    return count;
}

void readMailboxes(const QVector<Ostrel::Types::Mailbox> &mailboxes, Counters &counters)
{
    for (const Ostrel::Types::Mailbox &mailbox : mailboxes) {
        counters.sink += mailbox.name().size();
        counters.sink += mailbox.address().size();
        ++counters.mailboxes;
    }
}

// The message-level fields a mail reader shows in a message list.
void readEnvelope(Ostrel::Message &message, Counters &counters)
{
    if (const Ostrel::Headers::Subject *subject = message.subject(false)) {
        counters.subject += codePoints(subject->asUnicodeString(), counters);
    }
    if (const Ostrel::Headers::From *from = message.from(false)) {
        readMailboxes(from->mailboxes(), counters);
    }
    if (const Ostrel::Headers::To *to = message.to(false)) {
        readMailboxes(to->mailboxes(), counters);
    }
    if (const Ostrel::Headers::Date *date = message.date(false)) {
        // an unreadable date has no timestamp (Qt would compute one in local time)
        const QDateTime dateTime = date->dateTime();
        if (dateTime.isValid()) {
            counters.sink += static_cast<quint64>(dateTime.toSecsSinceEpoch());
            ++counters.dates;
        }
    }
}

void readPartType(Ostrel::Content &part, Counters &counters)
{
    ++counters.parts;
    if (const Ostrel::Headers::ContentType *type = part.contentType(false)) {
        counters.sink += type->mediaType().size();
        counters.sink += type->subType().size();
        counters.sink += type->charset().size();
        const QByteArray boundary = type->boundary();
        const QString name = type->name();
        counters.sink += boundary.size() + name.size();
        counters.params += !boundary.isEmpty();
        counters.params += !name.isEmpty();
    }
}

void decodeLeaf(Ostrel::Content &part, Counters &counters)
{
    counters.decoded += part.decodedContent().size();
    const Ostrel::Headers::ContentType *type = part.contentType(false);
    if (type && type->isText()) {
        counters.text += codePoints(part.decodedText(), counters);
    }
}

// Visits @p part and every node below it (multipart children and
// encapsulated messages alike, as contents() hands them out).
void walkParts(Ostrel::Content &part, bool decodeLeaves, Counters &counters)
{
    readPartType(part, counters);
    const QVector<Ostrel::Content *> subParts = part.contents();
    if (subParts.isEmpty()) {
        if (decodeLeaves) {
            decodeLeaf(part, counters);
        }
        return;
    }
    for (Ostrel::Content *subPart : subParts) {
        walkParts(*subPart, decodeLeaves, counters);
    }
}

std::shared_ptr<Ostrel::Message> parseMessage(const QByteArray &raw)
{
    auto message = std::make_shared<Ostrel::Message>();
    message->setContent(Ostrel::CRLFtoLF(raw));
    message->parse();
    return message;
}

} // namespace

void OstrelHarness::keep(std::string &&message)
{
    m_sources.push_back(std::move(message));
    const std::string &source = m_sources.back();
    m_messages.append(QByteArray::fromRawData(source.data(), static_cast<int>(source.size())));
}

CorpusHarness::Tree OstrelHarness::run(Workload workload, std::size_t index, Counters &counters)
{
    std::shared_ptr<Ostrel::Message> message = parseMessage(m_messages.at(static_cast<int>(index)));
    switch (workload) {
    case Workload::Structure:
        readEnvelope(*message, counters);
        walkParts(*message, false, counters);
        break;
    case Workload::Full:
        readEnvelope(*message, counters);
        walkParts(*message, true, counters);
        break;
    case Workload::Roundtrip:
        message->assemble();
        counters.written += message->encodedContent().size();
        break;
    }
    return message;
}

} // namespace OstrelBench
