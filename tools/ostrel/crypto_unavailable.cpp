// The crypto commands of an ostrel built without libostrel-crypto.

#include "cryptocommands.h"

#include "commandline.h"

namespace OstrelTool {

namespace {

// The four commands return this status as their own and leave their arguments unread, so wrong
// arguments give this same error too.
int unavailable()
{
    reportError(QStringLiteral("signed and encrypted mail is not available: this ostrel was built without the "
                               "crypto library (gpgme++; see 'bash scripts/setup crypto')"));
    return ExitFailure;
}

} // namespace

int runVerify(const QStringList &)
{
    return unavailable();
}

int runDecrypt(const QStringList &)
{
    return unavailable();
}

int runSign(const QStringList &)
{
    return unavailable();
}

int runEncrypt(const QStringList &)
{
    return unavailable();
}

// Empty, so a caller can link against it and call it in either build.
void installCryptoHooks()
{
}

} // namespace OstrelTool
