// The defects of header lines as the head is cut into them.
#include "foundation/headerdefects_p.h"

#include "foundation/bytefinds_p.h"
#include "foundation/defectsink_p.h"

#include <ostrel/headers.h>

#include <cstring>

namespace Ostrel {

namespace {

// ftext = %d33-57 / %d59-126   (RFC 5322 section 3.6.8)
inline bool isFieldNameChar(unsigned char c)
{
    return unsigned(c - 33) <= 126 - 33 && c != ':';
}

inline bool isWsp(char c)
{
    return c == ' ' || c == '\t';
}

// Whether one of the eight bytes of @p word is no ftext: below "!", above
// "~" or the colon. A borrow or carry between the bytes flags only words
// that hold such a byte anyway.
inline bool holdsNonFieldNameByte(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const quint64 below = (word - ones * 0x21) & ~word;
    const quint64 above = (word + ones) | word;
    const quint64 colons = word ^ (ones * ':');
    const quint64 colon = (colons - ones) & ~colons;
    return ((below | above | colon) & highs) != 0;
}

// The first byte of the name that is no ftext, or null. Eight bytes at a
// time while they are sound, as nearly all names are.
const char *firstInvalidNameByte(const char *name, const char *end)
{
    const char *p = name;
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (holdsNonFieldNameByte(word)) {
            break;
        }
    }
    for (; p != end; ++p) {
        if (!isFieldNameChar(static_cast<unsigned char>(*p))) {
            return p;
        }
    }
    return nullptr;
}

void recordNameDefects(DefectSink &sink, const char *name, const char *nameEnd)
{
    // obs-optional: white space before the colon (RFC 5322 section 4.5.3)
    const char *end = nameEnd;
    while (end != name && isWsp(end[-1])) {
        --end;
    }
    if (end == name) {
        recordHeaderDefect(Defect::InvalidHeaderName, nullptr, [] {
            return QStringLiteral("a header line starts with a colon: it has no name");
        });
        return;
    }
    const char *const invalid = firstInvalidNameByte(name, end);
    if (!invalid) {
        sink.countValidField();
        return;
    }
    recordHeaderDefect(Defect::InvalidHeaderName, invalid, [&] {
        return QStringLiteral("the header name %1 holds the byte %2, which no field name may hold")
            .arg(quotedExcerpt(name, end), hexByte(static_cast<unsigned char>(*invalid)));
    });
}

} // namespace

bool isValidFieldName(const char *name, int length)
{
    return length > 0 && !firstInvalidNameByte(name, name + length);
}

void noteHeaderLine(const QByteArray &head, int pos, int colon, const Headers::Base *header)
{
    DefectSink *sink = DefectSink::active();
    if (!sink) {
        return;
    }
    const char *const name = head.constData() + pos;
    const char *const nameEnd = head.constData() + colon;
    const char *const type = header ? header->type() : nullptr;
    // The name of the defects: without white space before the colon.
    const char *trimmedEnd = nameEnd;
    while (trimmedEnd != name && isWsp(trimmedEnd[-1])) {
        --trimmedEnd;
    }
    sink->beginHeader(name, int(trimmedEnd - name), pos, type);
    // The common case costs no pass over the name: the factory took it
    // whole for a header class, or Generic::setType accepted it whole, as
    // it accepts only field names. A name cut at a NUL byte is shorter.
    const auto length = size_t(trimmedEnd - name);
    if (type && length != 0 && std::strlen(type) == length) {
        sink->countValidField();
        return;
    }
    recordNameDefects(*sink, name, nameEnd);
}

void noteLineWithoutColon(const QByteArray &head, int pos)
{
    DefectSink *sink = DefectSink::active();
    if (!sink || pos >= head.size()) {
        return;
    }
    const char *const begin = head.constData() + pos;
    const char *const end = head.constData() + head.size();
    const void *lineFeed = std::memchr(begin, '\n', size_t(end - begin));
    const char *const lineEnd = lineFeed ? static_cast<const char *>(lineFeed) : end;
    const char *p = begin;
    while (p != lineEnd && (isWsp(*p) || *p == '\r')) {
        ++p;
    }
    if (p == lineEnd || !sink->countLineWithoutColon()) {
        return;
    }
    sink->addLineWithoutColon(Defect(Defect::HeaderLineWithoutColon, Defect::Head, pos, QByteArray(),
                                     QStringLiteral("the line %1 has no colon: it is no header field and was "
                                                    "dropped").arg(quotedExcerpt(begin, lineEnd))));
}

void checkHeadBytes(const QByteArray &head, QVector<Defect> &defects)
{
    const char *const begin = head.constData();
    const char *const end = begin + head.size();
    const ByteFind nul = findByte(begin, end, '\0');
    if (nul.isFound()) {
        Defect defect(Defect::NulByte, Defect::Head, nul.first, QByteArray(),
                      QStringLiteral("the head holds a NUL byte"));
        defect.setCount(nul.count);
        defects.append(defect);
    }
    const ByteFind carriageReturns = findBareCarriageReturns(begin, end);
    if (carriageReturns.isFound()) {
        Defect defect(Defect::BareCarriageReturn, Defect::Head, carriageReturns.first, QByteArray(),
                      QStringLiteral("the head holds a carriage return (0x0D) that is not part of a line end"));
        defect.setCount(carriageReturns.count);
        defects.append(defect);
    }
    const ByteFind longLines = findLongLines(begin, end, maximumWireLineLength);
    if (longLines.isFound()) {
        Defect defect(Defect::LineTooLong, Defect::Head, longLines.first, QByteArray(),
                      QStringLiteral("a line of the head is longer than 998 octets"));
        defect.setCount(longLines.count);
        defects.append(defect);
    }
}

} // namespace Ostrel
