// Content-ID (RFC 2045 section 7), read leniently: also a bare dot-atom in
// angle brackets, as some mailers write part names.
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

// A part name in angle brackets without "@" (as "<image001.png>") is kept
// by the lenient reading of Ident::parse().
bool ContentID::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    return SingleIdent::parse(scursor, send, isCRLF);
}

} // namespace Headers
} // namespace Ostrel
