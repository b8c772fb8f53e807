// Content-Disposition (RFC 2183).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "headers/namedheader_p.h"
#include "headers/parametrized_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {

ContentDisposition::ContentDisposition()
    : Generics::Parametrized(new ContentDispositionPrivate)
{
}

ContentDisposition::~ContentDisposition()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(ContentDisposition, "Content-Disposition")

QByteArray ContentDisposition::as7BitString(bool withHeaderType) const
{
    // Emptiness is decided by the disposition alone, so parameters without a disposition are not
    // written.
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const ContentDisposition);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    switch (d->disposition) {
    case DispositionInline:
        result += "inline";
        break;
    case DispositionAttachment:
        result += "attachment";
        break;
    default:
        // A disposition without a keyword yields nothing at all; the header name already put into
        // result is dropped with it.
        return QByteArray();
    }
    // The qualified call asks about the parameters, while the unqualified isEmpty() above asks
    // about the disposition.
    if (!Parametrized::isEmpty()) {
        result += "; ";
        result += Parametrized::as7BitString(false);
    }
    return result;
}

void ContentDisposition::clear()
{
    Q_D(ContentDisposition);
    d->touch();
    d->disposition = DispositionNone;
    Parametrized::clear();
}

bool ContentDisposition::isEmpty() const
{
    Q_D(const ContentDisposition);
    return d->disposition == DispositionNone;
}

// disposition := "Content-Disposition" ":" disposition-type *(";" disposition-parm)
bool ContentDisposition::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(ContentDisposition);
    // Clearing first means that a missing or unknown disposition word leaves DispositionNone, so
    // isEmpty() holds after such a failure.
    clear();
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        return false;
    }
    QPair<const char *, int> maybeToken;
    if (!HeaderParsing::parseToken(scursor, send, maybeToken, HeaderParsing::TokenPlain)) {
        return false;
    }
    // The keywords are compared in lower case, so "ATTACHMENT" is read as attachment.
    const QByteArray token = QByteArray(maybeToken.first, maybeToken.second).toLower();
    if (token == "inline") {
        d->disposition = DispositionInline;
    } else if (token == "attachment") {
        d->disposition = DispositionAttachment;
    } else {
        return false;
    }

    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    if (scursor == send) {
        // The parameters are optional: "inline" alone is a complete value.
        return true;
    }
    if (*scursor != ';') {
        // The disposition already read stays set although the result is false, as for "inline x".
        return false;
    }
    ++scursor;
    return Parametrized::parse(scursor, send, isCRLF);
}

contentDisposition ContentDisposition::disposition() const
{
    Q_D(const ContentDisposition);
    return d->disposition;
}

void ContentDisposition::setDisposition(contentDisposition disp)
{
    Q_D(ContentDisposition);
    d->touch();
    // The parameters are left alone, so a file name set earlier survives a change from inline to
    // attachment.
    d->disposition = disp;
}

QString ContentDisposition::filename() const
{
    return parameter(QStringLiteral("filename"));
}

void ContentDisposition::setFilename(const QString &filename)
{
    BasePrivate::get(this)->touch();
    // This does not choose a disposition: while that is DispositionNone, as7BitString() still
    // returns nothing, so setDisposition() is needed as well.
    setParameter(QStringLiteral("filename"), filename);
}

} // namespace Headers
} // namespace Ostrel
