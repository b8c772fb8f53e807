#include <ostrel/content.h>
#include <ostrel/util.h>

namespace Ostrel {

bool isCryptoPart(Content *content) { Q_UNUSED(content); return false; }
bool isAttachment(Content *content) { Q_UNUSED(content); return false; }
bool hasAttachment(Content *content) { Q_UNUSED(content); return false; }
bool isInvitation(Content *content) { Q_UNUSED(content); return false; }
bool hasInvitation(Content *content) { Q_UNUSED(content); return false; }
bool isSigned(Message *message) { Q_UNUSED(message); return false; }
bool isEncrypted(Message *message) { Q_UNUSED(message); return false; }

Content *Content::textContent() { return nullptr; }
QVector<Content *> Content::attachments() { return {}; }

} // namespace Ostrel
