// The address values: AddrSpec, Mailbox, Address (RFC 2822 section 3.4).
#include "grammar/types_p.h"

#include "foundation/charclasses_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/encoders_p.h"
#include "foundation/logging_p.h"
#include "tamber/tamber.h"

#include <ostrel/headerparsing.h>
#include <ostrel/util.h>

#include <algorithm>

#include <QSharedData>
#include <QUrl>

namespace Ostrel {
namespace Types {

class MailboxPrivate : public QSharedData
{
public:
    QString displayName;
    AddrSpec addrSpec;
};

namespace {

// CR and LF would end the header line; the other controls (HT aside) are
// no text of a quoted string (RFC 5322 section 3.2.4).
bool holdsControlCharacter(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c.unicode() != '\t') || c.unicode() == 0x7F;
    });
}

bool looksLikeEncodedWord(const QString &s)
{
    return s.contains(QLatin1String("=?"));
}

// A phrase is read back with one space between its words (RFC 5322
// section 3.2.2): white space at its ends or in runs survives only quoted.
bool hasWhiteSpaceToKeep(const QString &s)
{
    const auto isSpace = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    if (s.isEmpty()) {
        return false;
    }
    if (isSpace(s.front()) || isSpace(s.back())) {
        return true;
    }
    for (int i = 1; i < s.size(); ++i) {
        if (isSpace(s.at(i)) && isSpace(s.at(i - 1))) {
            return true;
        }
    }
    return false;
}

// atext, with UTF8-non-ascii (RFC 6532 section 3.2).
bool isAtomText(ushort u)
{
    return u >= 0x80 || isAtomChar(static_cast<unsigned char>(u));
}

// local-part as dot-atom-text when it can be, else as a quoted-string
// (RFC 5322 section 3.4.1). A non-ASCII character is atext (RFC 6532
// section 3.2); controls (C0, DEL, C1) are not.
QString localPartAsString(const QString &local)
{
    bool needsQuotes = false;
    QString result;
    result.reserve(local.size() + 2);
    for (const QChar c : local) {
        const ushort u = c.unicode();
        if (u != '.' && (!isAtomText(u) || (u >= 0x80 && u < 0xA0))) {
            needsQuotes = true;
            if (u == '\\' || u == '"') {
                result += QLatin1Char('\\');
            }
        }
        result += c;
    }
    if (needsQuotes) {
        result.prepend(QLatin1Char('"'));
        result += QLatin1Char('"');
    }
    return result;
}

// True when the domain reads back as the dot-atom it stands for: runs of
// atext joined by single dots, a trailing dot allowed as parseDomain()
// keeps one. Non-ASCII text (a pretty domain) counts as atext here.
bool readsAsDotAtom(const QString &domain)
{
    QChar previous = QLatin1Char('.');
    for (const QChar c : domain) {
        const ushort u = c.unicode();
        const bool emptyLabel = u == '.' && previous == QLatin1Char('.');
        const bool special = u != '.' && u < 0x80 && !isAtomChar(static_cast<unsigned char>(u));
        if (emptyLabel || special) {
            return false;
        }
        previous = c;
    }
    return true;
}

// "[" dtext "]", with "[", "]" and "\" as quoted-pairs.
QString domainLiteral(const QString &domain)
{
    QString result;
    result.reserve(domain.size() + 2);
    result += QLatin1Char('[');
    for (const QChar c : domain) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
        }
        result += c;
    }
    result += QLatin1Char(']');
    return result;
}

// A domain read from a domain literal holds what stood between the
// brackets; one that would not read back as a dot-atom (as in
// "[IPv6:2001:db8::1]") is written back as a literal, with "[", "]" and
// "\" as quoted-pairs (RFC 5322 section 3.4.1).
QString domainAsString(const QString &domain)
{
    return readsAsDotAtom(domain) ? domain : domainLiteral(domain);
}

// A non-ASCII domain name in IDNA A-labels (RFC 5890 section 2.3.2.1),
// which every receiver can read; a domain literal, and a name that IDNA
// cannot convert into a dot-atom, stay as they are.
QString asciiDomain(const QString &domain)
{
    if (isUsAscii(domain) || !readsAsDotAtom(domain)) {
        return domain;
    }
    const QString ace = QString::fromLatin1(QUrl::toAce(domain));
    return ace.isEmpty() || !readsAsDotAtom(ace) ? domain : ace;
}

QString asString(const AddrSpec &addrSpec, const QString &domain)
{
    if (addrSpec.isEmpty()) {
        return QString();
    }
    QString result = localPartAsString(addrSpec.local);
    if (!domain.isEmpty()) {
        result += QLatin1Char('@');
        result += domainAsString(domain);
    }
    return result;
}

} // namespace

QString addrSpecWithDomainLiteral(const AddrSpec &addrSpec)
{
    return localPartAsString(addrSpec.local) + QLatin1Char('@') + domainLiteral(addrSpec.domain);
}

QString AddrSpec::asString() const
{
    return Types::asString(*this, domain);
}

QString AddrSpec::asPrettyString() const
{
    // IDNA ToUnicode (RFC 3490 section 4.2) of an ACE domain.
    const QString prettyDomain = domain.contains(QLatin1String("xn--"))
        ? QUrl::fromAce(domain.toLatin1()) : domain;
    return Types::asString(*this, prettyDomain);
}

bool AddrSpec::isEmpty() const
{
    return local.isEmpty() && domain.isEmpty();
}

Mailbox::Mailbox()
    : d(new MailboxPrivate)
{
}

Mailbox::Mailbox(const Mailbox &other) = default;
Mailbox &Mailbox::operator=(const Mailbox &other) = default;
Mailbox::~Mailbox() = default;

QString Mailbox::name() const
{
    return d->displayName;
}

bool Mailbox::hasName() const
{
    return !d->displayName.isEmpty();
}

void Mailbox::setName(const QString &name)
{
    d->displayName = removeBidiControlChars(name);
}

void Mailbox::setNameFrom7Bit(const QByteArray &name, const QByteArray &defaultCharset)
{
    QByteArray usedCharset;
    setName(Tamber::decodeRFC2047String(name, usedCharset, defaultCharset, Tamber::NoOption,
                                        headerDefectObserver()));
}

AddrSpec Mailbox::addrSpec() const
{
    return d->addrSpec;
}

void Mailbox::setAddress(const AddrSpec &addr)
{
    d->addrSpec = addr;
}

namespace {

// angle-addr, or else addr-spec from where the first attempt stopped.
bool parseAddressBytes(const QByteArray &address, AddrSpec &result)
{
    const char *cursor = address.constData();
    const char *const end = cursor + address.size();
    if (HeaderParsing::parseAngleAddr(cursor, end, result, false)) {
        return true;
    }
    return HeaderParsing::parseAddrSpec(cursor, end, result, false);
}

} // namespace

void Mailbox::setAddress(const QByteArray &addr)
{
    AddrSpec addrSpec;
    if (!parseAddressBytes(addr, addrSpec)) {
        qCWarning(OSTREL_LOG) << "Mailbox: Invalid address";
        return;
    }
    setAddress(addrSpec);
}

bool Mailbox::hasAddress() const
{
    return !d->addrSpec.isEmpty();
}

// The address as written into a header (docs/international-addresses.md).
// With an ASCII local part the address goes out in 7 bits: a non-ASCII
// domain in IDNA A-labels. A non-ASCII local part has no 7-bit form: RFC
// 2047 section 5 allows no encoded-word in an addr-spec, and a downgrade
// (RFC 6857 section 3.1.4) would turn the mailbox into an empty group that
// nobody can reply to. Such an address goes out as it stands, in UTF-8 and
// with its domain unchanged (RFC 6532 section 3.2): the header then needs a
// way that carries UTF-8 (SMTPUTF8, RFC 6531, or a message/global body),
// and nothing of the address is lost or rewritten.
namespace {

// Whether @p text is ASCII atext and dots only: as a local part it needs
// no quotes, as a domain no IDNA form.
bool isAsciiAtomText(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u != '.' && (u >= 0x80 || !isAtomChar(static_cast<unsigned char>(u)))) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray Mailbox::address() const
{
    const AddrSpec &addrSpec = d->addrSpec;
    // Nearly every address: written as it was read, in one array.
    if (!addrSpec.local.isEmpty() && !addrSpec.domain.isEmpty() && isAsciiAtomText(addrSpec.local)
        && isAsciiAtomText(addrSpec.domain) && readsAsDotAtom(addrSpec.domain)) {
        QByteArray address(addrSpec.local.size() + 1 + addrSpec.domain.size(), Qt::Uninitialized);
        char *out = address.data();
        for (const QChar c : addrSpec.local) {
            *out++ = char(c.unicode());
        }
        *out++ = '@';
        for (const QChar c : addrSpec.domain) {
            *out++ = char(c.unicode());
        }
        return address;
    }
    const QString domain = isUsAscii(addrSpec.local) ? asciiDomain(addrSpec.domain) : addrSpec.domain;
    return Types::asString(addrSpec, domain).toUtf8();
}

QString Mailbox::prettyAddress(Quoting quoting) const
{
    if (!hasName()) {
        return d->addrSpec.asString();
    }
    QString s = name();
    if (quoting != NameAsIs) {
        addQuotes(s, quoting == NameAlwaysQuoted);
    }
    if (hasAddress()) {
        s += QLatin1String(" <");
        s += d->addrSpec.asString();
        s += QLatin1Char('>');
    }
    return s;
}

QByteArray Mailbox::as7BitString(const QByteArray &encCharset) const
{
    if (!hasName()) {
        return address();
    }
    QByteArray rv;
    // A control character (CR or LF would end the header line) or text
    // that reads as an encoded-word would not come back as itself: such a
    // name travels in encoded-words (RFC 2047 section 5 (3)) like any
    // other that cannot stand as it is.
    // A word too long to fold goes in encoded-words too, which are cut
    // short enough.
    const bool keepWhiteSpace = hasWhiteSpaceToKeep(name());
    const bool plain = isUsAscii(name()) && !holdsControlCharacter(name()) && !looksLikeEncodedWord(name());
    if (plain && !holdsUnfoldableRun(name().toLatin1())) {
        rv = name().toLatin1();
        addQuotes(rv, keepWhiteSpace);
    } else if (keepWhiteSpace || plain) {
        // Plain words beside the encoded ones would lose their spaces.
        rv = toEncodedWordsWhole(name(), encCharset);
    } else {
        rv = toEncodedWords(name(), encCharset, true, false);
    }
    if (hasAddress()) {
        rv += " <";
        rv += address();
        rv += '>';
    }
    return rv;
}

void Mailbox::from7BitString(const QByteArray &s)
{
    const char *cursor = s.constData();
    HeaderParsing::parseMailbox(cursor, cursor + s.size(), *this, false);
}

void Mailbox::fromUnicodeString(const QString &s)
{
    from7BitString(toEncodedAddressText(s, QByteArrayLiteral("utf-8")));
}

QVector<Mailbox> Mailbox::listFromUnicodeString(const QString &s)
{
    return listFrom7BitString(toEncodedAddressText(s, QByteArrayLiteral("utf-8")));
}

QVector<Mailbox> Mailbox::listFrom7BitString(const QByteArray &s)
{
    const char *cursor = s.constData();
    QVector<Address> addresses;
    // An entry that is no address is dropped; the others stay.
    HeaderParsing::parseAddressList(cursor, cursor + s.size(), addresses, false);
    QVector<Mailbox> mailboxes;
    for (const Address &address : qAsConst(addresses)) {
        mailboxes += address.members;
    }
    return mailboxes;
}

QString Mailbox::listToUnicodeString(const QVector<Mailbox> &mailboxes)
{
    QStringList pretty;
    pretty.reserve(mailboxes.size());
    for (const Mailbox &mailbox : mailboxes) {
        pretty.append(mailbox.prettyAddress(NameAsIs));
    }
    return pretty.join(QLatin1String(", "));
}

} // namespace Types

bool stringToMailbox(const QByteArray &address, const QString &displayName, Types::Mailbox &mbox)
{
    mbox.setName(displayName);
    Types::AddrSpec addrSpec;
    if (!Types::parseAddressBytes(address, addrSpec)) {
        qCWarning(OSTREL_LOG) << "stringToMailbox: Invalid address";
        return false;
    }
    mbox.setAddress(addrSpec);
    return true;
}

} // namespace Ostrel
