// Well-formed UTF-8, as RFC 6532 reads raw 8-bit header text.
#include "tamber/tamber.h"

namespace Tamber {

// UTF8-octets of RFC 3629 section 4: no overlong forms, no surrogates,
// nothing above U+10FFFF.
int utf8SequenceLength(const char *begin, const char *end)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(begin);
    const unsigned char *const e = reinterpret_cast<const unsigned char *>(end);
    if (p == e) {
        return 0;
    }
    const unsigned char c = *p++;
    if (c < 0x80) {
        return 1;
    }
    int following;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        following = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        following = 2;
        if (c == 0xE0) {
            low = 0xA0;
        } else if (c == 0xED) {
            high = 0x9F;
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        following = 3;
        if (c == 0xF0) {
            low = 0x90;
        } else if (c == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    if (e - p < following || *p < low || *p > high) {
        return 0;
    }
    ++p;
    for (int i = 1; i < following; ++i, ++p) {
        if ((*p & 0xC0) != 0x80) {
            return 0;
        }
    }
    return following + 1;
}

bool isValidUtf8(const char *begin, const char *end)
{
    // ASCII runs are skipped many bytes at a time.
    while ((begin = firstNonAscii(begin, end)) != end) {
        const int length = utf8SequenceLength(begin, end);
        if (length == 0) {
            return false;
        }
        begin += length;
    }
    return true;
}

} // namespace Tamber
