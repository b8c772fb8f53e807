// Content-Transfer-Encoding (RFC 2045 section 6).
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"
#include "headers/namedheader_p.h"
#include "headers/parametrized_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace {

// The tokens of the encodings, indexed by contentEncoding.
const char *const encodingTokens[] = {
    "7Bit", "8Bit", "quoted-printable", "base64", "x-uuencode", "binary",
};
// Taken from the table, so the bounds checks in parse() and setEncoding() follow when an entry is
// added.
constexpr int encodingCount = int(sizeof(encodingTokens) / sizeof(encodingTokens[0]));

} // namespace

ContentTransferEncoding::ContentTransferEncoding()
    : Generics::Token(new ContentTransferEncodingPrivate)
{
}

ContentTransferEncoding::~ContentTransferEncoding()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(ContentTransferEncoding, "Content-Transfer-Encoding")

void ContentTransferEncoding::clear()
{
    Q_D(ContentTransferEncoding);
    d->touch();
    // A header without a value stands for 7Bit, where the encoded and the decoded body are the
    // same bytes.
    d->decoded = true;
    d->encoding = Encoding7Bit;
    Token::clear();
}

// An unknown word is kept and written back; the body counts as 7bit.
bool ContentTransferEncoding::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(ContentTransferEncoding);
    // This also sets Encoding7Bit, the value that remains when the loop below finds no match.
    clear();
    if (!Token::parse(scursor, send, isCRLF)) {
        return false;
    }
    const QByteArray word = token();
    bool known = false;
    for (int i = 0; i < encodingCount && !known; ++i) {
        if (qstricmp(word.constData(), encodingTokens[i]) == 0) {
            // The index is the enum value, so the table must keep the order of contentEncoding:
            // "BASE64" matches at index 3 whatever its case.
            d->encoding = static_cast<contentEncoding>(i);
            known = true;
        }
    }
    if (!known) {
        recordHeaderDefect(Defect::UnknownTransferEncoding, nullptr, [&] {
            return QStringLiteral("the transfer encoding %1 is unknown; the body is taken as it stands")
                .arg(quotedExcerpt(word.constBegin(), word.constEnd()));
        });
    }
    // A body just read is still in its transfer encoding, which changes nothing for 7Bit and 8Bit.
    // An unknown word counts as 7Bit here too, while "binary" gives false.
    d->decoded = d->encoding == Encoding7Bit || d->encoding == Encoding8Bit;
    return true;
}

contentEncoding ContentTransferEncoding::encoding() const
{
    Q_D(const ContentTransferEncoding);
    return d->encoding;
}

void ContentTransferEncoding::setEncoding(contentEncoding e)
{
    Q_D(ContentTransferEncoding);
    d->touch();
    d->encoding = e;
    // The check guards the table index; for a value outside it the token stays as it was.
    if (e >= 0 && e < encodingCount) {
        setToken(encodingTokens[e]);
    }
}

bool ContentTransferEncoding::isDecoded() const
{
    Q_D(const ContentTransferEncoding);
    return d->decoded;
}

void ContentTransferEncoding::setDecoded(bool isDecoded)
{
    Q_D(ContentTransferEncoding);
    // No touch() here: this describes the state of the body, not the value of the header, so the
    // header does not count as changed.
    d->decoded = isDecoded;
}

bool ContentTransferEncoding::needToEncode() const
{
    Q_D(const ContentTransferEncoding);
    // Work is left only when the body is held decoded and the encoding is one of these two; for
    // x-uuencode the answer is false.
    return d->decoded && (d->encoding == EncodingQuotedPrintable || d->encoding == EncodingBase64);
}

} // namespace Headers
} // namespace Ostrel
