// A whole message from hostile bytes.
#include "checks.h"
#include "treechecks_p.h"

#include <ostrel/content.h>

namespace OstrelFuzz {

void checkMessage(const QByteArray &data)
{
    Ostrel::Message pristine;
    pristine.setContent(data);
    pristine.parse();
    checkRoundTrip(pristine, data);

    Ostrel::Message message;
    message.setContent(data);
    message.parse();
    checkWalk(message, data);

    Ostrel::Message read;
    read.setContent(data);
    read.parse();
    const QSet<int> kinds = defectKinds(&read, data);
    checkWritingAddsNoDefect(read, kinds, data);
}

} // namespace OstrelFuzz
