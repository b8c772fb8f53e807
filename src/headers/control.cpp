// Control (RFC 5536 section 3.2.3, RFC 5537 section 5): a news control
// command and its arguments.
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "headers/namedheader_p.h"
#include "headers/newsheaders_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace {

// SP and the bytes TAB, LF, VT, FF and CR end the command word.
inline bool endsWord(char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

} // namespace

Control::Control()
    : Generics::Structured(new ControlPrivate)
{
}

Control::~Control()
{
    // Nulling the pointer keeps destructors that run later in the chain from seeing freed memory.
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(Control, "Control")

QByteArray Control::as7BitString(bool withHeaderType) const
{
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const Control);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    result += d->controlType;
    // The separator depends on the parameter, so a bare command word is written without a trailing
    // space.
    if (!d->parameter.isEmpty()) {
        result += ' ';
        result += d->parameter;
    }
    return result;
}

void Control::clear()
{
    Q_D(Control);
    d->touch();
    d->controlType.clear();
    d->parameter.clear();
}

// Only the command word counts: without one, as7BitString() writes nothing, even if a parameter is
// set.
bool Control::isEmpty() const
{
    Q_D(const Control);
    return d->controlType.isEmpty();
}

bool Control::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Control);
    // Clearing first means a value of nothing but white space and comments leaves the header
    // empty, not holding its old command.
    clear();
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    const char *const wordStart = scursor;
    // Only white space ends the word, so a comment directly after it, as in "cancel(x)", stays
    // part of it.
    while (scursor != send && !endsWord(*scursor)) {
        ++scursor;
    }
    d->controlType = QByteArray(wordStart, static_cast<int>(scursor - wordStart));
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // The rest is kept verbatim, trailing white space included: "cancel <a@b>" gives "cancel" and
    // "<a@b>".
    d->parameter = QByteArray(scursor, static_cast<int>(send - scursor));
    scursor = send;
    return true;
}

QByteArray Control::controlType() const
{
    Q_D(const Control);
    return d->controlType;
}

QByteArray Control::parameter() const
{
    Q_D(const Control);
    return d->parameter;
}

bool Control::isCancel() const
{
    Q_D(const Control);
    // Lower-casing works on a copy, so "Cancel" matches yet is written back as it came.
    return d->controlType.toLower() == "cancel";
}

// The identifier is stored unchecked, so callers pass it with its angle brackets.
void Control::setCancel(const QByteArray &msgid)
{
    Q_D(Control);
    d->touch();
    d->controlType = "cancel";
    d->parameter = msgid;
}

} // namespace Headers
} // namespace Ostrel
