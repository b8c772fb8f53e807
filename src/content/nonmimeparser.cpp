// The common part of the in-body file finders: results and media types
// guessed from file names.
#include "content/nonmimeparser_p.h"

#include <cstring>

namespace Ostrel {
namespace Parser {

int indexOfBytes(const char *bytes, int size, int from, const char *needle, int length)
{
    const int last = size - length; // the last index at which the needle fits
    int at = from;
    while (at <= last) {
        const void *first = std::memchr(bytes + at, needle[0], static_cast<size_t>(last - at + 1));
        if (!first) {
            return -1;
        }
        at = static_cast<int>(static_cast<const char *>(first) - bytes);
        if (std::memcmp(bytes + at + 1, needle + 1, static_cast<size_t>(length - 1)) == 0) {
            return at;
        }
        ++at;
    }
    return -1;
}

QByteArray typeFromFileName(const QByteArray &name)
{
    const int dot = name.lastIndexOf('.');
    if (dot < 0) {
        return QByteArrayLiteral("application/octet-stream");
    }
    const QByteArray extension = name.mid(dot + 1).toUpper();
    if (extension == "JPG" || extension == "JPEG") {
        return QByteArrayLiteral("image/jpeg");
    }
    if (extension == "GIF") {
        return QByteArrayLiteral("image/gif");
    }
    if (extension == "PNG") {
        return QByteArrayLiteral("image/png");
    }
    if (extension == "TIFF" || extension == "TIF") {
        return QByteArrayLiteral("image/tiff");
    }
    if (extension == "XPM") {
        return QByteArrayLiteral("image/x-xpixmap");
    }
    if (extension == "XBM") {
        return QByteArrayLiteral("image/x-xbitmap");
    }
    if (extension == "BMP") {
        return QByteArrayLiteral("image/bmp");
    }
    if (extension == "TXT" || extension == "ASC" || extension == "H" || extension == "C"
        || extension == "CC" || extension == "CPP") {
        return QByteArrayLiteral("text/plain");
    }
    if (extension == "HTML" || extension == "HTM") {
        return QByteArrayLiteral("text/html");
    }
    return QByteArrayLiteral("application/octet-stream");
}

NonMimeParser::NonMimeParser(const QByteArray &source)
    : source(source)
{
}

NonMimeParser::~NonMimeParser() = default;

} // namespace Parser
} // namespace Ostrel
