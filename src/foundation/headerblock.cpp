// A raw head (RFC 5322 section 2.2: header lines ended by "\n") cut into
// header objects, and the split of an entity into head and body.
#include "foundation/headerblock_p.h"

#include "foundation/headerdefects_p.h"
#include "headers/base_p.h"
#include "headers/factory_p.h"

#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <cstring>
#include <memory>

namespace Ostrel {
namespace {

inline bool isWsp(char c)
{
    return c == ' ' || c == '\t';
}

inline char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

inline bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// QByteArray::indexOf(char, from), through memchr instead of a byte loop.
int indexOfByte(ByteRange bytes, char c, int from)
{
    if (from < 0) {
        from = qMax(from + bytes.size(), 0);
    }
    if (from >= bytes.size()) {
        return -1;
    }
    const void *at = std::memchr(bytes.constData() + from, c, static_cast<size_t>(bytes.size() - from));
    return at ? static_cast<int>(static_cast<const char *>(at) - bytes.constData()) : -1;
}

// Header names compare without regard to ASCII case (RFC 2822 section 1.2.2).
bool equalsIgnoringCase(const char *a, const char *b, int length)
{
    for (int i = 0; i < length; ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

int indexOfIgnoringCase(const QByteArray &haystack, const QByteArray &needle, int from)
{
    const int last = haystack.size() - needle.size();
    const char first = asciiLower(needle.at(0));
    if (!isAsciiLetter(first)) {
        // One spelling of the first byte: memchr finds the candidates.
        for (int i = indexOfByte(haystack, first, from); i >= 0 && i <= last; i = indexOfByte(haystack, first, i + 1)) {
            if (equalsIgnoringCase(haystack.constData() + i + 1, needle.constData() + 1, needle.size() - 1)) {
                return i;
            }
        }
        return -1;
    }
    for (int i = from; i <= last; ++i) {
        if (asciiLower(haystack.at(i)) == first
            && equalsIgnoringCase(haystack.constData() + i, needle.constData(), needle.size())) {
            return i;
        }
    }
    return -1;
}

// A fold: a line feed followed by WSP, or by a quoted-printable "=20"/"=09"
bool continuesAfter(ByteRange head, int lineFeed)
{
    const int n = head.size();
    const char next = head.at(lineFeed + 1);
    if (isWsp(next)) {
        return true;
    }
    return next == '=' && lineFeed + 3 < n
        && ((head.at(lineFeed + 2) == '2' && head.at(lineFeed + 3) == '0')
            || (head.at(lineFeed + 2) == '0' && head.at(lineFeed + 3) == '9'));
}

} // namespace

int findValueEnd(ByteRange head, int &valueStart, bool *folded)
{
    if (folded) {
        *folded = false;
    }
    if (valueStart < 0) {
        return -1;
    }
    const int n = head.size();
    if (valueStart >= n) {
        return n;
    }
    // "Name:\n value": the value starts on the continuation line
    if (head.at(valueStart) == '\n' && valueStart + 1 < n - 1 && isWsp(head.at(valueStart + 1))) {
        valueStart += 2;
    }
    if (head.at(valueStart) == '\n') {
        return valueStart;
    }
    int lineFeed = indexOfByte(head, '\n', valueStart);
    for (;;) {
        if (lineFeed < 0) {
            return n;
        }
        if (lineFeed == n - 1 || !continuesAfter(head, lineFeed)) {
            return lineFeed;
        }
        if (folded) {
            *folded = true;
        }
        lineFeed = indexOfByte(head, '\n', lineFeed + 1);
    }
}

namespace {

// An object of the class that the factory knows for the name, else a
// Generic header that keeps the name as it stands.
std::unique_ptr<Headers::Base> makeHeader(const char *name, int length)
{
    std::unique_ptr<Headers::Base> header;
    if (length > 0) {
        header.reset(Headers::createHeader(name, length));
    }
    if (!header) {
        header.reset(new Headers::Generic(name, length));
    }
    return header;
}

} // namespace

namespace {

// The end of the line at `pos` with its continuation lines: the line feed
// that no fold follows, or the end of the head.
int endOfLineAndFolds(ByteRange head, int pos)
{
    const int n = head.size();
    for (int lineFeed = indexOfByte(head, '\n', pos);; lineFeed = indexOfByte(head, '\n', lineFeed + 1)) {
        if (lineFeed < 0) {
            return n;
        }
        if (lineFeed == n - 1 || !continuesAfter(head, lineFeed)) {
            return lineFeed;
        }
    }
}

// field = field-name ":" ...; obs-optional lets white space stand before
// the colon (RFC 5322 sections 2.2 and 4.5). The colon of the field that
// starts at `pos`, or -1 when its first line has none: such a line is no
// field.
int colonOfField(ByteRange head, int pos)
{
    // Only the line is searched: a head of many lines without a colon
    // must not be searched to its end once per line.
    const int lineFeed = indexOfByte(head, '\n', pos);
    const int lineEnd = lineFeed < 0 ? head.size() : lineFeed;
    const void *colon = std::memchr(head.constData() + pos, ':', static_cast<size_t>(lineEnd - pos));
    return colon ? static_cast<int>(static_cast<const char *>(colon) - head.constData()) : -1;
}

int endOfName(ByteRange head, int pos, int colon)
{
    int end = colon;
    while (end > pos && isWsp(head.at(end - 1))) {
        --end;
    }
    return end;
}

} // namespace

Headers::Base *headerAtPosition(const QByteArray &head, int pos, int &end)
{
    if (pos < 0 || pos >= head.size()) {
        end = head.size();
        return nullptr;
    }
    const int colon = colonOfField(head, pos);
    if (colon < 0) {
        // A line without a colon (an mbox "From " line, say) is no field,
        // and its continuation lines go with it. This is the one place
        // where such lines are dropped.
        noteLineWithoutColon(head, pos);
        end = endOfLineAndFolds(head, pos);
        return nullptr;
    }
    // one space after the colon belongs to the separator (RFC 5322 section 2.2)
    int valueStart = colon + 1;
    if (valueStart < head.size() - 1 && head.at(valueStart) == ' ') {
        ++valueStart;
    }
    bool folded = false;
    end = findValueEnd(head, valueStart, &folded);

    std::unique_ptr<Headers::Base> header = makeHeader(head.constData() + pos, endOfName(head, pos, colon) - pos);
    noteHeaderLine(head, pos, colon, header.get());
    const char *value = head.constData() + valueStart;
    const auto valueLength = static_cast<unsigned int>(end - valueStart);
    if (folded) {
        header->from7BitString(unfoldHeader(value, valueLength));
    } else {
        // unfolded values are read in place, without a copy
        header->from7BitString(value, valueLength);
    }
    return header.release();
}

void splitHeaderFields(ByteRange head, QVector<HeaderField> &fields, int *linesAfter)
{
    fields.clear();
    int pos = 0;
    int unclaimed = 0;
    while (pos < head.size()) {
        const int colon = colonOfField(head, pos);
        if (colon < 0) {
            pos = endOfLineAndFolds(head, pos) + 1; // no field: it goes with the next one
            continue;
        }
        HeaderField field;
        field.start = unclaimed;
        field.nameStart = pos;
        field.nameLength = endOfName(head, pos, colon) - pos;
        field.valueStart = colon + 1;
        if (field.valueStart < head.size() - 1 && head.at(field.valueStart) == ' ') {
            ++field.valueStart;
        }
        field.end = findValueEnd(head, field.valueStart, &field.folded);
        fields.append(field);
        unclaimed = field.end + 1;
        pos = field.end + 1;
    }
    if (linesAfter) {
        *linesAfter = qMin(unclaimed, head.size());
    }
}

Headers::Base *makeHeaderOfField(const ByteSlice &head, const HeaderField &field)
{
    std::unique_ptr<Headers::Base> header = makeHeader(head.constData() + field.nameStart, field.nameLength);
    // The bytes first, so that the value read can point into them.
    Headers::BasePrivate *const hd = Headers::BasePrivate::get(header.get());
    const ByteSlice bytes = head.mid(field.start, field.end - field.start);
    hd->setRead(bytes, field.nameStart - field.start);
    const char *const value = head.constData() + field.valueStart;
    const auto valueLength = static_cast<unsigned int>(qMax(field.end - field.valueStart, 0));
    if (field.folded) {
        header->from7BitString(unfoldHeader(value, valueLength));
    } else {
        header->from7BitString(value, valueLength);
    }
    hd->setRead(bytes, field.nameStart - field.start); // reading the value is no change
    return header.release();
}

bool fieldHasName(const char *head, const HeaderField &field, const char *type, int typeLength)
{
    // The header's name is the class's for a name the factory knows, else
    // the name itself when it is a field name; both end at a NUL byte.
    const char *const name = head + field.nameStart;
    if (field.nameLength < typeLength || typeLength == 0 || asciiLower(name[0]) != asciiLower(type[0])
        || (field.nameLength > typeLength && name[typeLength] != '\0') || !equalsIgnoringCase(name, type, typeLength)) {
        return false;
    }
    // Every class's name is a field name: the factory is asked only for
    // names that are not.
    return isValidFieldName(name, typeLength) || Headers::headerTypeOfName(name, typeLength);
}

QVector<Headers::Base *> splitHeaderBlock(const ByteSlice &head)
{
    QVector<Headers::Base *> headers;
    const QByteArray bytes = head.view();
    int pos = 0;
    // Where the lines start that no field has claimed yet: lines without a
    // colon go out with the field after them.
    int unclaimed = 0;
    while (pos < bytes.size()) {
        int end = 0;
        if (Headers::Base *header = headerAtPosition(bytes, pos, end)) {
            Headers::BasePrivate::get(header)->setRead(head.mid(unclaimed, end - unclaimed), pos - unclaimed);
            headers.append(header);
            unclaimed = end + 1;
        }
        pos = end + 1;
    }
    return headers;
}

namespace {

// The colon after the name `name` that stands at `at`, with white space
// before it (RFC 5322 section 4.5); -1 when the name is not followed so.
int colonAfterName(const QByteArray &head, int at, int nameLength)
{
    int i = at + nameLength;
    while (i < head.size() && isWsp(head.at(i))) {
        ++i;
    }
    return i < head.size() && head.at(i) == ':' ? i : -1;
}

} // namespace

int locateHeaderValue(const QByteArray &head, const QByteArray &name, int &end, int &valueStart, bool *folded)
{
    int begin = -1;
    int colon = -1;
    if (head.size() >= name.size() && equalsIgnoringCase(head.constData(), name.constData(), name.size())) {
        colon = colonAfterName(head, 0, name.size());
        begin = colon >= 0 ? 0 : -1;
    }
    // the name must start a line: continuation lines start with WSP
    const QByteArray lineStart = '\n' + name;
    for (int from = 0; begin < 0;) {
        const int lineFeed = indexOfIgnoringCase(head, lineStart, from);
        if (lineFeed < 0) {
            break;
        }
        colon = colonAfterName(head, lineFeed + 1, name.size());
        if (colon >= 0) {
            begin = lineFeed + 1;
        }
        from = lineFeed + 1;
    }
    if (begin < 0) {
        if (folded) {
            *folded = false;
        }
        end = -1;
        valueStart = -1;
        return -1;
    }
    valueStart = colon + 1;
    if (valueStart < head.size() && head.at(valueStart) == ' ') {
        ++valueStart;
    }
    end = findValueEnd(head, valueStart, folded);
    return begin;
}

QByteArray extractHeader(const QByteArray &src, const QByteArray &name)
{
    if (src.isEmpty()) {
        return QByteArray();
    }
    int end = -1;
    int valueStart = -1;
    bool folded = false;
    if (locateHeaderValue(src, name, end, valueStart, &folded) < 0) {
        return QByteArray();
    }
    if (valueStart >= end) {
        return QByteArray();
    }
    if (folded) {
        return unfoldHeader(src.constData() + valueStart, static_cast<unsigned int>(end - valueStart));
    }
    return src.mid(valueStart, end - valueStart);
}

int firstEmptyLine(const char *content, int size)
{
    if (size > 0 && content[0] == '\n') {
        return 0;
    }
    // A line feed that a line feed follows.
    const char *const end = content + size;
    for (const char *p = content; p < end;) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lineFeed || lineFeed + 1 >= end) {
            return -1;
        }
        if (lineFeed[1] == '\n') {
            return static_cast<int>(lineFeed + 1 - content);
        }
        p = lineFeed + 1;
    }
    return -1;
}

EntitySplit splitAtEmptyLine(int emptyLine)
{
    if (emptyLine == 0) {
        return {0, 1};
    }
    // The head keeps the line feed of its last line. The body is every byte
    // after the empty line, further empty lines included (RFC 5322 section
    // 2.1); Content::encodedContent() writes the one empty line back.
    return {emptyLine, emptyLine + 1};
}

EntitySplit splitEntity(const char *content, int size)
{
    const int emptyLine = firstEmptyLine(content, size);
    if (emptyLine < 0) {
        return {size, size};
    }
    return splitAtEmptyLine(emptyLine);
}

namespace HeaderParsing {

void extractHeaderAndBody(const QByteArray &content, QByteArray &header, QByteArray &body)
{
    const EntitySplit split = splitEntity(content.constData(), content.size());
    header = content.left(split.headEnd);
    body = content.mid(split.bodyStart);
}

Headers::Base *extractFirstHeader(QByteArray &head)
{
    int pos = 0;
    while (pos < head.size()) {
        int end = 0;
        Headers::Base *header = headerAtPosition(head, pos, end);
        pos = end + 1;
        if (header) {
            head.remove(0, qMin(pos, head.size()));
            return header;
        }
    }
    head.clear();
    return nullptr;
}

} // namespace HeaderParsing
} // namespace Ostrel
