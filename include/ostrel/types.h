// The address values of RFC 2822 section 3.4: address specifications,
// mailboxes (display name and address) and addresses (a mailbox or a group).
#ifndef OSTREL_TYPES_H
#define OSTREL_TYPES_H

#include <ostrel/ostrel_export.h>

#include <QByteArray>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

namespace Ostrel {
namespace Types {

// addr-spec = local-part "@" domain (RFC 2822 section 3.4.1), unquoted.
struct OSTREL_EXPORT AddrSpec {
    // The wire form: the local part quoted when it needs quotes, "@", the domain.
    QString asString() const;
    // As asString(), with an ACE ("xn--") domain turned into Unicode.
    QString asPrettyString() const;
    bool isEmpty() const;

    QString local;  // without quotes
    QString domain; // a domain literal without its brackets
};

class MailboxPrivate;

// A display name and an address. The name never holds bidirectional
// control characters.
class OSTREL_EXPORT Mailbox
{
public:
    enum Quoting {
        NameAsIs = 0,
        NameQuotedIfNeeded = 1,
        NameAlwaysQuoted = 2
    };

    Mailbox();
    Mailbox(const Mailbox &other);
    Mailbox &operator=(const Mailbox &other);
    ~Mailbox();

    QString name() const;
    bool hasName() const;
    void setName(const QString &name);
    void setNameFrom7Bit(const QByteArray &name, const QByteArray &defaultCharset = QByteArray());

    AddrSpec addrSpec() const;
    void setAddress(const AddrSpec &addr);
    void setAddress(const QByteArray &addr);
    bool hasAddress() const;
    QByteArray address() const;

    QString prettyAddress(Quoting quoting = NameAsIs) const;

    QByteArray as7BitString(const QByteArray &encCharset) const;
    void from7BitString(const QByteArray &s);
    void fromUnicodeString(const QString &s);

    static QVector<Mailbox> listFromUnicodeString(const QString &s);
    static QVector<Mailbox> listFrom7BitString(const QByteArray &s);
    static QString listToUnicodeString(const QVector<Mailbox> &mailboxes);

private:
    QSharedDataPointer<MailboxPrivate> d;
};

// One element of an address list: a single mailbox (groupName null) or a
// group with its members.
struct OSTREL_EXPORT Address {
    QString groupName;
    QVector<Mailbox> members;
};

} // namespace Types
} // namespace Ostrel

Q_DECLARE_TYPEINFO(Ostrel::Types::AddrSpec, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(Ostrel::Types::Mailbox, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(Ostrel::Types::Address, Q_MOVABLE_TYPE);

#endif
