// The crypto commands of an ostrel built without libostrel-crypto.

#include "cryptocommands.h"

#include "commandline.h"

namespace OstrelTool {

namespace {

int unavailable(const QStringList &arguments)
{
    const QString command = arguments.isEmpty() ? QString() : arguments.first();
    Q_UNUSED(command)
    reportError(QStringLiteral("signed and encrypted mail is not available: this ostrel was built without the "
                               "crypto library (gpgme++; see 'bash scripts/setup crypto')"));
    return ExitFailure;
}

} // namespace

int runVerify(const QStringList &arguments)
{
    return unavailable(arguments);
}

int runDecrypt(const QStringList &arguments)
{
    return unavailable(arguments);
}

int runSign(const QStringList &arguments)
{
    return unavailable(arguments);
}

int runEncrypt(const QStringList &arguments)
{
    return unavailable(arguments);
}

void installCryptoHooks()
{
}

} // namespace OstrelTool
