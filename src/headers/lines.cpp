// Lines (RFC 1036 section 2.2.12): the number of body lines.
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "headers/namedheader_p.h"
#include "headers/newsheaders_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {

// Keeps a line count as one int in which -1 stands for no value, so 0 is a count like any other
// and is written out. parse() and setNumberOfLines() store it; both writers ask isEmpty() first
// and return an empty result for -1, even when the header name was asked for.
Lines::Lines()
    : Generics::Structured(new LinesPrivate)
{
}

Lines::~Lines()
{
    delete d_ptr;
    // The base destructors run after this one and must not find a pointer to freed data.
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(Lines, "Lines")

QByteArray Lines::as7BitString(bool withHeaderType) const
{
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const Lines);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    result += QByteArray::number(d->lines);
    return result;
}

QString Lines::asUnicodeString() const
{
    if (isEmpty()) {
        return QString();
    }
    Q_D(const Lines);
    return QString::number(d->lines);
}

void Lines::clear()
{
    Q_D(Lines);
    d->touch();
    d->lines = -1;
}

bool Lines::isEmpty() const
{
    Q_D(const Lines);
    return d->lines == -1;
}

// What follows the digits is ignored.
bool Lines::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Lines);
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // A result of 0 means no digits were read. clear() then puts back -1, so an earlier count does
    // not outlive a failed parse.
    if (HeaderParsing::parseDigits(scursor, send, d->lines) == 0) {
        clear();
        return false;
    }
    return true;
}

int Lines::numberOfLines() const
{
    Q_D(const Lines);
    return d->lines;
}

void Lines::setNumberOfLines(int lines)
{
    Q_D(Lines);
    d->touch();
    d->lines = lines;
}

} // namespace Headers
} // namespace Ostrel
