// Conversions between the line-end conventions: LF inside the library,
// CR LF on the wire (RFC 2822 section 2.1), lone CR from old systems.
#include <ostrel/util.h>

#include <cstring>

namespace Ostrel {

namespace {

// The first CR at or after from that a LF follows, or end.
const char *findCRLF(const char *from, const char *end)
{
    while (from < end) {
        const void *cr = std::memchr(from, '\r', static_cast<size_t>(end - from));
        if (!cr) {
            return end;
        }
        const char *at = static_cast<const char *>(cr);
        if (at + 1 < end && at[1] == '\n') {
            return at;
        }
        from = at + 1;
    }
    return end;
}

// Writes [from, end) to out without the CR of each CR LF pair, the first
// of which is at crlf; returns the end of what was written. Copies the runs
// between those CRs, one move a line; out may be from itself.
char *dropCRsOfCRLF(const char *from, const char *const end, const char *crlf, char *out)
{
    while (crlf != end) {
        const size_t run = static_cast<size_t>(crlf - from);
        std::memmove(out, from, run);
        out += run;
        from = crlf + 1; // drop the CR, keep the LF
        crlf = findCRLF(from + 1, end);
    }
    const size_t rest = static_cast<size_t>(end - from);
    std::memmove(out, from, rest);
    return out + rest;
}

} // namespace

QByteArray CRLFtoLF(const QByteArray &s)
{
    const char *from = s.constData();
    const char *const end = from + s.size();
    const char *crlf = findCRLF(from, end);
    if (crlf == end) {
        return s;
    }
    QByteArray result(s.size(), Qt::Uninitialized);
    const char *const written = dropCRsOfCRLF(from, end, crlf, result.data());
    result.truncate(static_cast<int>(written - result.constData()));
    return result;
}

void convertCRLFtoLF(QByteArray &s)
{
    const char *const begin = s.constData();
    const char *const crlf = findCRLF(begin, begin + s.size());
    if (crlf == begin + s.size()) {
        return;
    }
    const qptrdiff first = crlf - begin;
    char *const data = s.data(); // copies the bytes only when they are shared
    const char *const written = dropCRsOfCRLF(data + first, data + s.size(), data + first, data + first);
    s.truncate(static_cast<int>(written - data));
}

QByteArray CRLFtoLF(const char *s)
{
    return CRLFtoLF(QByteArray(s));
}

QByteArray LFtoCRLF(const QByteArray &s)
{
    const int firstLF = s.indexOf('\n');
    if (firstLF < 0 || (firstLF > 0 && s.at(firstLF - 1) == '\r')) {
        return s; // no line ends, or already CR LF
    }
    QByteArray result;
    result.reserve(s.size() + s.count('\n'));
    for (const char c : s) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

QByteArray CRtoLF(const QByteArray &s)
{
    const int firstCR = s.indexOf('\r');
    if (firstCR < 0 || (firstCR + 1 < s.size() && s.at(firstCR + 1) == '\n')) {
        return s; // no CR, or CR LF data
    }
    QByteArray result(s);
    result.replace('\r', '\n');
    return result;
}

QByteArray CRtoLF(const char *s)
{
    return CRtoLF(QByteArray(s));
}

} // namespace Ostrel
