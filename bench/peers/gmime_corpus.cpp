// gmime-corpus: the corpus workloads with GMime 3 (the C library).
//
//   gmime-corpus [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS
//
// What GMime does of each workload, through its public API:
// - structure: g_mime_parser_construct_message over a memory stream, the
//   Subject as decoded by g_mime_message_get_subject (RFC 2047), the From and
//   To address lists (names decoded, groups flattened), the Date as a
//   GDateTime, and every node's content type with its charset, boundary and
//   name parameters (RFC 2231 decoded by GMime). The nodes are those of our
//   tree: a message/rfc822 part and the top part of the message it holds.
// - full: also every leaf's content written through its data wrapper
//   (transfer-decoded) and every text leaf as UTF-8 (g_mime_text_part_get_text:
//   decoded and converted from its charset).
// - roundtrip: parse and g_mime_object_write_to_stream of the message.
// As in our harness, CR LF is made LF first (GMime would read CR LF itself,
// but the decoded sizes would then differ).
#include "corpusharness.h"

#include <gmime/gmime.h>

#include <cstring>

namespace {

using CorpusHarness::Counters;
using CorpusHarness::Tree;
using CorpusHarness::Workload;

std::uint64_t length(const char *text)
{
    return text ? std::strlen(text) : 0;
}

void readAddresses(InternetAddressList *list, Counters &counters)
{
    if (!list) {
        return;
    }
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            readAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), counters);
            continue;
        }
        counters.sink += length(internet_address_get_name(address));
        counters.sink += length(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        ++counters.mailboxes;
    }
}

void readEnvelope(GMimeMessage *message, Counters &counters)
{
    if (const char *subject = g_mime_message_get_subject(message)) {
        counters.subject += counters.utf8Length(subject, std::strlen(subject));
    }
    readAddresses(g_mime_message_get_from(message), counters);
    readAddresses(g_mime_message_get_to(message), counters);
    if (GDateTime *date = g_mime_message_get_date(message)) {
        counters.sink += static_cast<std::uint64_t>(g_date_time_to_unix(date));
        ++counters.dates;
    }
}

void readPartType(GMimeObject *part, Counters &counters)
{
    ++counters.parts;
    GMimeContentType *type = g_mime_object_get_content_type(part);
    if (!type) {
        return;
    }
    counters.sink += length(g_mime_content_type_get_media_type(type));
    counters.sink += length(g_mime_content_type_get_media_subtype(type));
    counters.sink += length(g_mime_content_type_get_parameter(type, "charset"));
    const char *boundary = g_mime_content_type_get_parameter(type, "boundary");
    const char *name = g_mime_content_type_get_parameter(type, "name");
    counters.sink += length(boundary) + length(name);
    counters.params += boundary && *boundary;
    counters.params += name && *name;
}

void decodeLeaf(GMimePart *part, Counters &counters)
{
    if (GMimeDataWrapper *content = g_mime_part_get_content(part)) {
        GMimeStream *decoded = g_mime_stream_mem_new();
        g_mime_data_wrapper_write_to_stream(content, decoded);
        counters.decoded += g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded))->len;
        g_object_unref(decoded);
    }
    if (GMIME_IS_TEXT_PART(part)) {
        if (char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part))) {
            counters.text += counters.utf8Length(text, std::strlen(text));
            g_free(text);
        }
    }
}

void walkParts(GMimeObject *part, bool decodeLeaves, Counters &counters)
{
    readPartType(part, counters);
    if (GMIME_IS_MULTIPART(part)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(part);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            walkParts(g_mime_multipart_get_part(multipart, i), decodeLeaves, counters);
        }
    } else if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        if (GMimeObject *top = inner ? g_mime_message_get_mime_part(inner) : nullptr) {
            walkParts(top, decodeLeaves, counters);
        }
    } else if (decodeLeaves && GMIME_IS_PART(part)) {
        decodeLeaf(GMIME_PART(part), counters);
    }
}

void writeMessage(GMimeMessage *message, Counters &counters)
{
    GMimeStream *written = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, written);
    counters.written += g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(written))->len;
    g_object_unref(written);
}

class GMimeHarness : public CorpusHarness::Harness
{
public:
    GMimeHarness() { g_mime_init(); }
    const char *name() const override { return "gmime"; }

    Tree run(Workload workload, std::size_t index, Counters &counters) override
    {
        const std::string &raw = message(index);
        const std::string &input = CorpusHarness::crlfToLf(raw, m_converted) ? m_converted : raw;
        GMimeStream *stream = g_mime_stream_mem_new_with_buffer(input.data(), input.size());
        GMimeParser *parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
        g_object_unref(parser);
        g_object_unref(stream);
        if (!message) {
            return nullptr;
        }
        switch (workload) {
        case Workload::Structure:
        case Workload::Full:
            readEnvelope(message, counters);
            if (GMimeObject *top = g_mime_message_get_mime_part(message)) {
                walkParts(top, workload == Workload::Full, counters);
            }
            break;
        case Workload::Roundtrip:
            writeMessage(message, counters);
            break;
        }
        return Tree(message, g_object_unref);
    }

private:
    std::string m_converted;
};

} // namespace

int main(int argc, char **argv)
{
    GMimeHarness harness;
    return CorpusHarness::runMain(argc, argv, harness);
}
