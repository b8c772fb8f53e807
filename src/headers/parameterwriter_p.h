// Writing of one RFC 2045 / RFC 2231 parameter.
#ifndef OSTREL_HEADERS_PARAMETERWRITER_P_H
#define OSTREL_HEADERS_PARAMETERWRITER_P_H

#include <QByteArray>
#include <QString>

namespace Ostrel {
namespace Headers {

// «name=value» in wire form, for the header whose RFC 2047 charset is
// `charset`: a quoted string, an RFC 2231 extended value, or (with the
// Outlook switch) encoded-words in quotes. A long value is cut into
// RFC 2231 continuations joined by "; ", so that folding can break
// between them.
QByteArray parameterString(const QString &name, const QString &value, const QByteArray &charset);

} // namespace Headers
} // namespace Ostrel

#endif
