// Headers whose value is a single RFC 2045 token.
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"
#include "headers/structured_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {

// Stores one token as raw bytes and writes it back unchanged, after the header name if wanted.
// parse() empties the header, skips white space and comments, copies the token and reports what
// follows it as a defect. Derived headers can pass in a larger private object that extends
// TokenPrivate.
Token::Token()
    : Structured(new TokenPrivate)
{
}

Token::Token(TokenPrivate *dd)
    : Structured(dd)
{
}

Token::~Token()
{
    delete d_ptr;
    d_ptr = nullptr;
}

QByteArray Token::as7BitString(bool withHeaderType) const
{
    // No token means no output, even when the header name is asked for.
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const Token);
    if (withHeaderType) {
        return typeIntro() + d->value;
    }
    return d->value;
}

void Token::clear()
{
    Q_D(Token);
    d->touch();
    d->value.clear();
}

bool Token::isEmpty() const
{
    Q_D(const Token);
    return d->value.isEmpty();
}

QByteArray Token::token() const
{
    Q_D(const Token);
    return d->value;
}

void Token::setToken(const QByteArray &t)
{
    Q_D(Token);
    d->touch();
    // Stored as given, without going through parse(), so the caller must pass a valid token.
    d->value = t;
}

bool Token::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Token);
    // Clearing first means that a parse which fails leaves the header empty instead of holding the
    // old token.
    clear();
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    QPair<const char *, int> maybeToken;
    if (!HeaderParsing::parseToken(scursor, send, maybeToken, HeaderParsing::TokenPlain)) {
        return false;
    }
    // The parsed token is a pointer and a length; this constructor copies the bytes, so the value
    // outlives the input.
    d->value = QByteArray(maybeToken.first, maybeToken.second);

    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // The token is already stored, so "7bit x" yields "7bit", a defect quoting "x", and success.
    if (scursor != send) {
        OSTREL_TOKENIZER_WARNING << "trailing garbage after token in header allowing only a single token!";
        recordHeaderDefect(Defect::InvalidHeaderValue, scursor, [&] {
            return QStringLiteral("%1 follows the %2 that the header holds; it was ignored")
                .arg(quotedExcerpt(scursor, send), QStringLiteral("token"));
        });
    }
    return true;
}

} // namespace Generics
} // namespace Headers
} // namespace Ostrel
