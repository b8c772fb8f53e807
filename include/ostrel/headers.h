#ifndef OSTREL_HEADERS_H
#define OSTREL_HEADERS_H

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <ostrel/ostrel_export.h>
#include <ostrel/types.h>

namespace Ostrel {
namespace Headers {

// Transfer encodings (RFC 2045 section 6.1); the values are stored and compared.
enum contentEncoding {
    Encoding7Bit,
    Encoding8Bit,
    EncodingQuotedPrintable,
    EncodingBase64,
    EncodingUUEncode,
    EncodingBinary
};

// Where a part stands in the content tree.
enum contentCategory {
    CategorySingle,
    CategoryContainer,
    CategoryMixedPart,
    CategoryAlternativePart
};

// RFC 2183 dispositions.
enum contentDisposition {
    DispositionNone,
    DispositionInline,
    DispositionAttachment
};

// HEADER CLASSES FOLLOW (written by the headers work)

} // namespace Headers
} // namespace Ostrel

#endif
