// Message identifier lists (RFC 2822 section 3.6.4).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"
#include "foundation/uniquetoken_p.h"
#include "headers/namedheader_p.h"
#include "headers/structured_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {
namespace {

bool hasContent(const Types::AddrSpec &addr)
{
    return !addr.local.isEmpty() || !addr.domain.isEmpty();
}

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
    for (const Types::AddrSpec &id : d->ids) {
        if (!hasContent(id)) {
            continue;
        }
        if (!first) {
            result += ' ';
        }
        first = false;
        result += '<';
        result += id.asString().toLatin1();
        result += '>';
    }
    return result;
}

void Ident::clear()
{
    Q_D(Ident);
    d->ids.clear();
    d->identifierCache.clear();
}

bool Ident::isEmpty() const
{
    Q_D(const Ident);
    return d->ids.isEmpty();
}

// msg-id = [CFWS] "<" id-left "@" id-right ">" [CFWS]; identifiers may be
// separated by white space, commas or both.
bool Ident::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Ident);
    d->ids.clear();
    d->identifierCache.clear();
    while (skipToNextIdentifier(scursor, send, isCRLF)) {
        Types::AddrSpec maybeMsgId;
        if (!HeaderParsing::parseAngleAddr(scursor, send, maybeMsgId, isCRLF)) {
            return false;
        }
        d->ids.append(maybeMsgId);
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return true;
        }
        if (*scursor == ',') {
            ++scursor;
        }
    }
    return true;
}

void Ident::fromIdent(const Ident *ident)
{
    if (!ident || ident == this) {
        return;
    }
    Q_D(Ident);
    const IdentPrivate *other = ident->d_func();
    d->charset = other->charset;
    d->ids = other->ids;
    d->identifierCache = other->identifierCache;
}

QVector<QByteArray> Ident::identifiers() const
{
    Q_D(const Ident);
    QVector<QByteArray> result;
    result.reserve(d->ids.size());
    for (const Types::AddrSpec &id : d->ids) {
        if (hasContent(id)) {
            result.append(id.asString().toLatin1());
        }
    }
    return result;
}

void Ident::appendIdentifier(const QByteArray &id)
{
    Q_D(Ident);
    QByteArray bracketed = id;
    if (!bracketed.startsWith('<')) {
        bracketed.prepend('<');
    }
    if (!bracketed.endsWith('>')) {
        bracketed.append('>');
    }
    const char *cursor = bracketed.constData();
    Types::AddrSpec msgId;
    if (HeaderParsing::parseAngleAddr(cursor, bracketed.constData() + bracketed.size(), msgId, false)) {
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
    if (d->identifierCache.isEmpty() && hasContent(d->ids.first())) {
        d->identifierCache = d->ids.first().asString().toLatin1();
    }
    return d->identifierCache;
}

void SingleIdent::setIdentifier(const QByteArray &id)
{
    Q_D(SingleIdent);
    d->ids.clear();
    d->identifierCache.clear();
    appendIdentifier(id);
}

bool SingleIdent::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    if (!Ident::parse(scursor, send, isCRLF)) {
        return false;
    }
    Q_D(SingleIdent);
    if (d->ids.size() > 1) {
        // All are kept: as7BitString writes them, identifier() gives the first.
        OSTREL_TOKENIZER_WARNING << "more than one msg-id in header "
                                 << "allowing only a single one!";
        recordHeaderDefect(Defect::InvalidHeaderValue, nullptr, [&] {
            return QStringLiteral("the header holds %1 message identifiers where one belongs").arg(d->ids.size());
        });
    }
    return true;
}

} // namespace Generics

OSTREL_NAMED_HEADER(InReplyTo, "In-Reply-To")
OSTREL_NAMED_HEADER(References, "References")
OSTREL_NAMED_HEADER(Supersedes, "Supersedes")
OSTREL_NAMED_HEADER(MessageID, "Message-ID")

void MessageID::generate(const QByteArray &fqdn)
{
    setIdentifier('<' + makeUniqueToken() + '@' + fqdn + '>');
}

} // namespace Headers
} // namespace Ostrel
