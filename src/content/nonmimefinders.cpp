#include "content/nonmimeparser_p.h"

namespace Ostrel {

bool findUuencodedFiles(Content *node)
{
    Q_UNUSED(node);
    return false;
}

bool findYencFiles(Content *node)
{
    Q_UNUSED(node);
    return false;
}

} // namespace Ostrel
