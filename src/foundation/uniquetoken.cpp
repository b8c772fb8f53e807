#include "foundation/uniquetoken_p.h"

#include <ostrel/util.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

namespace Ostrel {
namespace {

// 61 characters: the letter "w" is left out.
constexpr char tokenAlphabet[] = "0123456789abcdefghijklmnopqrstuvxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int tokenAlphabetSize = sizeof(tokenAlphabet) - 1;
constexpr int randomCharacterCount = 10;

} // namespace

QByteArray makeUniqueToken()
{
    // The system-seeded generator: two processes started in the same
    // second must not produce the same boundary or Message-ID.
    QRandomGenerator *random = QRandomGenerator::global();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 divisor = qint64(random->bounded(1000)) + 1;
    const qint64 pid = QCoreApplication::applicationPid();
    const quint32 number = static_cast<quint32>(now / divisor + pid);

    QByteArray token = QByteArray::number(number);
    token += '.';
    for (int i = 0; i < randomCharacterCount; ++i) {
        token += tokenAlphabet[random->bounded(tokenAlphabetSize)];
    }
    return token;
}

QByteArray multiPartBoundary()
{
    return QByteArrayLiteral("nextPart") + makeUniqueToken();
}

} // namespace Ostrel
