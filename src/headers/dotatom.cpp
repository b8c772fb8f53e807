// Headers whose value is a single dot-atom (RFC 2822 section 3.2.4).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"
#include "headers/namedheader_p.h"
#include "headers/structured_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace Generics {

DotAtom::DotAtom()
    : Structured(new DotAtomPrivate)
{
}

DotAtom::~DotAtom()
{
    delete d_ptr;
    // A base destructor that runs after this one finds null here, not a dangling pointer.
    d_ptr = nullptr;
}

QByteArray DotAtom::as7BitString(bool withHeaderType) const
{
    // Returning early keeps an empty header from being written as a name without a value.
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const DotAtom);
    if (withHeaderType) {
        return typeIntro() + d->value;
    }
    return d->value;
}

QString DotAtom::asUnicodeString() const
{
    Q_D(const DotAtom);
    return QString::fromLatin1(d->value);
}

void DotAtom::clear()
{
    Q_D(DotAtom);
    d->touch();
    d->value.clear();
}

bool DotAtom::isEmpty() const
{
    Q_D(const DotAtom);
    return d->value.isEmpty();
}

// A value that is no dot-atom leaves the previous one in place.
bool DotAtom::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(DotAtom);
    // This runs before the outcome is known, so a failed parse touches the header too, although
    // its value stays.
    d->touch();
    QByteArray maybeDotAtom;
    if (!HeaderParsing::parseDotAtom(scursor, send, maybeDotAtom, isCRLF)) {
        return false;
    }
    d->value = maybeDotAtom;

    // White space and comments may follow the atom; unless they are skipped first, "1.0 (note)"
    // would be reported as trailing garbage.
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // Leftover text is reported but does not fail the parse: "1.0 beta" stores "1.0", records a
    // defect at "beta" and returns true. The cursor then stays on "beta", so callers cannot take
    // true to mean that all input was consumed.
    if (scursor != send) {
        OSTREL_TOKENIZER_WARNING << "trailing garbage after dot-atom in header allowing only a single dot-atom!";
        recordHeaderDefect(Defect::InvalidHeaderValue, scursor, [&] {
            return QStringLiteral("%1 follows the %2 that the header holds; it was ignored")
                .arg(quotedExcerpt(scursor, send), QStringLiteral("dot-atom"));
        });
    }
    return true;
}

} // namespace Generics

OSTREL_NAMED_HEADER(MIMEVersion, "MIME-Version")

} // namespace Headers
} // namespace Ostrel
