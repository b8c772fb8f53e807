/*
 * Tells whether a text body falls under the default charset and whether it holds 8-bit bytes, and
 * decodes such a body by trying UTF-8 before the default charset.
 */
#include "content/textcharset_p.h"

#include <ostrel/headers.h>

#include <QTextCodec>

#include "foundation/charsetcache_p.h"
#include "foundation/logging_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

namespace Ostrel {

bool hasDefaultCharset(const Headers::ContentType *type)
{
    if (!type->hasParameter(QStringLiteral("charset"))) {
        return true;
    }
    // Lower-cased so that "US-ASCII" compares equal too.
    const QByteArray charset = type->charset().toLower();
    return charset == "us-ascii" || charset == "ascii";
}

bool hasEightBitBytes(const QByteArray &bytes)
{
    return !Tamber::isAscii(bytes.constData(), bytes.constData() + bytes.size());
}

QString decodeUndeclaredEightBitText(const QByteArray &body)
{
    // Qt's UTF-8 decoder counts overlong forms, surrogates and cut sequences as invalid.
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForMib(106)->toUnicode(body.constData(), body.size(), &state);
    // A sequence cut off by the end of the body shows in remainingChars alone: a final lone 0xE9
    // leaves invalidChars at 0, yet has to go to the fallback.
    if (state.invalidChars == 0 && state.remainingChars == 0) {
        qCDebug(OSTREL_LOG) << "Body Warning: 8-bit bytes in a text body without a charset, read as UTF-8";
        return utf8;
    }
    const QByteArray fallback = defaultCharsetName();
    qCDebug(OSTREL_LOG) << "Body Warning: 8-bit bytes in a text body without a charset, read as"
                        << fallback.constData();
    QTextCodec *codec = Tamber::textCodecForName(fallback);
    // Latin-1 maps each byte to one character, so text comes back even without a codec.
    return codec ? codec->toUnicode(body) : QString::fromLatin1(body);
}

} // namespace Ostrel
