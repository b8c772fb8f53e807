// Mail-Copies-To (the Usenet convention of draft-ietf-usefor-mail-copies-to):
// "poster", "nobody" or an address list.
#include <ostrel/headers.h>

#include "headers/namedheader_p.h"
#include "headers/newsheaders_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace {

// Reads and writes a value that is either one of two keywords, kept as flags, or an address list,
// kept by the AddressList base. parse() resets everything, tries the keywords and hands the rest
// to the base. remainderIs() ignores case and compares the length too, because qstrnicmp() alone
// would accept "nobody, x" as "nobody". The writers look at addresses first, then at the flags,
// and use one spelling for each flag: "always" is written as "poster" and "never" as "nobody".
bool remainderIs(const char *scursor, const char *const send, const char *keyword, int length)
{
    return send - scursor == length && qstrnicmp(scursor, keyword, static_cast<uint>(length)) == 0;
}

} // namespace

MailCopiesTo::MailCopiesTo()
    : Generics::AddressList(new MailCopiesToPrivate)
{
}

MailCopiesTo::~MailCopiesTo()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(MailCopiesTo, "Mail-Copies-To")

QByteArray MailCopiesTo::as7BitString(bool withHeaderType) const
{
    Q_D(const MailCopiesTo);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    // The base's isEmpty() is named on purpose: this class's own also counts the flags, so a
    // keyword would take this branch and its word would not be written.
    if (!AddressList::isEmpty()) {
        // The header name is already in the result, so the base is asked for the value alone.
        result += AddressList::as7BitString(false);
    } else if (d->alwaysCopy) {
        result += "poster";
    } else if (d->neverCopy) {
        result += "nobody";
    }
    return result;
}

QString MailCopiesTo::asUnicodeString() const
{
    Q_D(const MailCopiesTo);
    if (!AddressList::isEmpty()) {
        return AddressList::asUnicodeString();
    }
    if (d->alwaysCopy) {
        return QStringLiteral("poster");
    }
    if (d->neverCopy) {
        return QStringLiteral("nobody");
    }
    return QString();
}

void MailCopiesTo::clear()
{
    Q_D(MailCopiesTo);
    d->touch();
    AddressList::clear();
    d->alwaysCopy = false;
    d->neverCopy = false;
}

bool MailCopiesTo::isEmpty() const
{
    Q_D(const MailCopiesTo);
    return AddressList::isEmpty() && !d->alwaysCopy && !d->neverCopy;
}

// The keywords count only when they fill the whole value.
bool MailCopiesTo::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(MailCopiesTo);
    // Clears the flags of an earlier value too; AddressList::parse() knows nothing of them.
    clear();
    if (remainderIs(scursor, send, "never", 5) || remainderIs(scursor, send, "nobody", 6)) {
        d->neverCopy = true;
        // The keyword is the whole value, so the cursor goes to the end, as if it had been parsed.
        scursor = send;
        return true;
    }
    if (remainderIs(scursor, send, "always", 6) || remainderIs(scursor, send, "poster", 6)) {
        d->alwaysCopy = true;
        scursor = send;
        return true;
    }
    return AddressList::parse(scursor, send, isCRLF);
}

bool MailCopiesTo::alwaysCopy() const
{
    Q_D(const MailCopiesTo);
    // Addresses to copy to count as a wish for copies, so this can be true without the flag.
    // neverCopy() depends on its flag alone.
    return !AddressList::isEmpty() || d->alwaysCopy;
}

void MailCopiesTo::setAlwaysCopy()
{
    Q_D(MailCopiesTo);
    d->touch();
    // Must come before the flag is set, because clear() resets both flags. It also drops
    // addresses, which would otherwise win over the keyword in the writers.
    clear();
    d->alwaysCopy = true;
}

bool MailCopiesTo::neverCopy() const
{
    Q_D(const MailCopiesTo);
    return d->neverCopy;
}

void MailCopiesTo::setNeverCopy()
{
    Q_D(MailCopiesTo);
    d->touch();
    // The same order as in setAlwaysCopy(): clearing afterwards would undo the flag.
    clear();
    d->neverCopy = true;
}

} // namespace Headers
} // namespace Ostrel
