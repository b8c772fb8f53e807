// Address lists (RFC 2822 section 3.4): To, Cc, Bcc and Reply-To.
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include "foundation/charsetcache_p.h"
#include "foundation/encoders_p.h"
#include "grammar/types_p.h"
#include "headers/addressheaders_p.h"
#include "headers/mailboxwriter_p.h"
#include "headers/namedheader_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {
namespace {

// display-name = phrase (RFC 2822 section 3.4), written as the display
// name of a mailbox is: quoted or encoded where it needs it.
QByteArray groupDisplayName(const QString &name, const QByteArray &charset)
{
    // A mailbox without an address is written as its name alone, so Mailbox::as7BitString() does
    // the quoting and encoding here and adds no angle brackets. setName() also strips bidi control
    // characters from the group name.
    Types::Mailbox named;
    named.setName(name);
    return named.as7BitString(charset);
}

// group = display-name ":" [group-list] ";"   (RFC 5322 section 3.4)
QByteArray groupString(const Types::Address &group, const QByteArray &charset)
{
    QByteArray result = groupDisplayName(group.groupName, charset);
    result += ':';
    const QByteArray members = mailboxesToWire(group.members, charset);
    if (!members.isEmpty()) {
        result += ' ';
        result += members;
    }
    result += ';';
    return result;
}

} // namespace

AddressList::AddressList()
    : Address(new AddressListPrivate)
{
}

AddressList::AddressList(AddressListPrivate *dd)
    : Address(dd)
{
}

AddressList::~AddressList()
{
    // Base::~Base() runs later and deletes d_ptr again; the null left here keeps the data from
    // being freed twice.
    delete d_ptr;
    d_ptr = nullptr;
}

QByteArray AddressList::as7BitString(bool withHeaderType) const
{
    Q_D(const AddressList);
    if (isEmpty()) {
        return QByteArray();
    }
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    // A value without an address goes back as it came.
    if (d->entries.isEmpty()) {
        // isEmpty() was false above, so with no entries there must be unread bytes to write.
        return result + d->unread;
    }
    bool first = true;
    for (const Types::Address &entry : d->entries) {
        const QByteArray written = entry.groupName.isEmpty()
            ? mailboxesToWire(entry.members, d->charset)
            : groupString(entry, d->charset);
        // An entry that writes nothing must not leave a separator behind, so the comma depends on
        // what was written before and not on the index: A, an empty entry and B give "A, B".
        if (written.isEmpty()) {
            continue;
        }
        if (!first) {
            result += ", ";
        }
        first = false;
        result += written;
    }
    return result;
}

void AddressList::fromUnicodeString(const QString &s, const QByteArray &b)
{
    Q_D(AddressList);
    d->touch();
    d->charset = internCharsetName(b);
    // Unicode text is first encoded with the charset b and then read like bytes from a message, so
    // both kinds of input follow the same grammar.
    from7BitString(toEncodedAddressText(s, b));
}

QString AddressList::asUnicodeString() const
{
    // The text is built from the flattened mailboxes, so group names do not appear in it, and a
    // group without members leaves no trace.
    return Types::Mailbox::listToUnicodeString(mailboxes());
}

void AddressList::clear()
{
    Q_D(AddressList);
    d->touch();
    d->entries.clear();
    d->unread.clear();
}

bool AddressList::isEmpty() const
{
    Q_D(const AddressList);
    // Unread bytes count as content; otherwise a value that could not be parsed would be dropped
    // on writing.
    return d->entries.isEmpty() && d->unread.isEmpty();
}

// address-list = address *("," address); groups stay groups. An entry
// that is no address is dropped, the others stay (false then); a value of
// which nothing can be read leaves the entries as they were.
bool AddressList::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(AddressList);
    // The parser moves scursor, and unreadValue() needs the value from its beginning.
    const char *const start = scursor;
    d->unread.clear();
    QVector<Types::Address> addressList;
    const bool complete = HeaderParsing::parseAddressList(scursor, send, addressList, isCRLF);
    if (complete || !addressList.isEmpty()) {
        d->entries = addressList;
    }
    // This tests the stored entries, not the list just read: when older entries survive a failed
    // read, unread stays empty, and as7BitString() writes those entries.
    if (d->entries.isEmpty()) {
        d->unread = unreadValue(start, send);
    }
    return complete;
}

void AddressList::addAddress(const Types::Mailbox &mbox)
{
    Q_D(AddressList);
    d->touch();
    // The group name stays empty, which marks the entry as a single mailbox for as7BitString().
    Types::Address entry;
    entry.members.append(mbox);
    d->entries.append(entry);
    d->unread.clear();
}

void AddressList::addAddress(const QByteArray &address, const QString &displayName)
{
    BasePrivate::get(this)->touch();
    Types::Mailbox mbox;
    // For bytes that are no address this is false, and the list keeps the entries it had.
    if (stringToMailbox(address, displayName, mbox)) {
        addAddress(mbox);
    }
}

QVector<QByteArray> AddressList::addresses() const
{
    QVector<QByteArray> result;
    const QVector<Types::Mailbox> all = mailboxes();
    result.reserve(all.size());
    for (const Types::Mailbox &mbox : all) {
        // A mailbox without an address adds an empty item and is not skipped, so the indexes match
        // those of mailboxes() and displayNames().
        result.append(mbox.address());
    }
    return result;
}

QStringList AddressList::displayNames() const
{
    QStringList result;
    const QVector<Types::Mailbox> all = mailboxes();
    result.reserve(all.size());
    for (const Types::Mailbox &mbox : all) {
        const QString name = mbox.name();
        result.append(name.isEmpty() ? mbox.addrSpec().asString() : name);
    }
    return result;
}

QString AddressList::displayString() const
{
    return displayNames().join(QLatin1String(", "));
}

QVector<Types::Mailbox> AddressList::mailboxes() const
{
    Q_D(const AddressList);
    QVector<Types::Mailbox> result;
    for (const Types::Address &entry : d->entries) {
        // Members of groups and single mailboxes end up in one list, in the order of the header.
        result += entry.members;
    }
    return result;
}

} // namespace Generics

OSTREL_NAMED_HEADER(To, "To")
OSTREL_NAMED_HEADER(Cc, "Cc")
OSTREL_NAMED_HEADER(Bcc, "Bcc")
OSTREL_NAMED_HEADER(ReplyTo, "Reply-To")

} // namespace Headers
} // namespace Ostrel
