// The yEnc finder (yEnc 1.3): "=ybegin" header, optional "=ypart" line,
// escaped data and an "=yend" trailer, inside a plain-text body.
#include "content/nonmimeparser_p.h"

#include <limits>

namespace Ostrel {
namespace Parser {

namespace {

// yEnc adds 42 to every byte, and 64 more to a byte it escapes with "=".
constexpr unsigned char plainOffset = 42;
constexpr unsigned char escapedOffset = 106;

bool startsWithAt(const QByteArray &bytes, int at, const char *prefix)
{
    const int length = int(qstrlen(prefix));
    return at + length <= bytes.size() && qstrncmp(bytes.constData() + at, prefix, uint(length)) == 0;
}

// The value of "name=": up to the first carriage return after it or,
// without one, the first line feed. False when neither follows.
bool readYencName(const QByteArray &header, QByteArray &name)
{
    const int key = header.indexOf("name=");
    if (key < 0) {
        return false;
    }
    const int start = key + 5;
    int end = header.indexOf('\r', start);
    if (end < 0) {
        end = header.indexOf('\n', start);
    }
    if (end < 0) {
        return false;
    }
    name = header.mid(start, end - start);
    return true;
}

bool isYencValueEnd(char c)
{
    return c == ' ' || c == '\r' || c == '\t' || c == '\n';
}

// Numbers beyond the range of a piece number read as unreadable ones.
int intOrZero(qint64 value)
{
    return value <= std::numeric_limits<int>::max() ? int(value) : 0;
}

} // namespace

bool readYencNumber(const QByteArray &line, const QByteArray &key, qint64 &value)
{
    const int at = line.indexOf(key + '=');
    if (at < 0) {
        return false;
    }
    int end = at;
    while (end < line.size() && !isYencValueEnd(line.at(end))) {
        ++end;
    }
    const int start = line.lastIndexOf('=', end - 1) + 1;
    if (start >= end || line.at(start) < '0' || line.at(start) > '9') {
        return false;
    }
    bool ok = false;
    value = line.mid(start, end - start).toLongLong(&ok);
    if (!ok) {
        value = 0;
    }
    return true;
}

YENCEncoded::YENCEncoded(const QByteArray &source)
    : NonMimeParser(source)
{
}

bool YENCEncoded::parse()
{
    int pos = 0;

    for (;;) {
        const int begin = indexOfBytes(source.constData(), source.size(), pos, "=ybegin ", 8);
        if (begin < 0 || (begin > 0 && source.at(begin - 1) != '\n')) {
            break;
        }
        const int beginLineEnd = source.indexOf('\n', begin);
        if (beginLineEnd < 0) {
            break;
        }
        int dataStart = beginLineEnd + 1;
        const bool isPiece = startsWithAt(source, dataStart, "=ypart");
        if (isPiece) {
            const int partLineEnd = source.indexOf('\n', dataStart);
            if (partLineEnd < 0) {
                break;
            }
            dataStart = partLineEnd + 1;
        }
        const QByteArray header = source.mid(begin, dataStart - begin);

        QByteArray name;
        qint64 lineLength = 0;
        qint64 size = 0;
        if (!readYencName(header, name) || !readYencNumber(header, QByteArrayLiteral("line"), lineLength)
            || !readYencNumber(header, QByteArrayLiteral("size"), size)) {
            break;
        }

        if (isPiece) {
            qint64 number = 0;
            qint64 first = 0;
            qint64 last = 0;
            if (!readYencNumber(header, QByteArrayLiteral("part"), number)
                || !readYencNumber(header, QByteArrayLiteral("begin"), first)
                || !readYencNumber(header, QByteArrayLiteral("end"), last)) {
                break;
            }
            partNumber = intOrZero(number);
            qint64 total = 0;
            partCount = readYencNumber(header, QByteArrayLiteral("total"), total) ? intOrZero(total)
                                                                                  : intOrZero(qint64(partNumber) + 1);
            // A piece longer than the rest of the source cannot be complete.
            if (last - first >= qint64(source.size())) {
                break;
            }
            const qint64 pieceSize = last - first + 1;
            if (size == pieceSize) {
                partCount = 1;
            } else {
                size = pieceSize;
            }
        }

        // Every decoded byte takes at least one byte of the source after the
        // header: a larger declared size can never be completed, so it is
        // refused before anything is allocated for it.
        if (size < 0 || size > source.size() - dataStart) {
            break;
        }

        QByteArray decoded(int(size), Qt::Uninitialized);
        char *const out = decoded.data();
        int written = 0;
        qint64 writtenOnLine = 0;
        bool atLineStart = true;
        int trailer = -1;
        const char *const in = source.constData();
        const int inSize = source.size();
        int i = dataStart;
        while (i < inSize) {
            const char c = in[i];
            if (c == '\n') {
                atLineStart = true;
                writtenOnLine = 0;
                ++i;
                continue;
            }
            if (c == '\r') {
                if (writtenOnLine != lineLength && written != size) {
                    break;
                }
                ++i;
                continue;
            }
            unsigned char encoded = static_cast<unsigned char>(c);
            unsigned char offset = plainOffset;
            int step = 1;
            if (c == '=') {
                if (i + 1 >= inSize) {
                    break;
                }
                if (atLineStart && in[i + 1] == 'y') {
                    trailer = i;
                    break;
                }
                encoded = static_cast<unsigned char>(in[i + 1]);
                offset = escapedOffset;
                step = 2;
            }
            if (written == size) {
                break;
            }
            out[written++] = static_cast<char>(static_cast<unsigned char>(encoded - offset));
            ++writtenOnLine;
            atLineStart = false;
            i += step;
        }

        if (trailer < 0 || written < size) {
            break;
        }
        const int trailerEnd = source.indexOf('\n', trailer);
        if (trailerEnd < 0) {
            break;
        }
        qint64 trailerSize = 0;
        if (!readYencNumber(source.mid(trailer, trailerEnd - trailer), QByteArrayLiteral("size"), trailerSize)
            || trailerSize != size) {
            break;
        }

        fileNames.append(name);
        fileTypes.append(typeFromFileName(name));
        fileData.append(decoded);
        if (begin > 0) {
            text.append(source.constData() + pos, begin - pos);
        }
        pos = trailerEnd + 1;
    }

    if (pos == 0) {
        text = source; // shares the bytes (append() would copy a source read in place)
    } else {
        text.append(source.constData() + pos, source.size() - pos);
    }
    return !fileData.isEmpty();
}

} // namespace Parser
} // namespace Ostrel
