#ifndef OSTREL_CRYPTO_CRLFLINES_P_H
#define OSTREL_CRYPTO_CRLFLINES_P_H

#include <QByteArray>

namespace Ostrel {
namespace Crypto {
namespace Internal {

// Every line feed not already after a CR becomes CR LF, as the canonical
// form of RFC 2049 section 4 has it; a CR LF stays one.
QByteArray withCrLfLineEnds(const QByteArray &lf);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
