// Comma-separated phrase lists (RFC 2822 section 3.6.5, keywords).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/encoders_p.h"
#include "headers/namedheader_p.h"
#include "headers/structured_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {
namespace {

// Skips CFWS and any number of commas; false at the end of the input.
bool skipToNextItem(const char *&scursor, const char *const send, bool isCRLF)
{
    // Every pass eats white space and comments before looking at one character, so empty items
    // vanish: ", ,b" stops at "b". On true the cursor stands on a character that is neither a
    // comma nor the end.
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

PhraseList::PhraseList()
    : Structured(new PhraseListPrivate)
{
}

PhraseList::~PhraseList()
{
    delete d_ptr;
    d_ptr = nullptr;
}

// An empty list gives no bytes at all, not even the header name when it is asked for.
QByteArray PhraseList::as7BitString(bool withHeaderType) const
{
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const PhraseList);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    for (int i = 0; i < d->phrases.size(); ++i) {
        if (i > 0) {
            result += ", ";
        }
        // Phrases are encoded one by one and the separators added plain, so a comma between items
        // never ends up inside an encoded-word.
        result += toFoldableEncodedWords(d->phrases.at(i), d->charset);
    }
    return result;
}

QString PhraseList::asUnicodeString() const
{
    Q_D(const PhraseList);
    // A phrase that itself holds a comma is not marked here; callers that need the items apart use
    // phrases().
    return d->phrases.join(QLatin1String(", "));
}

void PhraseList::clear()
{
    Q_D(PhraseList);
    d->touch();
    d->phrases.clear();
}

bool PhraseList::isEmpty() const
{
    Q_D(const PhraseList);
    return d->phrases.isEmpty();
}

QStringList PhraseList::phrases() const
{
    Q_D(const PhraseList);
    return d->phrases;
}

// keywords = "Keywords:" phrase *("," phrase) CRLF   (RFC 2822 section 3.6.5)
bool PhraseList::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(PhraseList);
    d->phrases.clear();
    while (skipToNextItem(scursor, send, isCRLF)) {
        const char *const phraseStart = scursor;
        QString maybePhrase;
        // A phrase that consumes nothing counts as a failure, since the loop would otherwise
        // append at the same position forever. Phrases read before the failure stay in the list.
        if (!HeaderParsing::parsePhrase(scursor, send, maybePhrase, isCRLF) || scursor == phraseStart) {
            return false;
        }
        d->phrases.append(maybePhrase);
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return true;
        }
        // The comma is optional: without one, the next pass starts a new phrase where this one
        // stopped.
        if (*scursor == ',') {
            ++scursor;
        }
    }
    // Reached when only separators were left, as after "a, b,", and also for an empty value, which
    // therefore succeeds with no phrases.
    return true;
}

} // namespace Generics

OSTREL_NAMED_HEADER(Keywords, "Keywords")

} // namespace Headers
} // namespace Ostrel
