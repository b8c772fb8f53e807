/*
 * Turns the names a caller gives into GPGME keys. Each name becomes a search pattern, either bare
 * hex digits or an address in angle brackets, and the first listed key that is fit for the wanted
 * use is taken. findKeys() goes through the names in order on one context and stops at the first
 * without such a key, so the result is either complete or an error.
 */
#include "crypto/keylookup_p.h"

#include "crypto/engine_p.h"

#include <gpgme++/keylistresult.h>

#include <cctype>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

// "0x1234...", "12:34:..." and "1234 5678 ..." name a key by its hex
// fingerprint (or a long key id).
QByteArray hexKeyName(const QString &name)
{
    QString hex = name.trimmed();
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        hex = hex.mid(2);
    }
    hex.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    // A long key id has 16 digits. A shorter name such as "0x1234ABCD" is not taken as hex and is
    // searched for as an address instead.
    if (hex.size() < 16) {
        return QByteArray();
    }
    for (const QChar c : qAsConst(hex)) {
        if (!isxdigit(c.toLatin1())) {
            return QByteArray();
        }
    }
    return hex.toUpper().toLatin1();
}

bool isUsable(const GpgME::Key &key, KeyUse use)
{
    if (key.isNull() || key.isBad()) {
        return false;
    }
    return use == KeyUse::Signing ? key.canReallySign() && key.hasSecret() : key.canEncrypt();
}

// Every key of the local keyring that @p pattern finds.
std::vector<GpgME::Key> listKeys(GpgME::Context &context, const QByteArray &pattern, bool secretOnly)
{
    std::vector<GpgME::Key> found;
    // A true value is an error here: the listing did not start, so there is none to end.
    if (context.startKeyListing(pattern.constData(), secretOnly)) {
        return found;
    }
    for (;;) {
        GpgME::Error error;
        GpgME::Key key = context.nextKey(error);
        if (error || key.isNull()) {
            break;
        }
        found.push_back(key);
    }
    // findKeys() starts another listing on the same context for the next name, so this one is
    // ended first.
    context.endKeyListing();
    return found;
}

GpgME::Key findKey(GpgME::Context &context, const QString &name, KeyUse use)
{
    const bool secret = use == KeyUse::Signing;
    const QByteArray hex = hexKeyName(name);
    // An address is matched exactly, not as a part of a user id.
    const QByteArray pattern = !hex.isEmpty() ? hex
        : name.contains(QLatin1Char('<'))     ? name.trimmed().toUtf8()
                                               : "<" + name.trimmed().toUtf8() + ">";
    // The order of the listing decides between several fit keys; a revoked or expired one in front
    // is passed over.
    for (const GpgME::Key &key : listKeys(context, pattern, secret)) {
        if (isUsable(key, use)) {
            return key;
        }
    }
    return GpgME::Key();
}

} // namespace

KeyChoice findKeys(GpgME::Context &context, const QStringList &names, KeyUse use)
{
    KeyChoice choice;
    // An empty key list with no error would read as success, so a call without names fails
    // explicitly.
    if (names.isEmpty()) {
        choice.error = use == KeyUse::Signing ? QStringLiteral("no signing key was named")
                                               : QStringLiteral("no recipient was named");
        return choice;
    }
    for (const QString &name : names) {
        const GpgME::Key key = findKey(context, name, use);
        if (key.isNull()) {
            // Keys found so far are dropped: if the second of three names fails, no key is
            // returned, and nobody encrypts to only part of the list.
            choice.keys.clear();
            choice.error = use == KeyUse::Signing
                ? QStringLiteral("no usable secret key for signing: '%1'").arg(name)
                : QStringLiteral("no usable key for encrypting to '%1'").arg(name);
            return choice;
        }
        choice.keys.push_back(key);
    }
    return choice;
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
