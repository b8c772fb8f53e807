// vmime-corpus: the corpus workloads with vmime (the C++ library).
//
//   vmime-corpus [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS
//
// What vmime does of each workload, through its public API:
// - structure: vmime::message::parse (every header field is parsed to its
//   value there), the Subject converted to UTF-8 (RFC 2047), the From
//   mailbox and the To address list (names converted, groups flattened),
//   the Date as a vmime::datetime, and every node's media type with its
//   charset, boundary and name parameters (RFC 2231 decoded by vmime).
//   vmime keeps a message/rfc822 body as content, not as parts: the harness
//   parses it as a message of its own and walks it, as our tree holds it.
// - full: also every leaf's content extracted (transfer-decoded) and every
//   text leaf converted from its charset to UTF-8 (vmime::charset::convert,
//   invalid sequences replaced; unknown names as Latin-1).
// - roundtrip: parse and vmime::message::generate.
// As in our harness, CR LF is made LF first.
#include "corpusharness.h"

#include <vmime/contentTypeField.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include <vector>

namespace {

using CorpusHarness::Counters;
using CorpusHarness::Tree;
using CorpusHarness::Workload;

const vmime::charset &utf8()
{
    static const vmime::charset charset(vmime::charsets::UTF_8);
    return charset;
}

void readMailbox(const vmime::mailbox &mailbox, Counters &counters)
{
    counters.sink += mailbox.getName().getConvertedText(utf8()).size();
    counters.sink += mailbox.getEmail().toString().size();
    ++counters.mailboxes;
}

void readAddresses(const vmime::addressList &addresses, Counters &counters)
{
    for (const auto &address : addresses.getAddressList()) {
        if (address->isGroup()) {
            const auto group = vmime::dynamicCast<const vmime::mailboxGroup>(address);
            for (const auto &mailbox : group->getMailboxList()) {
                readMailbox(*mailbox, counters);
            }
        } else {
            readMailbox(*vmime::dynamicCast<const vmime::mailbox>(address), counters);
        }
    }
}

void readEnvelope(const vmime::header &header, Counters &counters)
{
    if (const auto subject = header.findFieldValue<vmime::text>(vmime::fields::SUBJECT)) {
        const std::string text = subject->getConvertedText(utf8());
        counters.subject += counters.utf8Length(text.data(), text.size());
    }
    if (const auto from = header.findFieldValue<vmime::mailbox>(vmime::fields::FROM)) {
        readMailbox(*from, counters);
    }
    if (const auto to = header.findFieldValue<vmime::addressList>(vmime::fields::TO)) {
        readAddresses(*to, counters);
    }
    if (const auto date = header.findFieldValue<vmime::datetime>(vmime::fields::DATE)) {
        counters.sink += static_cast<std::uint64_t>(
            CorpusHarness::secondsSinceEpoch(date->getYear(), date->getMonth(), date->getDay(), date->getHour(),
                                             date->getMinute(), date->getSecond())
            - date->getZone() * 60);
        ++counters.dates;
    }
}

// The media type of @p header, or an empty one when it has no Content-Type.
vmime::mediaType readPartType(const vmime::header &header, Counters &counters)
{
    ++counters.parts;
    const auto field = vmime::dynamicCast<vmime::contentTypeField>(header.findField(vmime::fields::CONTENT_TYPE));
    if (!field) {
        return vmime::mediaType();
    }
    const auto type = field->getValue<vmime::mediaType>();
    counters.sink += type->getType().size() + type->getSubType().size();
    if (const auto charset = field->findParameter("charset")) {
        counters.sink += charset->getValue().getBuffer().size();
    }
    if (const auto boundary = field->findParameter("boundary")) {
        counters.sink += boundary->getValue().getBuffer().size();
        counters.params += !boundary->getValue().getBuffer().empty();
    }
    if (const auto name = field->findParameter("name")) {
        const std::string value = name->getValue().getConvertedText(utf8());
        counters.sink += value.size();
        counters.params += !value.empty();
    }
    return *type;
}

std::string textOf(const std::string &bytes, const vmime::charset &charset)
{
    vmime::charsetConverterOptions options;
    options.silentlyReplaceInvalidSequences = true;
    std::string text;
    try {
        vmime::charset::convert(bytes, text, charset, utf8(), options);
    } catch (const vmime::exception &) {
        text.clear();
        vmime::charset::convert(bytes, text, vmime::charset("iso-8859-1"), utf8(), options);
    }
    return text;
}

class VmimeHarness : public CorpusHarness::Harness
{
public:
    VmimeHarness() { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); }
    const char *name() const override { return "vmime"; }

    Tree run(Workload workload, std::size_t index, Counters &counters) override
    {
        const std::string &raw = message(index);
        const std::string &input = CorpusHarness::crlfToLf(raw, m_converted) ? m_converted : raw;
        auto held = std::make_shared<std::vector<vmime::shared_ptr<vmime::message>>>();
        try {
            held->push_back(parsed(input));
            const vmime::message &message = *held->front();
            switch (workload) {
            case Workload::Structure:
            case Workload::Full:
                readEnvelope(*message.getHeader(), counters);
                walkParts(message, workload == Workload::Full, counters, *held);
                break;
            case Workload::Roundtrip: {
                std::string written;
                vmime::utility::outputStreamStringAdapter out(written);
                message.generate(out);
                counters.written += written.size();
                break;
            }
            }
        } catch (const vmime::exception &) {
            ++counters.sink; // counted, so that a failure is not free
        }
        return held;
    }

private:
    static vmime::shared_ptr<vmime::message> parsed(const std::string &input)
    {
        auto message = vmime::make_shared<vmime::message>();
        message->parse(input);
        return message;
    }

    // The transfer-decoded content; vmime refuses an unknown encoding
    // ("7bits", "quoted"), whose content is then taken as it is.
    static std::string extracted(const vmime::body &body)
    {
        std::string bytes;
        vmime::utility::outputStreamStringAdapter out(bytes);
        try {
            body.getContents()->extract(out);
        } catch (const vmime::exception &) {
            bytes.clear();
            body.getContents()->extractRaw(out);
        }
        return bytes;
    }

    void walkParts(const vmime::bodyPart &part, bool decodeLeaves, Counters &counters,
                   std::vector<vmime::shared_ptr<vmime::message>> &held)
    {
        const vmime::mediaType type = readPartType(*part.getHeader(), counters);
        const vmime::body &body = *part.getBody();
        if (body.getPartCount() > 0) {
            for (const auto &subPart : body.getPartList()) {
                walkParts(*subPart, decodeLeaves, counters, held);
            }
        } else if (type.getType() == vmime::mediaTypes::MESSAGE && type.getSubType() == vmime::mediaTypes::MESSAGE_RFC822) {
            held.push_back(parsed(extracted(body)));
            walkParts(*held.back(), decodeLeaves, counters, held);
        } else if (decodeLeaves) {
            const std::string decoded = extracted(body);
            counters.decoded += decoded.size();
            if (type.getType() == vmime::mediaTypes::TEXT) {
                const std::string text = textOf(decoded, body.getCharset());
                counters.text += counters.utf8Length(text.data(), text.size());
            }
        }
    }

    std::string m_converted;
};

} // namespace

int main(int argc, char **argv)
{
    VmimeHarness harness;
    return CorpusHarness::runMain(argc, argv, harness);
}
