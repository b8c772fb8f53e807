/*
 * Holds the data behind a Signature, filled in first and then handed to make().
 */
#ifndef OSTREL_CRYPTO_SIGNATURE_P_H
#define OSTREL_CRYPTO_SIGNATURE_P_H

#include <ostrel/crypto.h>

#include <QSharedData>

namespace Ostrel {
namespace Crypto {

class SignaturePrivate : public QSharedData
{
public:
    // Starts as Error, so that a record nobody filled in is not valid.
    Signature::Status status = Signature::Error;
    QByteArray fingerprint;
    QStringList userIds;
    QString signer;
    QDateTime creationTime;
    QString hashAlgorithm;
    bool senderListed = false;
    QString errorString;

    static Signature make(const SignaturePrivate &data);
};

} // namespace Crypto
} // namespace Ostrel

#endif
