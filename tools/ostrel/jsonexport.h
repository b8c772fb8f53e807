#ifndef OSTREL_TOOL_JSONEXPORT_H
#define OSTREL_TOOL_JSONEXPORT_H

#include <QJsonObject>
#include <QStringList>

namespace Ostrel {
class Message;
}

namespace OstrelTool {

// The version of the JSON format written by "ostrel json" (docs/json.md).
int jsonFormatVersion();

/**
 * The whole message as one JSON object: a summary, every part with its
 * headers (raw, decoded and typed), sizes, classification and SHA-256, and
 * the diagnostics the library wrote while reading it.
 */
QJsonObject messageToJson(Ostrel::Message *message, const QStringList &diagnostics);

} // namespace OstrelTool

#endif
