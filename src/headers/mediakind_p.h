// What reading a message needs to know of a Content-Type value, found
// without making a header of it.
#ifndef OSTREL_HEADERS_MEDIAKIND_P_H
#define OSTREL_HEADERS_MEDIAKIND_P_H

namespace Ostrel {
namespace Headers {

enum class MediaKind : unsigned char {
    Unknown,   // not found: the value has no type/subtype that the header would read
    Text,      // text/*
    Multipart, // multipart/*
    Message,   // message/rfc822 or message/global (RFC 6532 section 3.7)
    Other,
};

/**
 * The kind of media type that ContentType reads from the value [begin,
 * end) (unfolded): its type and subtype as ContentType::parse() takes
 * them, whatever follows.
 */
MediaKind mediaKindOfValue(const char *begin, const char *end);

} // namespace Headers
} // namespace Ostrel

#endif
