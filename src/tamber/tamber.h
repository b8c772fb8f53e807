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

// Whether the processor runs AVX2 instructions (asked once; false off x86).
bool hasAvx2();

// The first byte of [begin, end) at 0x80 or above, or end; whether there is none.
const char *firstNonAscii(const char *begin, const char *end);
bool isAscii(const char *begin, const char *end);

// How an RFC 2047 encoded-word is broken.
enum class EncodedWordFault {
    None,
    NotClosed,       // no "?=" ends it before the value, the line or the next word
    UnknownEncoding, // the encoding is neither "B" nor "Q"
    TooLong,         // over 75 characters (RFC 2047 section 2)
    BadEncodedText,  // characters the encoding does not allow, or bad base64 padding
    SplitCharacter   // ends inside a character that the next word completes (RFC 2047 section 5)
};

// Whether the encoded text of a word in `encoding` ('B' or 'Q', any case)
// follows RFC 2047 section 4: base64 characters in whole, padded groups,
// or printable characters and "=" with two hex digits. BadEncodedText or None.
EncodedWordFault checkEncodedText(char encoding, const char *begin, const char *end);

// Told by decodeRFC2047String what it finds wrong in a value; the
// positions point into the value.
class RFC2047Observer
{
public:
    virtual ~RFC2047Observer();
    // `count` 8-bit bytes, the first at `first`, stand outside encoded-words and were read as `charset`.
    virtual void unencodedText(const char *first, int count, const QByteArray &charset) = 0;
    // The word in [word, end) is broken: `fault` says how; one that is not
    // closed, or of an unknown encoding, stays text (`end` is then the end
    // of the value).
    virtual void brokenWord(const char *word, const char *end, EncodedWordFault fault) = 0;
    // The word in [word, end) names the unknown `charset`; it stays text.
    virtual void unknownCharset(const char *word, const char *end, const QByteArray &charset) = 0;
};

// RFC 2047 decoding of a whole header value. usedCS receives the charset of
// the (first) encoded word; `observer`, when given, hears what is broken.
QString decodeRFC2047String(const QByteArray &src, QByteArray &usedCS,
                            const QByteArray &defaultCS = QByteArray(), CharsetOption option = NoOption,
                            RFC2047Observer *observer = nullptr);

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
