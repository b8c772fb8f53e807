// GPGME contexts as the crypto library uses them: one per operation, on
// the home directory of the Context, offline, with the passphrase
// provider of the Context; and the moves between Qt's byte arrays and
// GPGME's data objects.
#ifndef OSTREL_CRYPTO_ENGINE_P_H
#define OSTREL_CRYPTO_ENGINE_P_H

#include <ostrel/crypto.h>

#include <gpgme++/context.h>
#include <gpgme++/data.h>
#include <gpgme++/error.h>
#include <gpgme++/interfaces/passphraseprovider.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace Ostrel {
namespace Crypto {
namespace Internal {

// Hands the Context's provider to GPGME's loopback pinentry.
class PassphraseBridge : public GpgME::PassphraseProvider
{
public:
    explicit PassphraseBridge(const Context::PassphraseProvider &provider);
    char *getPassphrase(const char *useridHint, const char *description, bool previousWasBad,
                        bool &canceled) override;

private:
    Context::PassphraseProvider m_provider;
};

// What every operation of one Context shares.
struct EngineSettings {
    QString homeDirectory;
    std::shared_ptr<PassphraseBridge> passphrase;
};

GpgME::Protocol gpgmeProtocol(Protocol protocol);

// Whether GPGME and the engine of the protocol can be used; initialises GPGME once.
bool engineAvailable(Protocol protocol);

/**
 * A context for one operation: offline (no key server, no dirmngr, no
 * revocation lists fetched, RFC 8551 section 2.4 notwithstanding), on the
 * settings' home, keys listed from the local keyring only. Null when the
 * engine cannot be used.
 */
std::unique_ptr<GpgME::Context> makeContext(Protocol protocol, const EngineSettings &settings);

// GPGME data reading bytes that must outlive it (no copy).
GpgME::Data dataReading(const QByteArray &bytes);
// All the bytes that GPGME wrote into a memory data object.
QByteArray bytesOf(GpgME::Data &data);

// The engine's words for an error.
QString errorText(const GpgME::Error &error);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
