// Ostrel codec layer: base64, quoted-printable, uuencode, RFC 2047 header
// decoding and streaming codec objects looked up by name.
#ifndef OSTREL_TAMBER_H
#define OSTREL_TAMBER_H

#include <QByteArray>
#include <QString>

namespace Tamber {

enum NewlineType { NewlineLF = 0, NewlineCRLF = 1 };
enum CharsetOption { NoOption = 0, ForceDefaultCharset = 1 };

// RFC 2045 section 6.8: 76-character lines joined by "\n", no final "\n".
QByteArray base64Encode(const QByteArray &in, bool insertLineBreaks = false);
QByteArray base64Decode(const QByteArray &in);
QByteArray quotedPrintableEncode(const QByteArray &in, bool useCRLF = false);
QByteArray quotedPrintableDecode(const QByteArray &in);
// Data lines only, each "\n"-terminated (no "begin"/"end" lines).
QByteArray uuencode(const QByteArray &in);
// Accepts text with or without "begin"/"end" lines.
QByteArray uudecode(const QByteArray &in);
void uudecode(const QByteArray &in, QByteArray &out);

// Well-formed UTF-8 (RFC 3629 section 4): no overlong forms, no surrogates,
// nothing above U+10FFFF. The length of the character that starts at
// `begin` (1 for an ASCII byte), or 0 when no well-formed one does.
int utf8SequenceLength(const char *begin, const char *end);
bool isValidUtf8(const char *begin, const char *end);

// RFC 2047 decoding of a whole header value. usedCS receives the charset of
// the (first) encoded word.
QString decodeRFC2047String(const QByteArray &src, QByteArray &usedCS,
                            const QByteArray &defaultCS = QByteArray(), CharsetOption option = NoOption);

class Decoder
{
public:
    virtual ~Decoder();
    // False when the output space ran out; both cursors advance.
    virtual bool decode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) = 0;
    virtual bool finish(char *&dcursor, const char *const dend) = 0;
};

class Encoder
{
public:
    virtual ~Encoder();
    // False when the output space ran out; both cursors advance.
    virtual bool encode(const char *&scursor, const char *const send, char *&dcursor, const char *const dend) = 0;
    virtual bool finish(char *&dcursor, const char *const dend) = 0;
};

class Codec
{
public:
    // Owned by the layer; null when unknown; names match in any case:
    // "base64", "quoted-printable", "x-uuencode", "b", "q", "x-ostrel-rfc2231".
    static Codec *codecForName(const char *name);
    static Codec *codecForName(const QByteArray &name);

    virtual ~Codec();
    virtual int maxEncodedSizeFor(int insize, NewlineType nl = NewlineLF) const = 0;
    virtual int maxDecodedSizeFor(int insize, NewlineType nl = NewlineLF) const = 0;
    virtual Encoder *makeEncoder(NewlineType nl = NewlineLF) const = 0; // caller deletes
    virtual Decoder *makeDecoder(NewlineType nl = NewlineLF) const = 0; // caller deletes
    virtual const char *name() const = 0;

    QByteArray encode(const QByteArray &in, NewlineType nl = NewlineLF) const;
    QByteArray decode(const QByteArray &in, NewlineType nl = NewlineLF) const;
};

} // namespace Tamber

#endif
