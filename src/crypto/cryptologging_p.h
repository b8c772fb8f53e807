// The logging category of the crypto library: what failed, never what a
// message holds, nor a passphrase.
#ifndef OSTREL_CRYPTO_CRYPTOLOGGING_P_H
#define OSTREL_CRYPTO_CRYPTOLOGGING_P_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(ostrelCryptoLog)

#endif
