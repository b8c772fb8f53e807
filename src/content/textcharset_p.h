// The charset that a text body is read with when its Content-Type names none
// or names US-ASCII, and yet the body holds 8-bit bytes.
#ifndef OSTREL_TEXTCHARSET_P_H
#define OSTREL_TEXTCHARSET_P_H

#include <QByteArray>
#include <QString>

namespace Ostrel {

namespace Headers {
class ContentType;
}

// RFC 2046 section 4.1.2: no charset parameter means US-ASCII, as does a
// part without Content-Type (RFC 2045 section 5.2, set so when parsed).
bool hasDefaultCharset(const Headers::ContentType *type);

bool hasEightBitBytes(const QByteArray &bytes);

/**
 * The text of a body whose charset is the default but which holds 8-bit
 * bytes, as old mail without MIME headers does: UTF-8 when the bytes are
 * valid UTF-8, else the library's default charset (ISO-8859-1), so that no
 * byte becomes U+FFFD. Logs the fault as a debug diagnostic.
 */
QString decodeUndeclaredEightBitText(const QByteArray &body);

} // namespace Ostrel

#endif
