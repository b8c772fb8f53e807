/*
 * Keeps one writer callback for the whole process, empty until set.
 */
#include "verificationhook.h"

namespace OstrelTool {

namespace {

VerificationWriter &installedWriter()
{
    // Built on first use, so even static initialisers can call this.
    static VerificationWriter writer;
    return writer;
}

} // namespace

void setVerificationWriter(const VerificationWriter &writer)
{
    installedWriter() = writer;
}

const VerificationWriter &verificationWriter()
{
    return installedWriter();
}

} // namespace OstrelTool
