// Message identifier lists (RFC 2822 section 3.6.4).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"
#include "foundation/uniquetoken_p.h"
#include "grammar/lexical_p.h"
#include "headers/namedheader_p.h"
#include "grammar/types_p.h"
#include "headers/structured_p.h"
#include "headers/base_p.h"

#include <algorithm>
#include <cstring>

namespace Ostrel {
namespace Headers {
namespace Generics {
namespace {

// Skips CFWS and any number of commas; false at the end of the input.
bool skipToNextIdentifier(const char *&scursor, const char *const send, bool isCRLF)
{
    for (;;) {
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
        if (*scursor != ',') {
            return true;
        }
        ++scursor;
    }
}

// id-left "@" id-right in wire form (RFC 5322 section 3.6.4). A domain
// literal keeps its brackets: "a@[192.0.2.1]" and "a@192.0.2.1" are two
// identifiers. The cursor stands after what was read.
bool readIdentifierAddrSpec(const char *&scursor, const char *const send, QByteArray &id, bool isCRLF)
{
    Types::AddrSpec addrSpec;
    if (!HeaderParsing::parseAddrSpec(scursor, send, addrSpec, isCRLF)) {
        return false;
    }
    const bool domainLiteral = scursor[-1] == ']';
    id = (domainLiteral ? Types::addrSpecWithDomainLiteral(addrSpec) : addrSpec.asString()).toUtf8();
    return true;
}

// msg-id = [CFWS] "<" id-left "@" id-right ">" [CFWS], the cursor on "<".
bool readMsgId(const char *&scursor, const char *const send, QByteArray &id, bool isCRLF)
{
    ++scursor;
    if (!readIdentifierAddrSpec(scursor, send, id, isCRLF)) {
        return false;
    }
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != '>') {
        return false;
    }
    ++scursor;
    return true;
}

// id-left = dot-atom-text / obs-id-left, obs-id-left = local-part (RFC 5322
// sections 3.6.4 and 4.5.4): no form lets a dot stand first, last or next
// to another outside quotes, which the lenient local part reads anyway.
// @p begin is the "<" of a msg-id read up to @p end.
void checkIdLeftDots(const char *begin, const char *const end)
{
    const char *const at = std::find(begin, end, '@');
    QByteArray idLeft;
    for (const char *p = begin + 1; p != at; ++p) {
        if (*p == '"' || *p == '(') {
            return; // quoted text or comments: the dots may be sound
        }
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            idLeft += *p;
        }
    }
    if (idLeft.startsWith('.') || idLeft.endsWith('.') || idLeft.contains("..")) {
        recordHeaderDefect(Defect::InvalidHeaderValue, begin, [&] {
            return QStringLiteral("the message identifier %1 has a dot first, last or next to another before its "
                                  "\"@\"; it was kept as it stands").arg(quotedExcerpt(begin, end));
        });
    }
}

// Text in angle brackets that is no msg-id, as "<9PS291LhupY>" or the
// "<LYRIS-...@a@b>" of list managers, the cursor on "<": the bytes up to
// the next ">" without white space and controls, which no identifier holds
// and which must not reach a written header. A "<" before that ">" leaves
// this one unclosed (false); the search stops there, so that a value of
// many "<" is searched once.
bool readBracketedText(const char *&scursor, const char *const send, QByteArray &id)
{
    QByteArray text;
    for (const char *p = scursor + 1; p != send; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '<') {
            return false;
        }
        if (c == '>') {
            id = text;
            scursor = p + 1;
            return true;
        }
        if (c > ' ' && c != 0x7F) {
            text += char(c);
        }
    }
    return false;
}

// Text kept from between angle brackets, in the form it is read back in:
// without its white space and controls it may be a msg-id after all, which
// is then written as msg-ids are.
QByteArray asWrittenIdentifier(const QByteArray &text)
{
    const QByteArray bracketed = '<' + text + '>';
    const char *cursor = bracketed.constData();
    const char *const end = cursor + bracketed.size();
    QByteArray msgId;
    return readMsgId(cursor, end, msgId, false) && cursor == end ? msgId : text;
}

// A word that is no identifier (obs-phrase, RFC 5322 section 4.5.4): a
// quoted string, or the bytes up to the next white space, "<", "(", "\""
// or ",", at least one.
void skipWord(const char *&scursor, const char *const send, bool isCRLF)
{
    if (*scursor == '"') {
        ++scursor;
        QString ignored;
        HeaderParsing::parseGenericQuotedString(scursor, send, ignored, isCRLF);
        return;
    }
    ++scursor;
    while (scursor != send && !std::strchr(" \t\r\n<(\",", *scursor)) {
        ++scursor;
    }
}

// A word that can stand as an identifier between angle brackets: printable
// US-ASCII without quotes, brackets or commas.
bool isBareIdentifier(const QByteArray &word)
{
    return std::all_of(word.cbegin(), word.cend(), [](char c) {
        return c > ' ' && c < 0x7F && !std::strchr("\"<>,()", c);
    });
}

// The one identifier of text that was handed to a setter, which must be a
// msg-id (with or without its angle brackets); false for anything else.
bool readIdentifierArgument(const QByteArray &text, QByteArray &id)
{
    QByteArray bracketed = text;
    if (!bracketed.startsWith('<')) {
        bracketed.prepend('<');
    }
    if (!bracketed.endsWith('>')) {
        bracketed.append('>');
    }
    const char *cursor = bracketed.constData();
    const char *const end = cursor + bracketed.size();
    HeaderParsing::eatCFWS(cursor, end, false);
    if (cursor == end || !readMsgId(cursor, end, id, false)) {
        return false;
    }
    HeaderParsing::eatCFWS(cursor, end, false);
    return cursor == end;
}

} // namespace

Ident::Ident()
    : Address(new IdentPrivate)
{
}

Ident::Ident(IdentPrivate *dd)
    : Address(dd)
{
}

Ident::~Ident()
{
    delete d_ptr;
    d_ptr = nullptr;
}

// Identifiers may hold UTF-8 (RFC 6532 section 3.2); other 8-bit bytes
// read as ISO-8859-1.
QString Ident::asUnicodeString() const
{
    const QByteArray written = as7BitString(false);
    return HeaderParsing::headerText(written.constData(), written.size());
}

QByteArray Ident::as7BitString(bool withHeaderType) const
{
    Q_D(const Ident);
    if (d->ids.isEmpty()) {
        return QByteArray();
    }
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    bool first = true;
    for (const QByteArray &id : d->ids) {
        if (!first) {
            result += ' ';
        }
        first = false;
        result += '<';
        result += id;
        result += '>';
    }
    return result;
}

void Ident::clear()
{
    Q_D(Ident);
    d->touch();
    d->ids.clear();
}

bool Ident::isEmpty() const
{
    Q_D(const Ident);
    return d->ids.isEmpty();
}

// msg-id = [CFWS] "<" id-left "@" id-right ">" [CFWS]   (RFC 5322 section
// 3.6.4); identifiers may be separated by white space, commas or both.
// Threading needs every identifier a message names, so the value is read
// leniently: text in angle brackets that is no msg-id is kept as it stands
// between them; words around the identifiers (obs-phrase, RFC 5322
// section 4.5.4) are passed over; a value without any identifier in angle
// brackets gives its addr-specs, as a Message-ID written without them.
// False when the value was not a plain list of msg-ids.
bool Ident::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Ident);
    d->ids.clear();
    bool complete = true;
    QVector<QByteArray> unbracketed;
    QVector<QByteArray> words;
    while (skipToNextIdentifier(scursor, send, isCRLF)) {
        const char *const start = scursor;
        QByteArray id;
        if (*scursor == '<') {
            if (readMsgId(scursor, send, id, isCRLF)) {
                checkIdLeftDots(start, scursor);
                d->ids.append(id);
                continue;
            }
            scursor = start;
            if (readBracketedText(scursor, send, id)) {
                if (!id.isEmpty()) {
                    d->ids.append(asWrittenIdentifier(id));
                }
                complete = false;
                continue;
            }
        } else if (readIdentifierAddrSpec(scursor, send, id, isCRLF)) {
            unbracketed.append(id);
            complete = false;
            continue;
        }
        scursor = start;
        skipWord(scursor, send, isCRLF);
        words.append(QByteArray(start, int(scursor - start)));
        complete = false;
    }
    if (d->ids.isEmpty()) {
        d->ids = unbracketed;
    }
    // A value of one word that is neither (Message-Id:102.10200000000105)
    // is the identifier its sender meant, as other readers keep it; words
    // beside others are an obs-phrase and no identifier.
    if (d->ids.isEmpty() && words.size() == 1 && isBareIdentifier(words.first())) {
        d->ids = words;
    }
    return complete;
}

void Ident::fromIdent(const Ident *ident)
{
    BasePrivate::get(this)->touch();
    if (!ident || ident == this) {
        return;
    }
    Q_D(Ident);
    const IdentPrivate *other = ident->d_func();
    d->charset = other->charset;
    d->ids = other->ids;
}

QVector<QByteArray> Ident::identifiers() const
{
    Q_D(const Ident);
    return d->ids;
}

void Ident::appendIdentifier(const QByteArray &id)
{
    Q_D(Ident);
    d->touch();
    QByteArray msgId;
    if (readIdentifierArgument(id, msgId)) {
        d->ids.append(msgId);
    } else {
        qCWarning(OSTREL_LOG) << "Unable to parse address spec!";
    }
}

SingleIdent::SingleIdent()
    : Ident(new SingleIdentPrivate)
{
}

SingleIdent::SingleIdent(SingleIdentPrivate *dd)
    : Ident(dd)
{
}

SingleIdent::~SingleIdent()
{
    delete d_ptr;
    d_ptr = nullptr;
}

QByteArray SingleIdent::identifier() const
{
    Q_D(const SingleIdent);
    if (d->ids.isEmpty()) {
        return QByteArray();
    }
    return d->ids.first();
}

void SingleIdent::setIdentifier(const QByteArray &id)
{
    Q_D(SingleIdent);
    d->touch();
    d->ids.clear();
    appendIdentifier(id);
}

bool SingleIdent::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    const bool complete = Ident::parse(scursor, send, isCRLF);
    Q_D(SingleIdent);
    if (d->ids.size() > 1) {
        // All are kept: as7BitString writes them, identifier() gives the first.
        OSTREL_TOKENIZER_WARNING << "more than one msg-id in header "
                                 << "allowing only a single one!";
        recordHeaderDefect(Defect::InvalidHeaderValue, nullptr, [&] {
            return QStringLiteral("the header holds %1 message identifiers where one belongs").arg(d->ids.size());
        });
    }
    return complete;
}

} // namespace Generics

OSTREL_NAMED_HEADER(InReplyTo, "In-Reply-To")
OSTREL_NAMED_HEADER(References, "References")
OSTREL_NAMED_HEADER(Supersedes, "Supersedes")
OSTREL_NAMED_HEADER(MessageID, "Message-ID")

void MessageID::generate(const QByteArray &fqdn)
{
    BasePrivate::get(this)->touch();
    setIdentifier('<' + makeUniqueToken() + '@' + fqdn + '>');
}

} // namespace Headers
} // namespace Ostrel
