// The header factory's table, for readers that look a name up without
// making a header of it.
#ifndef OSTREL_HEADERS_FACTORY_P_H
#define OSTREL_HEADERS_FACTORY_P_H

namespace Ostrel {
namespace Headers {

/**
 * Returns the staticType() of the class that createHeader() makes for the
 * @p len bytes at @p name (cut at a NUL byte, as there), or null for a name
 * of no class of its own.
 */
const char *headerTypeOfName(const char *name, int len);

} // namespace Headers
} // namespace Ostrel

#endif
