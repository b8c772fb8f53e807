// Content-ID (RFC 2045 section 7), read leniently: also a bare dot-atom in
// angle brackets, as some mailers write part names.
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "headers/namedheader_p.h"
#include "headers/structured_p.h"

namespace Ostrel {
namespace Headers {

ContentID::ContentID()
    : Generics::SingleIdent(new ContentIDPrivate)
{
}

ContentID::ContentID(ContentIDPrivate *dd)
    : Generics::SingleIdent(dd)
{
}

ContentID::~ContentID()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(ContentID, "Content-ID")

bool ContentID::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    const char *const start = scursor;
    if (SingleIdent::parse(scursor, send, isCRLF)) {
        return true;
    }

    // Second pass: "<" dot-atom ">", the dot-atom taken as a local part.
    Q_D(ContentID);
    scursor = start;
    d->ids.clear();
    d->identifierCache.clear();
    for (;;) {
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return true;
        }
        if (*scursor == ',') {
            ++scursor;
            continue;
        }
        if (*scursor != '<') {
            return false;
        }
        ++scursor;
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return false;
        }
        QByteArray maybeContentId;
        if (!HeaderParsing::parseDotAtom(scursor, send, maybeContentId, isCRLF)) {
            return false;
        }
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send || *scursor != '>') {
            return false;
        }
        ++scursor;
        Types::AddrSpec id;
        id.local = QString::fromLatin1(maybeContentId);
        d->ids.append(id);

        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send) {
            return true;
        }
        if (*scursor == ',') {
            ++scursor;
        }
    }
}

} // namespace Headers
} // namespace Ostrel
