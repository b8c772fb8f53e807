// Which transfer encodings (RFC 2045 section 6) can carry some data.
#include <ostrel/util.h>

#include "foundation/bytestatistics_p.h"

namespace Ostrel {

// Classifies the bytes once, then builds a list of transfer encodings whose order carries the
// preference, so the first entry is the best fit. The list is never empty, since base64 is in it
// on every path.
QVector<Headers::contentEncoding> encodingsForData(const QByteArray &data)
{
    const ByteStatistics statistics(data);
    QVector<Headers::contentEncoding> allowed;
    switch (statistics.kind()) {
    case ByteStatistics::NeedsBase64:
        allowed << Headers::EncodingBase64;
        // Returns early so that quoted-printable is not offered for this kind.
        return allowed;
    case ByteStatistics::Text7Bit:
        allowed << Headers::Encoding7Bit << Headers::Encoding8Bit;
        break;
    case ByteStatistics::Text8Bit:
        allowed << Headers::Encoding8Bit;
        break;
    // Neither 7bit nor 8bit is added, which leaves just the two encodings below.
    case ByteStatistics::NeedsEncoding:
        break;
    }
    // mostly printable text reads better as quoted-printable
    if (statistics.hasHighPrintableShare()) {
        allowed << Headers::EncodingQuotedPrintable << Headers::EncodingBase64;
    } else {
        allowed << Headers::EncodingBase64 << Headers::EncodingQuotedPrintable;
    }
    return allowed;
}

// Also names uuencode and binary, which encodingsForData() never offers.
QString nameForEncoding(Headers::contentEncoding enc)
{
    switch (enc) {
    case Headers::Encoding7Bit:
        return QStringLiteral("7bit");
    case Headers::Encoding8Bit:
        return QStringLiteral("8bit");
    case Headers::EncodingQuotedPrintable:
        return QStringLiteral("quoted-printable");
    case Headers::EncodingBase64:
        return QStringLiteral("base64");
    case Headers::EncodingUUEncode:
        return QStringLiteral("uuencode");
    case Headers::EncodingBinary:
        return QStringLiteral("binary");
    }
    // Reached only by a value that matches no case above.
    return QStringLiteral("unknown");
}

} // namespace Ostrel
