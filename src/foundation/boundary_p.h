// The characters of a multipart boundary (RFC 2046 section 5.1.1).
#ifndef OSTREL_BOUNDARY_P_H
#define OSTREL_BOUNDARY_P_H

#include <QByteArray>

#include <cstring>

namespace Ostrel {

// bcharsnospace := DIGIT / ALPHA / "'" / "(" / ")" / "+" / "_" / "," / "-" / "." / "/" / ":" / "=" / "?"
inline bool isBoundaryChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
        || (c != '\0' && std::strchr("'()+_,-./:=?", c));
}

// boundary := 0*69<bchars> bcharsnospace; bchars := bcharsnospace / " "
inline bool isValidBoundary(const QByteArray &boundary)
{
    if (boundary.isEmpty() || boundary.size() > 70 || !isBoundaryChar(boundary.back())) {
        return false;
    }
    for (const char c : boundary) {
        if (c != ' ' && !isBoundaryChar(c)) {
            return false;
        }
    }
    return true;
}

} // namespace Ostrel

#endif
