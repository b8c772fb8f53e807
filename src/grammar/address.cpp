// The address grammar of RFC 5322 section 3.4, with the obsolete forms of
// section 4.4 that receivers must accept (routes, CFWS around dots, null
// members, missing commas) and the UTF-8 of RFC 6532.
#include "grammar/encodedword_p.h"
#include "grammar/lexical_p.h"

#include "foundation/defectsink_p.h"
#include "foundation/charclasses_p.h"
#include "foundation/logging_p.h"
#include "tamber/tamber.h"

#include <ostrel/headerparsing.h>
#include <ostrel/util.h>

#include <algorithm>

namespace Ostrel {
namespace HeaderParsing {

namespace {

// A display name taken from a comment or phrase loses one pair of
// surrounding double quotes.
QString withoutSurroundingQuotes(const QString &name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
        return name.mid(1, name.size() - 2);
    }
    return name;
}

// An optional comment after a mailbox, read as its display name. False
// when a comment starts but does not end.
bool parseTrailingNameComment(const char *&scursor, const char *const send, QString &name, bool isCRLF)
{
    skipHeaderWhitespace(scursor, send);
    if (scursor == send || *scursor != '(') {
        return true;
    }
    ++scursor;
    return parseComment(scursor, send, name, isCRLF, true);
}

// addr-spec = local-part "@" domain (RFC 5322 section 3.4.1): a local part
// alone, as from cron's "To: root", is kept as a mailbox without a domain.
void recordMissingDomain(const char *localStart, const char *localEnd)
{
    recordHeaderDefect(Defect::InvalidAddress, localStart, [&] {
        return QStringLiteral("the address %1 has no domain; it was kept as a local part alone")
            .arg(quotedExcerpt(localStart, localEnd));
    });
}

// Two entries of an address list without the comma between them (RFC 5322
// section 3.4); both are read.
void recordMissingComma(const char *entryStart, const char *next, const char *send)
{
    recordHeaderDefect(Defect::InvalidAddress, next, [&] {
        return QStringLiteral("no comma separates the entry %1 from %2; both were read")
            .arg(quotedExcerpt(entryStart, next), quotedExcerpt(next, std::find(next + 1, send, ',')));
    });
}

// atom = 1*atext, atext with UTF8-non-ascii (RFC 6532 section 3.2): a
// well-formed UTF-8 character is atext; any other 8-bit byte ends the atom,
// as before RFC 6532.
bool parseUtf8Atom(const char *&scursor, const char *const send, QString &result)
{
    const char *const start = scursor;
    while (scursor != send) {
        const unsigned char ch = static_cast<unsigned char>(*scursor);
        if (isAtomChar(ch)) {
            ++scursor;
            continue;
        }
        const int length = ch >= 0x80 ? Tamber::utf8SequenceLength(scursor, send) : 0;
        if (length < 2) {
            break;
        }
        scursor += length;
    }
    result += QString::fromUtf8(start, int(scursor - start));
    return scursor != start;
}

// Passes over `open` ... `close` with quoted-pairs, nested when `nests`;
// the cursor stands on `open`. An unterminated one runs to the end.
void skipDelimited(const char *&scursor, const char *const send, char open, char close, bool nests)
{
    int depth = 0;
    while (scursor != send) {
        const char ch = *scursor++;
        if (ch == '\\') {
            if (scursor != send) {
                ++scursor;
            }
        } else if (ch == close && depth > 0 && --depth == 0) {
            return;
        } else if (ch == open && (nests || depth == 0)) {
            ++depth;
        }
    }
}

// An entry of an address list (or a member of a group) that is no address
// (RFC 5322 section 3.4) is passed over up to the next "," (or, in a
// group, ";") outside quoted strings, comments and domain literals, so that
// the entries around it stay. This is the one place where an entry is
// dropped; the cursor stands on the separator or at the end.
void dropUnreadableEntry(const char *&scursor, const char *const send, bool inGroup)
{
    const char *const start = scursor;
    while (scursor != send) {
        const char ch = *scursor;
        if (ch == ',' || (inGroup && ch == ';')) {
            break;
        }
        if (ch == '"') {
            skipDelimited(scursor, send, '"', '"', false);
        } else if (ch == '(') {
            skipDelimited(scursor, send, '(', ')', true);
        } else if (ch == '[') {
            skipDelimited(scursor, send, '[', ']', false);
        } else {
            ++scursor;
        }
    }
    OSTREL_TOKENIZER_WARNING << "dropped an entry that is no address:"
                             << QByteArray(start, int(scursor - start)).left(80).constData();
    const char *const end = scursor;
    recordHeaderDefect(Defect::InvalidAddress, start, [&] {
        return QStringLiteral("the entry %1 is not an address; it was dropped").arg(quotedExcerpt(start, end));
    });
}

// local-part = dot-atom / quoted-string / obs-local-part
// obs-local-part = word *("." word)   (RFC 5322 sections 3.4.1 and 4.4)
// CFWS may stand around the dots, runs of dots and a dot at either end are
// tolerated, but two words need a dot between them ("Big Bug bb" is a
// phrase, no local part). The cursor stops after the last word or dot, or
// stays where it was when there is none; false for a broken quoted string.
// `words` counts the words read.
bool parseLocalPart(const char *&scursor, const char *const send, QString &result, bool isCRLF, int &words)
{
    bool wordLast = false;
    words = 0;
    for (;;) {
        const char *const before = scursor;
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            scursor = before;
            return true;
        }
        if (*scursor == '.') {
            ++scursor;
            result += QLatin1Char('.');
            wordLast = false;
            continue;
        }
        if (wordLast) {
            scursor = before;
            return true;
        }
        if (*scursor == '"') {
            ++scursor;
            if (!parseQuotedStringLiterally(scursor, send, result, isCRLF)) {
                return false;
            }
        } else if (!parseUtf8Atom(scursor, send, result)) {
            scursor = before;
            return true;
        }
        wordLast = true;
        ++words;
    }
}

// A local part that stands alone as an entry, as in "To: root" from cron
// and other local senders: a mailbox without a domain, written back as it
// came. The entry must end after it (a comment may name it); an empty one
// ("") is no address.
bool parseBareLocalPart(const char *&scursor, const char *const send, Types::Mailbox &result, bool isCRLF)
{
    Types::AddrSpec addrSpec;
    int words = 0;
    eatCFWS(scursor, send, isCRLF);
    const char *const localStart = scursor;
    if (!parseLocalPart(scursor, send, addrSpec.local, isCRLF, words) || words == 0 || addrSpec.local.isEmpty()) {
        return false;
    }
    const char *const localEnd = scursor;
    QString comment;
    if (!parseTrailingNameComment(scursor, send, comment, isCRLF)) {
        return false;
    }
    const char *const end = scursor;
    eatCFWS(scursor, send, isCRLF);
    if (scursor != send && *scursor != ',' && *scursor != ';') {
        return false;
    }
    scursor = end;
    recordMissingDomain(localStart, localEnd);
    result.setAddress(addrSpec);
    result.setName(withoutSurroundingQuotes(comment));
    return true;
}

} // namespace

// domain = dot-atom / domain-literal / obs-domain
// domain-literal = [CFWS] "[" *([FWS] dcontent) [FWS] "]" [CFWS]
//                                      (RFC 5322 sections 3.4.1 and 4.4)
// atext includes UTF8-non-ascii (RFC 6532 section 3.2).
bool parseDomain(const char *&scursor, const char *const send, QString &result, bool isCRLF)
{
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    if (*scursor == '[') {
        ++scursor;
        QString literal;
        while (parseQuotedStringLiterally(scursor, send, literal, isCRLF, '[', ']')) {
            if (scursor[-1] == ']') {
                result = literal;
                return true;
            }
            literal += QLatin1Char('[');
            if (scursor == send) {
                return false;
            }
        }
        return false;
    }
    // obs-domain = atom *("." atom) (RFC 5322 section 4.4): CFWS may stand
    // around the dots, as in "test . example".
    QString domain;
    if (!parseUtf8Atom(scursor, send, domain)) {
        return false;
    }
    for (;;) {
        const char *const afterAtom = scursor;
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send || *scursor != '.') {
            scursor = afterAtom;
            break;
        }
        ++scursor;
        const char *const afterDot = scursor;
        eatCFWS(scursor, send, isCRLF);
        domain += QLatin1Char('.');
        if (!parseUtf8Atom(scursor, send, domain)) { // a trailing dot, as in "host."
            scursor = afterDot;
            break;
        }
    }
    result = domain;
    return true;
}

// obs-route = [CFWS] obs-domain-list ":" [CFWS]
// obs-domain-list = "@" domain *(*(CFWS / "," ) [CFWS] "@" domain)
//                                                  (RFC 2822 section 4.4)
bool parseObsRoute(const char *&scursor, const char *const send, QStringList &result, bool isCRLF, bool save)
{
    while (true) {
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
        if (*scursor == ',') {
            ++scursor;
            if (save) {
                result.append(QString());
            }
            if (scursor == send) {
                return false;
            }
            continue;
        }
        if (*scursor == ':') {
            ++scursor;
            if (save) {
                result.append(QString());
            }
            return true;
        }
        if (*scursor != '@') {
            return false;
        }
        ++scursor;
        QString domain;
        if (!parseDomain(scursor, send, domain, isCRLF)) {
            return false;
        }
        if (save) {
            result.append(domain);
        }
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
        if (*scursor == ':') {
            ++scursor;
            return true;
        }
        if (*scursor == ',') {
            ++scursor;
        }
    }
}

namespace {

// The end of a run of ASCII atext and dots, as dot-atom-text is written.
const char *dotAtomTextEnd(const char *p, const char *const end)
{
    while (p != end && (*p == '.' || isAtomChar(static_cast<unsigned char>(*p)))) {
        ++p;
    }
    return p;
}

// The form nearly every address takes: dot-atom-text "@" dot-atom-text of
// ASCII, ended by ">", ",", ";" or the end, with nothing for the full
// reading below to join, decode or find fault with. It reads to the same
// strings.
bool parsePlainAddrSpec(const char *&scursor, const char *const send, Types::AddrSpec &result)
{
    const char *const localEnd = dotAtomTextEnd(scursor, send);
    if (localEnd == scursor || localEnd == send || *localEnd != '@') {
        return false;
    }
    const char *const domainStart = localEnd + 1;
    const char *const domainEnd = dotAtomTextEnd(domainStart, send);
    if (domainEnd == domainStart || *domainStart == '.'
        || (domainEnd != send && *domainEnd != '>' && *domainEnd != ',' && *domainEnd != ';')) {
        return false;
    }
    // The full reading ends a domain at an empty label ("a..b").
    for (const char *p = domainStart + 1; p < domainEnd; ++p) {
        if (p[0] == '.' && p[-1] == '.') {
            return false;
        }
    }
    result.local = QString::fromLatin1(scursor, int(localEnd - scursor));
    result.domain = QString::fromLatin1(domainStart, int(domainEnd - domainStart));
    scursor = domainEnd;
    return true;
}

} // namespace

// addr-spec = local-part "@" domain   (RFC 5322 section 3.4.1)
// An empty local part is read too ("@host").
bool parseAddrSpec(const char *&scursor, const char *const send, Types::AddrSpec &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    {
        const char *cursor = scursor;
        eatCFWS(cursor, send, isCRLF);
        if (parsePlainAddrSpec(cursor, send, result)) {
            scursor = cursor;
            return true;
        }
    }
    QString local;
    int words = 0;
    if (!parseLocalPart(scursor, send, local, isCRLF, words)) {
        return false;
    }
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != '@') {
        return false;
    }
    ++scursor;
    QString domain;
    if (!parseDomain(scursor, send, domain, isCRLF)) {
        return false;
    }
    result.local = local;
    result.domain = domain;
    return true;
}

// angle-addr = [CFWS] "<" [obs-route] addr-spec ">" [CFWS]
//                                      (RFC 2822 sections 3.4 and 4.4)
bool parseAngleAddr(const char *&scursor, const char *const send, Types::AddrSpec &result, bool isCRLF)
{
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != '<') {
        return false;
    }
    ++scursor;
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    if (*scursor == '@' || *scursor == ',') {
        OSTREL_TOKENIZER_WARNING << "obsolete source route found! ignoring.";
        QStringList route;
        if (!parseObsRoute(scursor, send, route, isCRLF, false) || scursor == send) {
            return false;
        }
    }
    const char *const specStart = scursor;
    const char *localEnd = nullptr;
    Types::AddrSpec addrSpec;
    if (!parseAddrSpec(scursor, send, addrSpec, isCRLF)) {
        // A local part alone, as in "<root>": a mailbox without a domain.
        scursor = specStart;
        addrSpec = Types::AddrSpec();
        int words = 0;
        if (!parseLocalPart(scursor, send, addrSpec.local, isCRLF, words) || words == 0
            || addrSpec.local.isEmpty()) {
            return false;
        }
        localEnd = scursor;
    }
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != '>') {
        return false;
    }
    ++scursor;
    if (localEnd) {
        recordMissingDomain(specStart, localEnd);
    }
    result = addrSpec;
    return true;
}

// mailbox = name-addr / addr-spec
// name-addr = [display-name] angle-addr
// display-name = phrase                (RFC 5322 section 3.4)
// A comment after a bare address names it, as in RFC 822's
// "john@host (John Doe)"; a local part alone is a mailbox without domain.
// Words without angle brackets before an address make no mailbox: no
// address is made up from a phrase.
namespace {

// Whether a "<" follows words of printable US-ASCII (atoms, dots, white
// space, quoted strings without escapes) before any "@", "," or ";": then
// no addr-spec and no bare local part starts here, only a display name
// before an angle-addr (name-addr, RFC 5322 section 3.4), and nothing in
// those words is worth a diagnostic, so the other readings need no try.
bool isPlainNameBeforeAngle(const char *p, const char *const end)
{
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '<') {
            return true;
        }
        if (c == '"') {
            for (++p; p != end && *p != '"'; ++p) {
                const auto q = static_cast<unsigned char>(*p);
                if (q == '\\' || q < 0x20 || q >= 0x7f) {
                    return false;
                }
            }
            if (p == end) {
                return false;
            }
            continue;
        }
        if (c < 0x20 ? c != '\t' : (c >= 0x7f || c == '@' || c == ',' || c == ';' || c == '(' || c == '\\'
                                           || c == ':' || c == '=')) {
            return false;
        }
    }
    return false;
}

// name-addr = [display-name] angle-addr   (RFC 5322 section 3.4)
bool parseNameAddr(const char *&scursor, const char *const send, Types::Mailbox &result, bool isCRLF)
{
    const char *const start = scursor;
    QString name;
    const bool hasPhrase = parsePhrase(scursor, send, name, isCRLF);
    if (hasPhrase) {
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
    } else {
        name = QString();
        scursor = start;
    }

    Types::AddrSpec addrSpec;
    if (!parseAngleAddr(scursor, send, addrSpec, isCRLF)) {
        return false;
    }
    if (!hasPhrase && !parseTrailingNameComment(scursor, send, name, isCRLF)) {
        return false;
    }
    result.setName(withoutSurroundingQuotes(name));
    result.setAddress(addrSpec);
    return true;
}

} // namespace

bool parseMailbox(const char *&scursor, const char *const send, Types::Mailbox &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    const char *const start = scursor;

    Types::AddrSpec addrSpec;
    if (isPlainNameBeforeAngle(start, send)) {
        return parseNameAddr(scursor, send, result, isCRLF);
    }
    // "@[]" reads as an addr-spec with neither half: that is no address.
    if (parseAddrSpec(scursor, send, addrSpec, isCRLF) && !(addrSpec.local.isEmpty() && addrSpec.domain.isEmpty())) {
        result.setAddress(addrSpec);
        QString comment;
        if (!parseTrailingNameComment(scursor, send, comment, isCRLF)) {
            return false;
        }
        result.setName(withoutSurroundingQuotes(comment));
        return true;
    }

    scursor = start;
    if (parseBareLocalPart(scursor, send, result, isCRLF)) {
        return true;
    }

    scursor = start;
    return parseNameAddr(scursor, send, result, isCRLF);
}

// group = display-name ":" [group-list] ";" [CFWS]
// group-list = mailbox-list / CFWS / obs-group-list
//                                      (RFC 5322 sections 3.4 and 4.4)
// A member that is no mailbox is dropped; a group that the end of the
// input cuts short keeps the members read.
bool parseGroup(const char *&scursor, const char *const send, Types::Address &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    QString name;
    if (!parsePhrase(scursor, send, name, isCRLF)) {
        return false;
    }
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != ':') {
        return false;
    }
    result.groupName = removeBidiControlChars(name);
    ++scursor;

    while (true) {
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return true;
        }
        if (*scursor == ',') {
            ++scursor;
            continue;
        }
        if (*scursor == ';') {
            ++scursor;
            return true;
        }
        const char *const memberStart = scursor;
        Types::Mailbox mailbox;
        if (!parseMailbox(scursor, send, mailbox, isCRLF)) {
            scursor = memberStart;
            dropUnreadableEntry(scursor, send, true);
            continue;
        }
        result.members.append(mailbox);
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return true;
        }
        if (*scursor == ',') {
            ++scursor;
        } else if (*scursor == ';') {
            ++scursor;
            return true;
        }
    }
}

// address = mailbox / group            (RFC 2822 section 3.4)
bool parseAddress(const char *&scursor, const char *const send, Types::Address &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    const char *const start = scursor;

    Types::Mailbox mailbox;
    if (parseMailbox(scursor, send, mailbox, isCRLF)) {
        result.groupName = QString();
        result.members.append(mailbox);
        return true;
    }

    scursor = start;
    Types::Address group;
    if (!parseGroup(scursor, send, group, isCRLF)) {
        return false;
    }
    result.groupName = group.groupName;
    result.members = group.members;
    return true;
}

// address-list = (address *("," address)) / obs-addr-list
// obs-addr-list = *([CFWS] ",") address *("," [address / CFWS])
//                                      (RFC 5322 sections 3.4 and 4.4)
// An entry that is no address is dropped and the list goes on; the result
// is then false, with every address that could be read appended.
bool parseAddressList(const char *&scursor, const char *const send, QVector<Types::Address> &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    bool complete = true;
    while (true) {
        eatCFWS(scursor, send, isCRLF);
        while (scursor != send && (*scursor == ',' || *scursor == ';')) {
            ++scursor;
            eatCFWS(scursor, send, isCRLF);
        }
        if (scursor == send) {
            return complete;
        }
        const char *const entryStart = scursor;
        Types::Address address;
        if (!parseAddress(scursor, send, address, isCRLF)) {
            scursor = entryStart;
            dropUnreadableEntry(scursor, send, false);
            complete = false;
            continue;
        }
        result.append(address);
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return complete;
        }
        if (*scursor == ',') {
            ++scursor;
        } else {
            recordMissingComma(entryStart, scursor, send);
        }
    }
}

} // namespace HeaderParsing
} // namespace Ostrel
