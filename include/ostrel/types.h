// The address values of RFC 5322 section 3.4: address specifications,
// mailboxes (display name and address) and addresses (a mailbox or a group).
#ifndef OSTREL_TYPES_H
#define OSTREL_TYPES_H

#include <ostrel/ostrel_export.h>

#include <QByteArray>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

namespace Ostrel {
/**
 * The values that the address headers hold: AddrSpec, Mailbox and Address
 * (RFC 5322 section 3.4). They are value types, reentrant like QString.
 */
namespace Types {

/**
 * An address specification, addr-spec = local-part "@" domain (RFC 5322
 * section 3.4.1), held unquoted. A local part read alone ("root") is held
 * with an empty domain. Non-ASCII text is atext (RFC 6532 section 3.2).
 *
 * \reentrant
 */
struct OSTREL_EXPORT AddrSpec {
    /**
     * Returns the wire form in Unicode: the local part as a dot-atom, or as
     * a quoted string when it needs quotes, then "@" and the domain (a
     * domain that is no dot-atom in brackets, as a domain literal). Empty
     * for an empty AddrSpec; without "@" when the domain is empty. Non-ASCII
     * text stays as it is (see Mailbox::address() for the bytes written).
     */
    QString asString() const;
    /** Returns asString() with an IDNA domain ("xn--", RFC 3490 section 4.2) turned into Unicode, for display. */
    QString asPrettyString() const;
    /** Returns whether both the local part and the domain are empty. */
    bool isEmpty() const;

    QString local;  ///< the local part, without quotes or quoted-pairs
    QString domain; ///< the domain; a domain literal without its brackets
};

class MailboxPrivate;

/**
 * A mailbox: a display name and an address (RFC 5322 section 3.4,
 * mailbox = name-addr / addr-spec).
 *
 * The display name never holds the bidirectional embedding and override
 * characters U+202A to U+202E (see removeBidiControlChars()), so that a
 * name cannot reorder the address shown beside it.
 *
 * A value type with implicitly shared data. \reentrant
 */
class OSTREL_EXPORT Mailbox
{
public:
    /** How prettyAddress() writes the display name. */
    enum Quoting {
        NameAsIs = 0,           ///< as it is, without quotes
        NameQuotedIfNeeded = 1, ///< in quotes when it holds a special character (RFC 5322 section 3.2.3)
        NameAlwaysQuoted = 2    ///< always in quotes
    };

    /** Makes an empty mailbox: no name, no address. */
    Mailbox();
    /** Makes a copy of \a other; the data is shared until one of them changes. */
    Mailbox(const Mailbox &other);
    /** Makes this a copy of \a other and returns it. */
    Mailbox &operator=(const Mailbox &other);
    /** Destroys the mailbox. */
    ~Mailbox();

    /** Returns the display name, decoded; empty when there is none. */
    QString name() const;
    /** Returns whether the display name is not empty. */
    bool hasName() const;
    /** Sets the display name to \a name, without its bidirectional embedding and override characters. */
    void setName(const QString &name);
    /**
     * Sets the display name from \a name in wire form: RFC 2047 encoded-words
     * are decoded, raw 8-bit text is read as UTF-8 when it is valid UTF-8,
     * else in \a defaultCharset (Latin-1 when none is given or known).
     */
    void setNameFrom7Bit(const QByteArray &name, const QByteArray &defaultCharset = QByteArray());

    /** Returns the address. */
    AddrSpec addrSpec() const;
    /** Sets the address to \a addr. */
    void setAddress(const AddrSpec &addr);
    /**
     * Sets the address from \a addr in wire form, "local@domain" with or
     * without angle brackets. One that does not parse leaves the address
     * as it was (a warning on the "ostrel" logging category).
     */
    void setAddress(const QByteArray &addr);
    /** Returns whether the address is not empty. */
    bool hasAddress() const;
    /**
     * Returns the address as it is written into a header field: with an
     * ASCII local part in 7 bits, a non-ASCII domain in IDNA A-labels; with
     * a non-ASCII local part, which has no 7-bit form, in UTF-8 as it
     * stands (RFC 6532 section 3.2, docs/international-addresses.md).
     * Returns an empty byte string when the mailbox has no address.
     */
    QByteArray address() const;

    /**
     * Returns the mailbox for display: "Name <address>", or the address
     * alone when there is no name; \a quoting says whether the name goes
     * in quotes. The address is AddrSpec::asString(), in Unicode as read.
     */
    QString prettyAddress(Quoting quoting = NameAsIs) const;

    /**
     * Returns the mailbox in wire form: the display name as it is, quoted
     * where it needs quotes, or as RFC 2047 encoded-words in the charset
     * \a encCharset (UTF-8 where that cannot hold it) when it holds text
     * outside US-ASCII, control characters or something that reads as an
     * encoded-word; then " <address>". Without a name, the address alone.
     */
    QByteArray as7BitString(const QByteArray &encCharset) const;
    /**
     * Reads the mailbox \a s in wire form (RFC 5322 section 3.4, with the
     * obsolete forms of section 4.4 and a comment after a bare address as
     * its name). A value that does not parse leaves the mailbox as it was
     * (or, when only a comment after a bare address is broken, with the new
     * address).
     */
    void from7BitString(const QByteArray &s);
    /**
     * Reads the mailbox \a s as a person types it ("Jürgen Müller
     * <juergen@example.org>"); the name may hold any text. The address
     * itself should be ASCII: non-ASCII text in it is not turned into IDNA
     * or RFC 6532 form.
     */
    void fromUnicodeString(const QString &s);

    /**
     * Returns the mailboxes of the address list \a s as a person types it
     * (group members included, group names left out); an entry that is no
     * address is left out.
     */
    static QVector<Mailbox> listFromUnicodeString(const QString &s);
    /** As listFromUnicodeString(), for the list \a s in wire form. */
    static QVector<Mailbox> listFrom7BitString(const QByteArray &s);
    /** Returns the prettyAddress() of each of \a mailboxes, joined by ", ". */
    static QString listToUnicodeString(const QVector<Mailbox> &mailboxes);

private:
    QSharedDataPointer<MailboxPrivate> d;
};

/**
 * One element of an address list (RFC 5322 section 3.4, address = mailbox /
 * group): a single mailbox (groupName null, one member) or a group with a
 * name and its members, possibly none.
 *
 * \reentrant
 */
struct OSTREL_EXPORT Address {
    QString groupName;        ///< the group's display name; null for a single mailbox
    QVector<Mailbox> members; ///< the group's members, or the one mailbox
};

} // namespace Types
} // namespace Ostrel

Q_DECLARE_TYPEINFO(Ostrel::Types::AddrSpec, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(Ostrel::Types::Mailbox, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(Ostrel::Types::Address, Q_MOVABLE_TYPE);

#endif
