/*
 * Q_LOGGING_CATEGORY generates a function; logCategory() wraps it for the other sources.
 */
#include "foundation/logging_p.h"

namespace Ostrel {

Q_LOGGING_CATEGORY(ostrelCategory, "ostrel", QtInfoMsg)

const QLoggingCategory &logCategory()
{
    return ostrelCategory();
}

}
