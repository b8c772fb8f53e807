/*
 * Prepares GPGME for the other crypto code and converts between its types and Qt's. An operation
 * takes a context from makeContext(), feeds it through dataReading() and collects the output with
 * bytesOf(). Library initialisation is shared by the whole process and happens on first use,
 * through engineAvailable() or makeContext().
 */
#include "crypto/engine_p.h"

#include "crypto/cryptologging_p.h"

#include <gpgme++/engineinfo.h>
#include <gpgme++/global.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

bool initializeOnce()
{
    // Concurrent first callers wait for the one initialisation. A failure is remembered as well,
    // so it is neither tried again nor logged twice.
    static std::once_flag once;
    static bool initialized = false;
    std::call_once(once, [] {
        const GpgME::Error error = GpgME::initializeLibrary(0);
        initialized = !error;
        if (error) {
            qCWarning(ostrelCryptoLog) << "GPGME cannot be used:" << errorText(error);
        }
    });
    return initialized;
}

// A copy that the caller frees with std::free(), as GPGME frees a passphrase.
char *mallocCopy(const QByteArray &bytes)
{
    // One byte more than the passphrase, for the closing NUL: 8 bytes take 9.
    char *copy = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (copy) {
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        copy[bytes.size()] = '\0';
    }
    return copy;
}

} // namespace

PassphraseBridge::PassphraseBridge(const Context::PassphraseProvider &provider)
    : m_provider(provider)
{
}

char *PassphraseBridge::getPassphrase(const char *useridHint, const char *description, bool previousWasBad,
                                      bool &canceled)
{
    Q_UNUSED(description)
    QByteArray passphrase = m_provider(QString::fromUtf8(useridHint ? useridHint : ""), previousWasBad);
    // An empty answer counts as a refusal, so a provider cancels by returning nothing.
    canceled = passphrase.isEmpty();
    // The copy has to be made before the fill below, which wipes the bytes it is taken from.
    char *copy = canceled ? nullptr : mallocCopy(passphrase);
    passphrase.fill('\0'); // not left in memory that is freed later
    return copy;
}

GpgME::Protocol gpgmeProtocol(Protocol protocol)
{
    return protocol == Protocol::SMime ? GpgME::CMS : GpgME::OpenPGP;
}

bool engineAvailable(Protocol protocol)
{
    // checkEngine() returns an error object that is true when something is wrong, hence the
    // negation.
    return initializeOnce() && !GpgME::checkEngine(gpgmeProtocol(protocol));
}

std::unique_ptr<GpgME::Context> makeContext(Protocol protocol, const EngineSettings &settings)
{
    if (!initializeOnce()) {
        return nullptr;
    }
    std::unique_ptr<GpgME::Context> context = GpgME::Context::create(gpgmeProtocol(protocol));
    if (!context) {
        return nullptr;
    }
    // With no directory set, the engine keeps its default home.
    if (!settings.homeDirectory.isEmpty()) {
        context->setEngineHomeDirectory(settings.homeDirectory.toLocal8Bit().constData());
    }
    // gpgsm --disable-dirmngr and gpg --disable-dirmngr: no network at all.
    context->setOffline(true);
    context->setKeyListMode(GpgME::Local);
    if (protocol == Protocol::OpenPGP) {
        // Even where gpg.conf asks for them: no key is fetched to check a
        // signature, nor located by its address for encrypting.
        context->setFlag("auto-key-retrieve", "0");
        context->setFlag("auto-key-locate", "local");
    }
    if (settings.passphrase) {
        context->setPinentryMode(GpgME::Context::PinentryLoopback);
        // The context keeps this raw pointer only. The settings own the bridge, so they have to
        // outlive the context.
        context->setPassphraseProvider(settings.passphrase.get());
    }
    return context;
}

GpgME::Data dataReading(const QByteArray &bytes)
{
    return GpgME::Data(bytes.constData(), size_t(bytes.size()), false);
}

QByteArray bytesOf(GpgME::Data &data)
{
    const std::string text = data.toString();
    // The size is passed along so that a NUL byte inside the data does not end the array early.
    return QByteArray(text.data(), int(text.size()));
}

QString errorText(const GpgME::Error &error)
{
    return QString::fromLocal8Bit(error.asString());
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
