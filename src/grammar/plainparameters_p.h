// Parameter lists that need no decoding: every value a token or a quoted
// string as it stands.
#ifndef OSTREL_PLAINPARAMETERS_P_H
#define OSTREL_PLAINPARAMETERS_P_H

#include <QVarLengthArray>

namespace Ostrel {
namespace HeaderParsing {

/** A parameter of a plain list, as offsets into the bytes it was read from. */
struct PlainParameter {
    int nameStart;
    int nameLength;
    int valueStart;
    int valueLength;
};

using PlainParameters = QVarLengthArray<PlainParameter, 3>;

/**
 * Reads the parameter list [begin, end) (after the ";" that opens it) when
 * each parameter is plain: an attribute without the "*" of RFC 2231, "=",
 * and a token or a quoted string without "\", line breaks, 8-bit bytes or
 * "=?" (RFC 2045 section 5.1), no attribute twice, separated by ";" and
 * white space, sixteen of them at most. Such a list reads as those bytes: parseParameterList()
 * decodes it to the same values and finds nothing wrong in it. Returns
 * false, with @p parameters undefined, for any other list.
 */
bool readPlainParameters(const char *begin, const char *end, PlainParameters &parameters);

} // namespace HeaderParsing
} // namespace Ostrel

#endif
