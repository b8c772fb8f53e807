#ifndef OSTREL_TOOL_CRYPTOCOMMANDS_H
#define OSTREL_TOOL_CRYPTOCOMMANDS_H

#include <QStringList>

namespace OstrelTool {

// The commands of signed and encrypted mail (crypto_commands.cpp with the
// crypto library, crypto_unavailable.cpp without it, where each says so
// and exits with 2).
int runVerify(const QStringList &arguments);
int runDecrypt(const QStringList &arguments);
int runSign(const QStringList &arguments);
int runEncrypt(const QStringList &arguments);

// Makes "ostrel json --verify" available where the crypto library is.
void installCryptoHooks();

} // namespace OstrelTool

#endif
