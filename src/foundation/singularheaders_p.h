// The header classes that may stand once in a head: RFC 5322 section 3.6
// (trace and resent fields aside), RFC 2045 sections 4 to 8, RFC 2183
// section 2 and RFC 5536 section 3.
#ifndef OSTREL_SINGULARHEADERS_P_H
#define OSTREL_SINGULARHEADERS_P_H

namespace Ostrel {

constexpr int singularHeaderCount = 19;

// The index (0 to singularHeaderCount - 1) of the header class whose
// type() is @p type, or -1: for a class that may stand more than once,
// and for a Generic header of any name.
int singularHeaderIndex(const char *type);

// The staticType() of the class at @p index.
const char *singularHeaderType(int index);

} // namespace Ostrel

#endif
