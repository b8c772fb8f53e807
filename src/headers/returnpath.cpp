// Return-Path (RFC 2822 section 3.6.7): one angle address or "<>".
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"
#include "headers/addressheaders_p.h"
#include "headers/namedheader_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {

// Holds a single return address, or the null path "<>" as a state of its own, and reads and writes
// it in wire form. parse() tries a full mailbox first and falls back to the empty brackets, then
// stores the result in the path and the null flag together. isEmpty() and as7BitString() consult
// that flag before the address, because a null path has no address yet still counts as a value.
ReturnPath::ReturnPath()
    : Generics::Address(new ReturnPathPrivate)
{
}

ReturnPath::~ReturnPath()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(ReturnPath, "Return-Path")

// path = angle-addr / ([CFWS] "<" [CFWS] ">" [CFWS]). Only the address is
// written: a display name kept by a lenient parse has no place in it.
QByteArray ReturnPath::as7BitString(bool withHeaderType) const
{
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const ReturnPath);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    if (d->isNullPath) {
        return result + "<>";
    }
    // A fresh mailbox receives only the address, so no name can reach the output; the brackets are
    // added by hand around it.
    Types::Mailbox address;
    address.setAddress(d->path.addrSpec());
    result += '<';
    result += address.as7BitString(d->charset);
    result += '>';
    return result;
}

void ReturnPath::clear()
{
    Q_D(ReturnPath);
    d->touch();
    d->path.setAddress(Types::AddrSpec());
    d->path.setName(QString());
    // With the flag left set, isEmpty() would go on reporting a value after the address is gone.
    d->isNullPath = false;
}

bool ReturnPath::isEmpty() const
{
    Q_D(const ReturnPath);
    // Without this test "<>" would look empty and as7BitString() would write nothing for it.
    if (d->isNullPath) {
        return false;
    }
    const Types::AddrSpec addr = d->path.addrSpec();
    return addr.local.isEmpty() && addr.domain.isEmpty() && d->path.name().isEmpty();
}

bool ReturnPath::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(ReturnPath);
    d->touch();
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    // Kept for the second attempt below, which must begin at the same character, and as the
    // position of a display name defect.
    const char *const start = scursor;
    Types::Mailbox maybeMailbox;
    bool isNullPath = false;
    if (!HeaderParsing::parseMailbox(scursor, send, maybeMailbox, isCRLF)) {
        // The null reverse-path "<>" (RFC 5321 section 4.4), as a bounce carries it.
        scursor = start;
        // Reading here is within bounds, since start was checked against send above.
        if (*scursor != '<') {
            return false;
        }
        ++scursor;
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send || *scursor != '>') {
            return false;
        }
        ++scursor;
        // Drops whatever the failed attempt may have left in the mailbox.
        maybeMailbox = Types::Mailbox();
        isNullPath = true;
    } else if (maybeMailbox.hasName()) {
        OSTREL_TOKENIZER_WARNING << "display-name \"" << qUtf8Printable(maybeMailbox.name())
                                 << "\" in Return-Path!";
        recordHeaderDefect(Defect::InvalidHeaderValue, start, [&] {
            return QStringLiteral("the return path has a display name (\"%1\"), which RFC 5322 section 3.6.7 "
                                  "does not allow; it was dropped").arg(maybeMailbox.name());
        });
    }
    // Assigned only once a form has matched, so a parse that returns false leaves the earlier path
    // and flag as they were.
    d->path = maybeMailbox;
    d->isNullPath = isNullPath;

    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // Leftover text does not fail the parse: "<> x" keeps the null path and records a defect
    // quoting "x".
    if (scursor != send) {
        OSTREL_TOKENIZER_WARNING << "trailing garbage after angle-addr in Return-Path!";
        recordHeaderDefect(Defect::InvalidHeaderValue, scursor, [&] {
            return QStringLiteral("%1 follows the %2 that the header holds; it was ignored")
                .arg(quotedExcerpt(scursor, send), QStringLiteral("address"));
        });
    }
    return true;
}

} // namespace Headers
} // namespace Ostrel
