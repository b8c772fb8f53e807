#ifndef OSTREL_TOOL_JSONWRITER_H
#define OSTREL_TOOL_JSONWRITER_H

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVector>

#include <functional>

namespace OstrelTool {

/**
 * Writes JSON text (RFC 8259) as it goes, so that a large document is
 * never held whole: the caller opens and closes objects and arrays and
 * writes names and values in order; complete values that Qt holds
 * (QJsonObject, QJsonArray, ...) are written in one call. The layout is
 * that of QJsonDocument::toJson (four spaces per level, or compact), but
 * every control character is escaped: C0, DEL and C1 (U+0080 to U+009F,
 * U+009B among them, which some terminals read as the start of a control
 * sequence). Every string is Unicode text, as RFC 8259 section 8.2 and
 * I-JSON (RFC 7493 section 2.1) ask: a lone surrogate or a noncharacter
 * (QChar::isNonCharacter()) is written as U+FFFD, so that strict readers
 * take the document.
 *
 * Output reaches the sink in pieces of some kilobytes, and at the end
 * (finish() or the destructor).
 */
class JsonWriter
{
public:
    enum class Layout { Indented, Compact };
    using Sink = std::function<void(const QByteArray &bytes)>;

    JsonWriter(Sink sink, Layout layout);
    ~JsonWriter();
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The name of the next member of the object that is open.
    void writeName(const QString &name);

    // A whole value: the next element of an array, or the value of the named member.
    void writeValue(const QJsonValue &value);

    // Ends the document with a line feed and hands everything left to the sink.
    void finish();

private:
    struct Level {
        bool isObject = false;
        bool hasMembers = false;
        bool afterName = false;
    };

    void beginValue();
    void beginContainer(bool isObject, char bracket);
    void endContainer(char bracket);
    void writeIndent(int depth);
    void writeString(const QString &text);
    void writeNumber(double number);
    void flushWhenFull();

    Sink m_sink;
    Layout m_layout;
    QByteArray m_buffer;
    QVector<Level> m_levels;
    bool m_finished = false;
};

} // namespace OstrelTool

#endif
