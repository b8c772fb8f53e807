// Raw 8-bit header bytes that are no UTF-8, read in the charset the message
// declares (RFC 6532 section 3.2 allows UTF-8 only; mail readers take other
// bytes in the charset of the message's text, as RFC 2047 section 1 notes
// senders meant them).
#include "foundation/headercharset_p.h"

#include "foundation/charsetcache_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

#include <QTextCodec>

#include <utility>

namespace Ostrel {

namespace {

struct FallbackState {
    std::function<QByteArray()> find;
    bool active = false;
    QByteArray found;
    bool known = false;
    bool finding = false;
};

thread_local FallbackState fallback;

struct ValueState {
    QTextCodec *codec = nullptr;
    QByteArray name;
};

thread_local ValueState value;

} // namespace

HeaderCharsetScope::HeaderCharsetScope(std::function<QByteArray()> find)
    : m_isOutermost(!fallback.active)
{
    if (m_isOutermost) {
        fallback.find = std::move(find);
        fallback.active = true;
        fallback.found.clear();
        fallback.known = false;
    }
}

HeaderCharsetScope::~HeaderCharsetScope()
{
    if (m_isOutermost) {
        fallback = FallbackState();
    }
}

QByteArray fallbackHeaderCharset()
{
    // While the charset is looked for, the heads read to find it read
    // their bytes as ISO-8859-1.
    if (fallback.active && !fallback.known && !fallback.finding) {
        fallback.finding = true;
        const QByteArray found = fallback.find();
        fallback.finding = false;
        fallback.found = found.isEmpty() ? QByteArray() : internCharsetName(found);
        fallback.known = true;
    }
    return fallback.known && !fallback.found.isEmpty() ? fallback.found : defaultCharsetName();
}

bool needsFallbackCharset(const char *begin, int length)
{
    const char *const end = begin + length;
    return !Tamber::isAscii(begin, end) && !Tamber::isValidUtf8(begin, end);
}

HeaderValueScope::HeaderValueScope(const char *begin, int length)
    : m_previous(value.codec)
    , m_previousName(value.name)
{
    value = ValueState();
    if (needsFallbackCharset(begin, length)) {
        const QByteArray name = fallbackHeaderCharset();
        QTextCodec *codec = Tamber::textCodecForName(name);
        value.codec = codec ? codec : Tamber::textCodecForName(defaultCharsetName());
        value.name = codec ? name : defaultCharsetName();
    }
}

HeaderValueScope::~HeaderValueScope()
{
    value.codec = m_previous;
    value.name = m_previousName;
}

QTextCodec *headerTextCodec()
{
    return value.codec;
}

QByteArray headerTextCharset()
{
    return value.name;
}

} // namespace Ostrel
