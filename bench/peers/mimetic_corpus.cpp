// mimetic-corpus: the corpus workloads with mimetic (the C++ library).
//
//   mimetic-corpus [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS
//
// What mimetic does of each workload, through its public API:
// - structure: a MimeEntity built over the message (every part and body
//   kept), the Subject as written, the From mailbox list and the To address
//   list (groups flattened), the Date read by mimetic::DateTime, and every
//   node's content type with its charset, boundary and name parameters.
//   mimetic decodes no RFC 2047 encoded-word (Subject and display names stay
//   as written) and no RFC 2231 parameter (a "name*0*=" list is not a name):
//   those are skipped, and the subject and params counters show it.
// - full: also every leaf's body transfer-decoded with mimetic's base64 and
//   quoted-printable decoders, and every text leaf converted from its
//   charset to UTF-8. mimetic has no charset conversion: glibc's iconv does
//   it, one converter kept per charset name (unknown names as Latin-1).
// - roundtrip: parse and write the entity to a string stream.
// As in our harness, CR LF is made LF first; an mbox "From " line before the
// head is skipped (mimetic would read it as the end of the head).
#include "corpusharness.h"

#include <mimetic/mimetic.h>
#include <mimetic/rfc822/datetime.h>

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <sstream>
#include <unordered_map>

namespace {

using CorpusHarness::Counters;
using CorpusHarness::Tree;
using CorpusHarness::Workload;

void readMailbox(const mimetic::Mailbox &mailbox, Counters &counters)
{
    counters.sink += mailbox.label().size();
    counters.sink += mailbox.mailbox().size() + mailbox.domain().size();
    ++counters.mailboxes;
}

void readDate(const mimetic::Header &header, Counters &counters)
{
    if (!header.hasField("Date")) {
        return;
    }
    const mimetic::DateTime date(header.field("Date").value());
    const int month = date.month().ordinal();
    if (date.year() <= 0 || month < 1 || month > 12 || date.day() < 1 || date.day() > 31) {
        return;
    }
    // the zone's ordinal is written as hhmm with its sign
    const int zone = date.zone().ordinal();
    const int offset = (zone / 100) * 3600 + (zone % 100) * 60;
    counters.sink += static_cast<std::uint64_t>(CorpusHarness::secondsSinceEpoch(
                         date.year(), month, date.day(), date.hour(), date.minute(), date.second())
                     - offset);
    ++counters.dates;
}

void readEnvelope(const mimetic::MimeEntity &message, Counters &counters)
{
    const mimetic::Header &header = message.header();
    const std::string &subject = header.subject();
    counters.subject += counters.utf8Length(subject.data(), subject.size());
    for (const mimetic::Mailbox &mailbox : header.from()) {
        readMailbox(mailbox, counters);
    }
    for (const mimetic::Address &address : header.to()) {
        if (address.isGroup()) {
            for (const mimetic::Mailbox &mailbox : address.group()) {
                readMailbox(mailbox, counters);
            }
        } else {
            readMailbox(address.mailbox(), counters);
        }
    }
    readDate(header, counters);
}

void readPartType(const mimetic::MimeEntity &part, Counters &counters)
{
    ++counters.parts;
    const mimetic::ContentType &type = part.header().contentType();
    counters.sink += type.type().size() + type.subtype().size();
    counters.sink += type.param("charset").size();
    const std::string &boundary = type.param("boundary");
    const std::string &name = type.param("name");
    counters.sink += boundary.size() + name.size();
    counters.params += !boundary.empty();
    counters.params += !name.empty();
}

std::string transferDecoded(const mimetic::MimeEntity &part)
{
    const mimetic::Body &body = part.body();
    const mimetic::istring &mechanism = part.header().contentTransferEncoding().mechanism();
    std::string decoded;
    decoded.reserve(body.size());
    if (mechanism == "base64") {
        mimetic::Base64::Decoder decoder;
        mimetic::decode(body.begin(), body.end(), decoder, std::back_inserter(decoded));
    } else if (mechanism == "quoted-printable") {
        mimetic::QP::Decoder decoder;
        mimetic::decode(body.begin(), body.end(), decoder, std::back_inserter(decoded));
    } else {
        decoded = body;
    }
    return decoded;
}

// Text to UTF-8 through iconv, one converter kept per charset name; an
// unconvertible byte becomes U+FFFD. length() converts and counts the result.
class TextConverter
{
public:
    ~TextConverter()
    {
        for (auto &entry : m_converters) {
            if (entry.second != invalid()) {
                iconv_close(entry.second);
            }
        }
    }

    std::uint64_t length(const std::string &charset, const std::string &bytes, const Counters &counters)
    {
        iconv_t converter = converterFor(charset);
        m_output.resize(bytes.size() * 4 + 16);
        char *in = const_cast<char *>(bytes.data());
        std::size_t inLeft = bytes.size();
        char *out = &m_output[0];
        std::size_t outLeft = m_output.size();
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0 && iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG || outLeft < 3) {
                break;
            }
            ++in; // EILSEQ or EINVAL: one byte becomes U+FFFD
            --inLeft;
            std::memcpy(out, "\xEF\xBF\xBD", 3);
            out += 3;
            outLeft -= 3;
        }
        return counters.utf8Length(m_output.data(), static_cast<std::size_t>(out - m_output.data()));
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t converterFor(const std::string &charset)
    {
        std::string key = charset.empty() ? std::string("us-ascii") : charset;
        for (char &c : key) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        auto found = m_converters.find(key);
        if (found == m_converters.end()) {
            found = m_converters.emplace(key, iconv_open("UTF-8", key.c_str())).first;
        }
        if (found->second != invalid()) {
            return found->second;
        }
        if (m_latin1 == invalid()) {
            m_latin1 = converterFor("iso-8859-1");
        }
        return m_latin1;
    }

    std::unordered_map<std::string, iconv_t> m_converters;
    iconv_t m_latin1 = invalid();
    std::string m_output;
};

// mimetic reads an mbox "From " line before the head as the end of an empty
// head (the whole message becomes a body); a reader of such files skips it.
const char *afterEnvelopeLine(const char *begin, const char *end)
{
    if (end - begin < 5 || std::memcmp(begin, "From ", 5) != 0) {
        return begin;
    }
    const void *lineEnd = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
    return lineEnd ? static_cast<const char *>(lineEnd) + 1 : end;
}

class MimeticHarness : public CorpusHarness::Harness
{
public:
    const char *name() const override { return "mimetic"; }

    Tree run(Workload workload, std::size_t index, Counters &counters) override
    {
        const std::string &raw = message(index);
        const std::string &input = CorpusHarness::crlfToLf(raw, m_converted) ? m_converted : raw;
        const char *begin = input.data();
        const char *const end = begin + input.size();
        auto message = std::make_shared<mimetic::MimeEntity>(afterEnvelopeLine(begin, end), end);
        switch (workload) {
        case Workload::Structure:
        case Workload::Full:
            readEnvelope(*message, counters);
            walkParts(*message, workload == Workload::Full, counters);
            break;
        case Workload::Roundtrip: {
            std::ostringstream written;
            written << *message;
            counters.written += static_cast<std::uint64_t>(written.tellp());
            break;
        }
        }
        return message;
    }

private:
    void decodeLeaf(const mimetic::MimeEntity &part, Counters &counters)
    {
        const std::string decoded = transferDecoded(part);
        counters.decoded += decoded.size();
        const mimetic::ContentType &type = part.header().contentType();
        if (type.type() == "text") {
            counters.text += m_text.length(type.param("charset"), decoded, counters);
        }
    }

    void walkParts(const mimetic::MimeEntity &part, bool decodeLeaves, Counters &counters)
    {
        readPartType(part, counters);
        const mimetic::MimeEntityList &subParts = part.body().parts();
        if (subParts.empty()) {
            if (decodeLeaves) {
                decodeLeaf(part, counters);
            }
            return;
        }
        for (const mimetic::MimeEntity *subPart : subParts) {
            walkParts(*subPart, decodeLeaves, counters);
        }
    }

    std::string m_converted;
    TextConverter m_text;
};

} // namespace

int main(int argc, char **argv)
{
    MimeticHarness harness;
    return CorpusHarness::runMain(argc, argv, harness);
}
