/*
 * Scans a parameter list once from front to back and records each name and value as offsets into
 * the caller's bytes, so the results mean something only while those bytes exist.
 * readPlainParameters() drives the scan, plainValueEnd() measures each value and sameName()
 * compares the new name with the earlier ones. The first thing that is not plain ends the scan
 * with false, and entries already appended stay in the array.
 */
#include "grammar/plainparameters_p.h"

#include "foundation/charclasses_p.h"

#include <cstring>

namespace Ostrel {
namespace HeaderParsing {

namespace {

const char *skipBlanks(const char *p, const char *end)
{
    while (p != end && isFoldingWhitespace(*p)) {
        ++p;
    }
    return p;
}

// A value as it stands: token := 1*<any CHAR except SPACE, CTLs, or
// tspecials> (a "/" too, as readers take it), or a quoted-string of
// qtext and white space only.
const char *plainValueEnd(const char *p, const char *end, int &start, int &length, const char *base)
{
    if (*p == '"') {
        const char *const text = p + 1;
        const char *q = text;
        while (q != end && *q != '"') {
            const auto c = static_cast<unsigned char>(*q);
            // A backslash would need unescaping and "=?" may open an encoded-word, so neither can
            // be taken as raw bytes.
            if (c == '\\' || c == '\n' || c == '\r' || c >= 0x80 || c == 0 || (c == '=' && q + 1 != end && q[1] == '?')) {
                return nullptr;
            }
            ++q;
        }
        if (q == end) {
            return nullptr;
        }
        // The quotes stay outside the range: in a="bc" the start is 3, the length 2, and reading
        // resumes at 6. An empty quoted string passes with length 0, but an empty token is
        // refused.
        start = int(text - base);
        length = int(q - text);
        return q + 1;
    }
    const char *q = p;
    while (q != end && (isTokenChar(static_cast<unsigned char>(*q)) || *q == '/')) {
        ++q;
    }
    if (q == p) {
        return nullptr;
    }
    start = int(p - base);
    length = int(q - p);
    return q;
}

bool sameName(const char *base, const PlainParameter &a, const PlainParameter &b)
{
    if (a.nameLength != b.nameLength) {
        return false;
    }
    for (int i = 0; i < a.nameLength; ++i) {
        const char x = base[a.nameStart + i];
        const char y = base[b.nameStart + i];
        // Setting bit 0x20 folds ASCII case: 'A' (0x41) becomes 0x61. It also equates '^' with
        // '~', which only gets a list refused.
        if ((x | 0x20) != (y | 0x20)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool readPlainParameters(const char *begin, const char *end, PlainParameters &parameters)
{
    // Each name is compared with those before it: a long list goes to the
    // full reading, which sorts its names.
    constexpr int maximumPlainParameters = 16;
    parameters.clear();
    const char *p = begin;
    for (;;) {
        while (p != end && (isFoldingWhitespace(*p) || *p == ';')) {
            ++p;
        }
        if (p == end) {
            return true;
        }
        const char *const name = p;
        // Stopping at "*" makes the "=" test below refuse extended and continued names.
        while (p != end && isTokenChar(static_cast<unsigned char>(*p)) && *p != '*') {
            ++p;
        }
        PlainParameter parameter;
        parameter.nameStart = int(name - begin);
        parameter.nameLength = int(p - name);
        p = skipBlanks(p, end);
        if (parameter.nameLength == 0 || p == end || *p != '=') {
            return false;
        }
        p = skipBlanks(p + 1, end);
        // plainValueEnd() reads its first byte unchecked, so "a=" must end here.
        if (p == end) {
            return false;
        }
        p = plainValueEnd(p, end, parameter.valueStart, parameter.valueLength, begin);
        if (!p) {
            return false;
        }
        for (const PlainParameter &earlier : parameters) {
            if (sameName(begin, earlier, parameter)) {
                return false;
            }
        }
        // Tested before the append, so a sixteenth entry fits and a seventeenth fails.
        if (parameters.size() == maximumPlainParameters) {
            return false;
        }
        parameters.append(parameter);
        p = skipBlanks(p, end);
        // The ";" is left for the loop's start to skip; "a=b c" is refused.
        if (p != end && *p != ';') {
            return false;
        }
    }
}

} // namespace HeaderParsing
} // namespace Ostrel
