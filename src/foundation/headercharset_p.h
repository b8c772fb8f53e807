// The charset in which raw 8-bit header bytes that are no UTF-8 are read.
#ifndef OSTREL_HEADERCHARSET_P_H
#define OSTREL_HEADERCHARSET_P_H

#include <QByteArray>

class QTextCodec;

namespace Ostrel {

/**
 * While a scope is alive on a thread, raw 8-bit bytes of a header value
 * that are no UTF-8 (RFC 6532) are read in the charset that @p find names
 * for @p context: the charset the message declares, as mail readers read
 * such headers. @p find is asked once, when the first such value is met,
 * and only then; an empty answer means ISO-8859-1. Scopes nest: the
 * outermost one answers, so the heads of a message and of the parts below
 * it read alike. A scope costs two stores unless such a value is met.
 */
class HeaderCharsetScope
{
public:
    using Finder = QByteArray (*)(const void *context);
    HeaderCharsetScope(Finder find, const void *context);
    ~HeaderCharsetScope();
    HeaderCharsetScope(const HeaderCharsetScope &) = delete;
    HeaderCharsetScope &operator=(const HeaderCharsetScope &) = delete;

private:
    friend QByteArray fallbackHeaderCharset();

    Finder m_find;
    const void *m_context;
    QByteArray m_found;
    bool m_isOutermost;
    bool m_known = false;
    bool m_finding = false;
};

/** The charset for raw 8-bit header bytes that are no UTF-8: the scope's, else ISO-8859-1. */
QByteArray fallbackHeaderCharset();

/**
 * Whether the @p length bytes at @p value hold 8-bit bytes that, taken as
 * a whole, are no UTF-8: the value is then read in fallbackHeaderCharset().
 */
bool needsFallbackCharset(const char *value, int length);

/**
 * While alive, the structured header grammar reads the 8-bit bytes of the
 * value at @p value in fallbackHeaderCharset() when they are no UTF-8 as a
 * whole (see headerTextCodec()); a value that is UTF-8 is read as UTF-8. A
 * value of US-ASCII, which has no 8-bit byte to read, costs one pass.
 */
class HeaderValueScope
{
public:
    HeaderValueScope(const char *value, int length);
    ~HeaderValueScope();
    HeaderValueScope(const HeaderValueScope &) = delete;
    HeaderValueScope &operator=(const HeaderValueScope &) = delete;

private:
    friend QTextCodec *headerTextCodec();
    friend QByteArray headerTextCharset();

    HeaderValueScope *m_previous = nullptr;
    QTextCodec *m_codec = nullptr;
    QByteArray m_name;
    bool m_installed = false;
};

/**
 * The codec in which the value being read takes its 8-bit bytes, with its
 * charset name; null (UTF-8 where well-formed, else ISO-8859-1 byte by
 * byte) outside a HeaderValueScope or for a value that is UTF-8.
 */
QTextCodec *headerTextCodec();
QByteArray headerTextCharset();

} // namespace Ostrel

#endif
