#ifndef OSTREL_UNIQUETOKEN_P_H
#define OSTREL_UNIQUETOKEN_P_H

#include <QByteArray>

namespace Ostrel {

// A practically unique token for boundaries and message identifiers:
// decimal digits, ".", then ten characters of [0-9a-vx-zA-Z].
QByteArray makeUniqueToken();

} // namespace Ostrel

#endif
