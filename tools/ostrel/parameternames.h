#ifndef OSTREL_TOOL_PARAMETERNAMES_H
#define OSTREL_TOOL_PARAMETERNAMES_H

#include <QByteArray>
#include <QStringList>

namespace Ostrel {
namespace Headers {
namespace Generics {
class Parametrized;
}
} // namespace Headers
} // namespace Ostrel

namespace OstrelTool {

/**
 * The names of the parameters that the header holds, in lower case: those
 * written in its raw value (RFC 2045 section 5.1, RFC 2231 sections 3 and 4:
 * "name*0*=" counts as "name"), in their order, then the usual ones that the
 * header holds although the raw value does not show them.
 */
QStringList parameterNames(const Ostrel::Headers::Generics::Parametrized *header, const QByteArray &rawValue);

} // namespace OstrelTool

#endif
