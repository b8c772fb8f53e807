// Raw 8-bit header bytes that are no UTF-8, read in the charset the message
// declares (RFC 6532 section 3.2 allows UTF-8 only; mail readers take other
// bytes in the charset of the message's text, as RFC 2047 section 1 notes
// senders meant them).
#include "foundation/headercharset_p.h"

#include "foundation/charsetcache_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

#include <QTextCodec>

namespace Ostrel {

namespace {

// The scopes of this thread, as pointers: asked for every header value
// read, the initial-exec model makes that one load.
#if defined(__GNUC__) || defined(__clang__)
thread_local HeaderCharsetScope *charsetScope __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local HeaderValueScope *valueScope __attribute__((tls_model("initial-exec"))) = nullptr;
#else
thread_local HeaderCharsetScope *charsetScope = nullptr;
thread_local HeaderValueScope *valueScope = nullptr;
#endif

} // namespace

HeaderCharsetScope::HeaderCharsetScope(Finder find, const void *context)
    : m_find(find)
    , m_context(context)
    , m_isOutermost(!charsetScope)
{
    if (m_isOutermost) {
        charsetScope = this;
    }
}

HeaderCharsetScope::~HeaderCharsetScope()
{
    if (m_isOutermost) {
        charsetScope = nullptr;
    }
}

QByteArray fallbackHeaderCharset()
{
    // While the charset is looked for, the heads read to find it read
    // their bytes as ISO-8859-1.
    HeaderCharsetScope *scope = charsetScope;
    if (scope && !scope->m_known && !scope->m_finding) {
        scope->m_finding = true;
        const QByteArray found = scope->m_find(scope->m_context);
        scope->m_finding = false;
        scope->m_found = found.isEmpty() ? QByteArray() : internCharsetName(found);
        scope->m_known = true;
    }
    return scope && scope->m_known && !scope->m_found.isEmpty() ? scope->m_found : defaultCharsetName();
}

bool needsFallbackCharset(const char *begin, int length)
{
    const char *const end = begin + length;
    return !Tamber::isAscii(begin, end) && !Tamber::isValidUtf8(begin, end);
}

HeaderValueScope::HeaderValueScope(const char *begin, int length)
{
    const char *const end = begin + length;
    if (Tamber::isAscii(begin, end)) {
        return; // no 8-bit byte to read in any charset
    }
    m_installed = true;
    m_previous = valueScope;
    valueScope = this;
    if (!Tamber::isValidUtf8(begin, end)) {
        const QByteArray name = fallbackHeaderCharset();
        QTextCodec *codec = Tamber::textCodecForName(name);
        m_codec = codec ? codec : Tamber::textCodecForName(defaultCharsetName());
        m_name = codec ? name : defaultCharsetName();
    }
}

HeaderValueScope::~HeaderValueScope()
{
    if (m_installed) {
        valueScope = m_previous;
    }
}

QTextCodec *headerTextCodec()
{
    return valueScope ? valueScope->m_codec : nullptr;
}

QByteArray headerTextCharset()
{
    return valueScope ? valueScope->m_name : QByteArray();
}

} // namespace Ostrel
