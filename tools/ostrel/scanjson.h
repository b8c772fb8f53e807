#ifndef OSTREL_TOOL_SCANJSON_H
#define OSTREL_TOOL_SCANJSON_H

#include "scanformatter.h"

namespace OstrelTool {

/**
 * Makes the lines of 'ostrel scan --json': one JSON object per message on
 * one line (NDJSON), described in docs/json.md. A formatter of its own for
 * every thread.
 */
class ScanJsonWriter : public ScanFormatter
{
protected:
    QString messageLine(const ScanItem &item, Ostrel::Message &message) override;
    QString failedLine(const ScanItem &item, const QString &reason) override;
};

} // namespace OstrelTool

#endif
