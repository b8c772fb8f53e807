/*
 * Defines the log category, whose debug messages stay off unless logging rules enable them.
 */
#include "crypto/cryptologging_p.h"

Q_LOGGING_CATEGORY(ostrelCryptoLog, "ostrel.crypto", QtInfoMsg)
