// The address grammar of RFC 2822 section 3.4, with the obsolete forms of
// section 4.4 (routes, missing commas) tolerated.
#include "grammar/encodedword_p.h"
#include "grammar/lexical_p.h"

#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"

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

// An entry of an address list that is no address: from its start to the
// next comma, or to the end.
void recordInvalidEntry(const char *entryStart, const char *send)
{
    recordHeaderDefect(Defect::InvalidAddress, entryStart, [&] {
        const char *const comma = std::find(entryStart, send, ',');
        return QStringLiteral("the entry %1 of the address list is not an address; the list was read up to it")
            .arg(quotedExcerpt(entryStart, comma));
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

} // namespace

// domain = dot-atom / domain-literal / obs-domain
// domain-literal = [CFWS] "[" *([FWS] dcontent) [FWS] "]" [CFWS]
//                                                  (RFC 2822 section 3.4.1)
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
    QByteArray dotAtom;
    if (!parseDotAtom(scursor, send, dotAtom, isCRLF)) {
        return false;
    }
    if (scursor != send && *scursor == '.') { // a trailing dot, as in "host."
        dotAtom += '.';
        ++scursor;
    }
    result = QString::fromLatin1(dotAtom);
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

// addr-spec = local-part "@" domain
// local-part = dot-atom / quoted-string / obs-local-part
// obs-local-part = word *("." word)   (RFC 2822 sections 3.4.1 and 4.4)
bool parseAddrSpec(const char *&scursor, const char *const send, Types::AddrSpec &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    QString local;
    while (true) {
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
        const char ch = *scursor;
        if (ch == '"') {
            ++scursor;
            if (!parseQuotedStringLiterally(scursor, send, local, isCRLF)) {
                return false;
            }
        } else if (ch == '.') {
            ++scursor;
            local += QLatin1Char('.');
        } else if (ch == '@') {
            ++scursor;
            QString domain;
            if (!parseDomain(scursor, send, domain, isCRLF)) {
                return false;
            }
            result.local = local;
            result.domain = domain;
            return true;
        } else {
            QPair<const char *, int> atom;
            if (!parseAtom(scursor, send, atom, false)) {
                return false;
            }
            local += latin1(atom.first, atom.second);
        }
    }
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
    Types::AddrSpec addrSpec;
    if (!parseAddrSpec(scursor, send, addrSpec, isCRLF)) {
        return false;
    }
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != '>') {
        return false;
    }
    ++scursor;
    result = addrSpec;
    return true;
}

// mailbox = name-addr / addr-spec
// name-addr = [display-name] angle-addr
// display-name = phrase                (RFC 2822 section 3.4)
// A comment after a bare address names it, as in RFC 822's
// "john@host (John Doe)".
bool parseMailbox(const char *&scursor, const char *const send, Types::Mailbox &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    const char *const start = scursor;

    Types::AddrSpec addrSpec;
    if (parseAddrSpec(scursor, send, addrSpec, isCRLF)) {
        result.setAddress(addrSpec);
        QString comment;
        if (!parseTrailingNameComment(scursor, send, comment, isCRLF)) {
            return false;
        }
        result.setName(withoutSurroundingQuotes(comment));
        return true;
    }

    scursor = start;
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

// group = display-name ":" [mailbox-list / CFWS] ";" [CFWS]
//                                      (RFC 2822 section 3.4)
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
    if (scursor == send) {
        return false;
    }

    while (true) {
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
        if (*scursor == ',') {
            ++scursor;
            if (scursor == send) {
                return false;
            }
            continue;
        }
        if (*scursor == ';') {
            ++scursor;
            return true;
        }
        Types::Mailbox mailbox;
        if (!parseMailbox(scursor, send, mailbox, isCRLF)) {
            return false;
        }
        result.members.append(mailbox);
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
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
// obs-addr-list = 1*([address] [CFWS] "," [CFWS]) [address]
//                                      (RFC 2822 sections 3.4 and 4.4)
bool parseAddressList(const char *&scursor, const char *const send, QVector<Types::Address> &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    while (true) {
        eatCFWS(scursor, send, isCRLF);
        while (scursor != send && (*scursor == ',' || *scursor == ';')) {
            ++scursor;
            eatCFWS(scursor, send, isCRLF);
        }
        if (scursor == send) {
            return true;
        }
        Types::Address address;
        const char *const entryStart = scursor;
        if (!parseAddress(scursor, send, address, isCRLF)) {
            recordInvalidEntry(entryStart, send);
            return false;
        }
        result.append(address);
        eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return true;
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
