#ifndef OSTREL_CRYPTO_PARTPATHS_P_H
#define OSTREL_CRYPTO_PARTPATHS_P_H

#include <QString>

namespace Ostrel {
namespace Crypto {
namespace Internal {

// The path of child @p number (from 1) of the node at @p path ("" for the top), as ContentIndex writes it.
inline QString childPath(const QString &path, int number)
{
    return path.isEmpty() ? QString::number(number) : path + QLatin1Char('.') + QString::number(number);
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
