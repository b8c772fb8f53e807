// Conversions between the line-end conventions: LF inside the library,
// CR LF on the wire (RFC 2822 section 2.1), lone CR from old systems.
#include <ostrel/util.h>

namespace Ostrel {

QByteArray CRLFtoLF(const QByteArray &s)
{
    if (!s.contains("\r\n")) {
        return s;
    }
    QByteArray result;
    result.reserve(s.size());
    const char *p = s.constData();
    const int size = s.size();
    for (int i = 0; i < size; ++i) {
        if (p[i] == '\r' && i + 1 < size && p[i + 1] == '\n') {
            continue;
        }
        result += p[i];
    }
    return result;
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
