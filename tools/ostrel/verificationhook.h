#ifndef OSTREL_TOOL_VERIFICATIONHOOK_H
#define OSTREL_TOOL_VERIFICATIONHOOK_H

#include <functional>

namespace Ostrel {
class Message;
}

namespace OstrelTool {

class JsonWriter;

/**
 * What "ostrel json --verify" writes as the value of its "verification"
 * member: set by the tool when it is built with the crypto library
 * (crypto_commands.cpp), empty otherwise. The message was frozen before
 * it was parsed.
 */
using VerificationWriter = std::function<void(Ostrel::Message *message, JsonWriter &writer)>;
void setVerificationWriter(const VerificationWriter &writer);
const VerificationWriter &verificationWriter();

} // namespace OstrelTool

#endif
