/*
 * Writes bytes to a named file, asking first whether the path may be replaced or has to be written
 * into, and reports a failure with errno's text.
 */
#include "filewriting.h"

#include "commandline.h"
#include "localfiles.h"
#include "localnames.h"

#include <cerrno>
#include <cstring>

namespace OstrelTool {

bool writeFile(const QString &name, const QByteArray &bytes)
{
    const QByteArray path = localNameOf(name);
    if (isLinkOrSpecial(path) ? writeIntoFile(path, bytes) : replaceFile(path, bytes)) {
        return true;
    }
    reportError(QStringLiteral("cannot write '%1': %2")
                    .arg(displayName(name), QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

} // namespace OstrelTool
