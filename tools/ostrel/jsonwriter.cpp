/*
 * Turns a sequence of calls into JSON text and hands it to a sink in pieces. Each open container
 * has a Level that records whether it is an object, whether it has members and whether a name
 * waits for its value; commas, line breaks and indentation follow from these. Values and opening
 * brackets go through beginValue(), which settles the separator before anything is appended. Text
 * gathers in m_buffer until it is long enough, or until finish() or the destructor. The calls must
 * nest, and in an object a name comes before each value.
 */
#include "jsonwriter.h"


#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace OstrelTool {

namespace {

// A threshold, not a limit: the size is checked only after a scalar or a closing bracket, so one
// long string can take the buffer past it.
const int flushSize = 64 * 1024;

// U+FFFD REPLACEMENT CHARACTER, for code points that are no characters.
const uint replacementCharacter = 0xfffd;

// Integers up to 2^53 are exact in a double and are written without a fraction or exponent.
const double largestExactInteger = 9007199254740992.0;

void appendHexEscape(QByteArray &out, ushort unit)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    out += hex[(unit >> 12) & 0xf];
    out += hex[(unit >> 8) & 0xf];
    out += hex[(unit >> 4) & 0xf];
    out += hex[unit & 0xf];
}

// RFC 8259 section 7: quotation mark, reverse solidus and the controls must be escaped;
// DEL and the C1 controls are escaped as well, for terminals.
bool needsEscape(ushort unit)
{
    return unit < 0x20 || unit == '"' || unit == '\\' || (unit >= 0x7f && unit <= 0x9f);
}

void appendEscaped(QByteArray &out, ushort unit)
{
    switch (unit) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        appendHexEscape(out, unit);
        break;
    }
}

// Picks the length by the size of the code point: U+20AC is below 0x10000 and gives the three
// bytes e2 82 ac. Surrogates must be replaced by the caller, since they would be encoded here like
// any other code.
void appendUtf8(QByteArray &out, uint code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

} // namespace

JsonWriter::JsonWriter(Sink sink, Layout layout)
    : m_sink(std::move(sink))
    , m_layout(layout)
{
    m_buffer.reserve(4096); // grows to flushSize for long documents; resize(0) keeps it
}

JsonWriter::~JsonWriter()
{
    // Empty after finish(), so the sink gets nothing twice. Without finish() the rest goes out
    // here, with no line feed added.
    if (!m_buffer.isEmpty()) {
        m_sink(m_buffer);
    }
}

void JsonWriter::beginObject()
{
    beginContainer(true, '{');
}

void JsonWriter::endObject()
{
    endContainer('}');
}

void JsonWriter::beginArray()
{
    beginContainer(false, '[');
}

void JsonWriter::endArray()
{
    endContainer(']');
}

void JsonWriter::writeName(const QString &name)
{
    // The reference is good only while m_levels does not change; a name needs an open object, as
    // last() needs an element.
    Level &level = m_levels.last();
    Q_ASSERT(level.isObject && !level.afterName);
    if (level.hasMembers) {
        m_buffer += ',';
    }
    if (m_layout == Layout::Indented) {
        m_buffer += '\n';
        writeIndent(m_levels.size());
    }
    writeString(name);
    m_buffer += m_layout == Layout::Indented ? ": " : ":";
    level.hasMembers = true;
    // Tells beginValue() that comma and indentation are already written, so that the value follows
    // on the same line.
    level.afterName = true;
}

void JsonWriter::writeValue(const QJsonValue &value)
{
    // Containers are dealt with before beginValue() is called below, because beginContainer()
    // calls it itself. A second call would write an extra comma in an array, or fail the afterName
    // assertion in an object.
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        beginObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            writeName(it.key());
            writeValue(it.value());
        }
        endObject();
        return;
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        beginArray();
        for (const QJsonValue &element : array) {
            writeValue(element);
        }
        endArray();
        return;
    }
    default:
        break;
    }
    beginValue();
    switch (value.type()) {
    case QJsonValue::Bool:
        m_buffer += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        writeNumber(value.toDouble());
        break;
    case QJsonValue::String:
        writeString(value.toString());
        break;
    // Null and undefined values both end here, so a name already written still gets a value.
    default:
        m_buffer += "null";
        break;
    }
    flushWhenFull();
}

void JsonWriter::finish()
{
    Q_ASSERT(m_levels.isEmpty());
    // The flag keeps a second call from adding another line feed.
    if (!m_finished) {
        m_buffer += '\n';
        m_finished = true;
    }
    m_sink(m_buffer);
    m_buffer.resize(0);
}

// A value in an array starts on a line of its own; one after a name goes on after it.
void JsonWriter::beginValue()
{
    // The outermost value has no container, so nothing separates it from what came before.
    if (m_levels.isEmpty()) {
        return;
    }
    Level &level = m_levels.last();
    if (level.isObject) {
        Q_ASSERT(level.afterName);
        level.afterName = false;
        return;
    }
    if (level.hasMembers) {
        m_buffer += ',';
    }
    if (m_layout == Layout::Indented) {
        m_buffer += '\n';
        writeIndent(m_levels.size());
    }
    level.hasMembers = true;
}

void JsonWriter::beginContainer(bool isObject, char bracket)
{
    // Has to come before the new level is appended: the comma and the indentation belong to the
    // parent.
    beginValue();
    m_buffer += bracket;
    Level level;
    level.isObject = isObject;
    m_levels.append(level);
}

// As QJsonDocument writes them, even an empty container closes on a line of its own.
void JsonWriter::endContainer(char bracket)
{
    Q_ASSERT(!m_levels.isEmpty() && !m_levels.last().afterName);
    // Removed first, so that the bracket is indented as deep as the line that opened the
    // container: at depth 2 it gets four spaces, not eight.
    m_levels.removeLast();
    if (m_layout == Layout::Indented) {
        m_buffer += '\n';
        writeIndent(m_levels.size());
    }
    m_buffer += bracket;
    flushWhenFull();
}

void JsonWriter::writeIndent(int depth)
{
    m_buffer.append(4 * depth, ' ');
}

void JsonWriter::writeString(const QString &text)
{
    m_buffer += '"';
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort unit = text.at(i).unicode();
        if (unit < 0x80 && !needsEscape(unit)) {
            m_buffer += char(unit);
        } else if (needsEscape(unit)) {
            appendEscaped(m_buffer, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            // The two halves make one code point: D83D DE00 becomes U+1F600, written as f0 9f 98
            // 80.
            const uint code = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            appendUtf8(m_buffer, QChar::isNonCharacter(code) ? replacementCharacter : code);
            // Steps over the low half, which would otherwise be taken for an unpaired surrogate on
            // the next turn.
            ++i;
        } else if (QChar::isSurrogate(unit) || QChar::isNonCharacter(unit)) {
            appendUtf8(m_buffer, replacementCharacter); // no character: unpaired, it has no UTF-8 form either
        } else {
            appendUtf8(m_buffer, unit);
        }
    }
    m_buffer += '"';
}

// RFC 8259 section 6 has no infinity or NaN: those are written as null, as Qt does.
void JsonWriter::writeNumber(double number)
{
    if (!std::isfinite(number)) {
        m_buffer += "null";
    } else if (std::fabs(number) <= largestExactInteger && std::floor(number) == number) {
        // The range check above also keeps the conversion to qint64 defined. 1000.0 is written as
        // 1000, and negative zero as 0.
        m_buffer += QByteArray::number(qint64(number));
    } else {
        // The fewest digits that read back as the same double: 0.1 stays 0.1.
        m_buffer += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
}

void JsonWriter::flushWhenFull()
{
    if (m_buffer.size() >= flushSize) {
        m_sink(m_buffer);
        m_buffer.resize(0); // keeps the capacity reserved
    }
}

} // namespace OstrelTool
