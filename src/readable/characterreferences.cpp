// Numeric character references to C1 code points, read as windows-1252
// (the HTML standard, "numeric character reference end state": the
// replacement table for 0x80 to 0x9F).
#include "readable/characterreferences_p.h"

#include <cstring>

namespace Ostrel {

namespace {

// Bytes 0x80 to 0x9F in windows-1252; 0 where it defines none.
constexpr char16_t windows1252C1[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int digitValue(char c, int base)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (base == 16 && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (base == 16 && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads "&#" digits [";"] or "&#x" hex digits [";"] at @p p; the code
// point, with @p end after the reference, or -1 when none stands there.
long readNumericReference(const char *p, const char *const limit, const char *&end)
{
    const char *q = p + 2;
    int base = 10;
    if (q != limit && (*q == 'x' || *q == 'X')) {
        base = 16;
        ++q;
    }
    long value = 0;
    const char *const digits = q;
    for (int digit; q != limit && (digit = digitValue(*q, base)) >= 0; ++q) {
        value = value * base + digit;
        if (value > 0x10FFFF) {
            return -1;
        }
    }
    if (q == digits) {
        return -1;
    }
    if (q != limit && *q == ';') {
        ++q;
    }
    end = q;
    return value;
}

} // namespace

QByteArray withWindows1252References(const QByteArray &html)
{
    const char *const begin = html.constData();
    const char *const limit = begin + html.size();
    const char *p = static_cast<const char *>(std::memchr(begin, '&', size_t(html.size())));
    if (!p) {
        return html;
    }
    QByteArray result;
    const char *copied = begin;
    for (; p; p = static_cast<const char *>(std::memchr(p + 1, '&', size_t(limit - p - 1)))) {
        if (limit - p < 3 || p[1] != '#') {
            continue;
        }
        const char *end = nullptr;
        const long value = readNumericReference(p, limit, end);
        if (value < 0x80 || value > 0x9F || windows1252C1[value - 0x80] == 0) {
            continue;
        }
        result.append(copied, int(p - copied));
        result += "&#" + QByteArray::number(int(windows1252C1[value - 0x80])) + ';';
        copied = end;
        p = end - 1;
        if (p + 1 == limit) {
            break;
        }
    }
    if (copied == begin) {
        return html;
    }
    result.append(copied, int(limit - copied));
    return result;
}

} // namespace Ostrel
