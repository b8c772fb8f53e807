// Mailbox lists (RFC 2822 section 3.4): From and Sender.
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/charsetcache_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/encoders_p.h"
#include "foundation/logging_p.h"
#include "grammar/types_p.h"
#include "headers/addressheaders_p.h"
#include "headers/mailboxwriter_p.h"
#include "headers/namedheader_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {

// Holds a list of mailboxes or, when a value yields none, the text of that value, so that it can
// be written back. parse() fills one of the two, and the text is kept only while the mailbox list
// is empty; the methods that add mailboxes keep to that rule as well. Writing goes through
// mailboxesToWire() with the stored charset. SingleMailbox reads through the same parse() and only
// reports a surplus of mailboxes.
MailboxList::MailboxList()
    : Address(new MailboxListPrivate)
{
}

// For subclasses with private data of their own: the object passed in belongs to this header from
// here on, and the destructor deletes it.
MailboxList::MailboxList(MailboxListPrivate *dd)
    : Address(dd)
{
}

MailboxList::~MailboxList()
{
    delete d_ptr;
    d_ptr = nullptr;
}

QByteArray MailboxList::as7BitString(bool withHeaderType) const
{
    // Kept unread text counts as content, so such a header gets past this check and is written.
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const MailboxList);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    // A value without a mailbox goes back as it came: dropping it would
    // leave a message without the From it must have.
    result += d->mailboxes.isEmpty() ? d->unread : mailboxesToWire(d->mailboxes, d->charset);
    return result;
}

void MailboxList::fromUnicodeString(const QString &s, const QByteArray &b)
{
    Q_D(MailboxList);
    d->touch();
    // parse() does not set the charset. It is stored here so that as7BitString() later encodes the
    // names in the charset the caller chose.
    d->charset = internCharsetName(b);
    from7BitString(toEncodedAddressText(s, b));
}

QString MailboxList::asUnicodeString() const
{
    Q_D(const MailboxList);
    // Kept unread text does not show up here: a header can have isEmpty() false and still list no
    // mailbox.
    return Types::Mailbox::listToUnicodeString(d->mailboxes);
}

void MailboxList::clear()
{
    Q_D(MailboxList);
    d->touch();
    d->mailboxes.clear();
    // Both have to go, since isEmpty() is true only when neither holds anything.
    d->unread.clear();
}

bool MailboxList::isEmpty() const
{
    Q_D(const MailboxList);
    return d->mailboxes.isEmpty() && d->unread.isEmpty();
}

// mailbox-list = mailbox *("," mailbox); groups are tolerated and
// flattened. An entry that is no address is dropped, the others stay
// (false then); a value of which nothing can be read leaves the mailboxes
// as they were.
bool MailboxList::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(MailboxList);
    // parseAddressList() moves the cursor, so the start is remembered for unreadValue(), which
    // needs the value from its beginning.
    const char *const start = scursor;
    d->unread.clear();
    QVector<Types::Address> maybeAddressList;
    const bool complete = HeaderParsing::parseAddressList(scursor, send, maybeAddressList, isCRLF);
    if (!complete && maybeAddressList.isEmpty()) {
        // Old mailboxes survive a value that cannot be read, and as7BitString() goes on writing
        // them. The new text is kept only if there are none.
        if (d->mailboxes.isEmpty()) {
            d->unread = unreadValue(start, send);
        }
        return false;
    }
    // From here the new value replaces the old one, even if some of its entries were dropped.
    d->mailboxes.clear();
    for (const Types::Address &address : qAsConst(maybeAddressList)) {
        if (!address.groupName.isEmpty()) {
            OSTREL_TOKENIZER_WARNING << "mailbox groups in header disallowing them! Name: \""
                                     << qUtf8Printable(address.groupName) << "\"";
            recordHeaderDefect(Defect::InvalidHeaderValue, nullptr, [&] {
                return QStringLiteral("the header holds the group \"%1\", which a mailbox list may not hold; "
                                      "its members were read as mailboxes").arg(address.groupName);
            });
        }
        // Members are added for named groups and plain entries alike. "Team: a, b;" with two valid
        // mailboxes for a and b is reported once, and both are added.
        d->mailboxes += address.members;
    }
    // Reached, for example, by the empty group "Team:;", which parses but has no members. The text
    // is kept so that the header does not turn empty, and the result can still be true.
    if (d->mailboxes.isEmpty()) {
        d->unread = unreadValue(start, send);
    }
    return complete;
}

void MailboxList::addAddress(const Types::Mailbox &mbox)
{
    Q_D(MailboxList);
    d->touch();
    d->mailboxes.append(mbox);
    // With a mailbox in the list, the old text must go: otherwise it would come back as the
    // header's value once the list was empty again.
    d->unread.clear();
}

void MailboxList::addAddress(const QByteArray &address, const QString &displayName)
{
    Q_D(MailboxList);
    d->touch();
    Types::Mailbox mbox;
    // A pair that gives no mailbox leaves both the list and any unread text as they were.
    if (stringToMailbox(address, displayName, mbox)) {
        d->mailboxes.append(mbox);
        d->unread.clear();
    }
}

QVector<QByteArray> MailboxList::addresses() const
{
    Q_D(const MailboxList);
    QVector<QByteArray> result;
    result.reserve(d->mailboxes.size());
    for (const Types::Mailbox &mbox : d->mailboxes) {
        result.append(mbox.address());
    }
    return result;
}

QStringList MailboxList::displayNames() const
{
    Q_D(const MailboxList);
    QStringList result;
    result.reserve(d->mailboxes.size());
    for (const Types::Mailbox &mbox : d->mailboxes) {
        const QString name = mbox.name();
        // A mailbox without a name is shown by its address, so the result has one entry per
        // mailbox, in the same order as addresses().
        result.append(name.isEmpty() ? mbox.addrSpec().asString() : name);
    }
    return result;
}

QString MailboxList::displayString() const
{
    return displayNames().join(QLatin1String(", "));
}

QVector<Types::Mailbox> MailboxList::mailboxes() const
{
    Q_D(const MailboxList);
    return d->mailboxes;
}

SingleMailbox::SingleMailbox() = default;

SingleMailbox::~SingleMailbox() = default;

bool SingleMailbox::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    // A list with a dropped entry ends here with false, so its mailboxes are not counted, though
    // those that were read stay stored.
    if (!MailboxList::parse(scursor, send, isCRLF)) {
        return false;
    }
    if (mailboxes().size() > 1) {
        // All are kept.
        OSTREL_TOKENIZER_WARNING << "multiple mailboxes in header allowing only a single one!";
        recordHeaderDefect(Defect::InvalidHeaderValue, nullptr, [&] {
            return QStringLiteral("the header holds %1 mailboxes where one belongs").arg(mailboxes().size());
        });
    }
    // Too many mailboxes is a recorded defect, not a failure.
    return true;
}

} // namespace Generics

OSTREL_NAMED_HEADER(From, "From")
OSTREL_NAMED_HEADER(Sender, "Sender")

} // namespace Headers
} // namespace Ostrel
