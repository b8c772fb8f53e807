#ifndef OSTREL_TOOL_JSONEXPORT_H
#define OSTREL_TOOL_JSONEXPORT_H

#include <ostrel/defect.h>

#include <QStringList>
#include <QVector>

#include <functional>

namespace Ostrel {
class Message;
}

namespace OstrelTool {

class JsonWriter;

// The version of the JSON format written by "ostrel json" (docs/json.md).
int jsonFormatVersion();

/**
 * Writes the whole message as one JSON document (docs/json.md) and finishes
 * the writer: a summary, every part with its headers (raw, decoded and
 * typed), sizes, classification and SHA-256, and the diagnostics the
 * library wrote while reading it. The whole message has the defects
 * that the mailbox it came from found as well (see messageDefects()). The parts are written one at a time, so
 * that memory stays in proportion to the largest part, not to the document.
 * extraMembers, when set, writes members of its own after "parts" (names
 * that sort between "parts" and "version").
 */
void writeMessageJson(Ostrel::Message *message, const QStringList &diagnostics, JsonWriter &writer,
                      const QVector<Ostrel::Defect> &fromMailbox = {},
                      const std::function<void(JsonWriter &writer)> &extraMembers = nullptr);

} // namespace OstrelTool

#endif
