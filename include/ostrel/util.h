// Free functions around messages: quoting, line ends, header lines,
// transfer encodings, boundaries, bidirectional text and the
// classification of parts.
#ifndef OSTREL_UTIL_H
#define OSTREL_UTIL_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <ostrel/ostrel_export.h>
#include <ostrel/headers.h>

/**
 * The library: the content tree (Content, Message, NewsArticle), the header
 * classes (Ostrel::Headers), the address values (Ostrel::Types), the header
 * grammar (Ostrel::HeaderParsing), disposition notifications (Ostrel::MDN)
 * and the free functions of <ostrel/util.h>. The guide is the main page.
 *
 * The free functions of <ostrel/util.h> are thread-safe unless they say
 * otherwise: they work on their arguments only. The classification
 * functions read (and may add empty headers to) the nodes given, which
 * must not be used by another thread meanwhile.
 */
namespace Ostrel {

class Content;
class Message;

/** Returns whether \a s holds only US-ASCII characters (1 to 127); false for a NUL. */
OSTREL_EXPORT bool isUsAscii(const QString &s);
/**
 * Puts \a str in double quotes, with a backslash before every '"' and
 * '\\' (RFC 5322 section 3.2.4), when \a forceQuotes is true or \a str
 * holds a special character (RFC 5322 section 3.2.3, and "=").
 */
OSTREL_EXPORT void addQuotes(QByteArray &str, bool forceQuotes);
/** As addQuotes(QByteArray &, bool), for the text \a str, with \a forceQuotes. */
OSTREL_EXPORT void addQuotes(QString &str, bool forceQuotes);
/**
 * Removes the double quotes from \a str, and inside quotes the backslash
 * of each quoted-pair (RFC 5322 section 3.2.1). Every '"' goes, not only
 * a surrounding pair.
 */
OSTREL_EXPORT void removeQuotes(QByteArray &str);
/** As removeQuotes(QByteArray &), for the text \a str. */
OSTREL_EXPORT void removeQuotes(QString &str);

/**
 * Returns \a s with every CR LF pair turned into LF, the line end that
 * the library uses inside; a lone CR stays. Call it on bytes read from a
 * file or the network before Content::setContent().
 */
OSTREL_EXPORT QByteArray CRLFtoLF(const QByteArray &s);
/** As CRLFtoLF(const QByteArray &), for the NUL-terminated \a s. */
OSTREL_EXPORT QByteArray CRLFtoLF(const char *s);
/**
 * Turns every CR LF pair of \a s into LF in place, as CRLFtoLF() does but
 * without a second array when \a s holds its bytes alone (a shared array
 * is copied first, as any write to it would): a large message read into
 * memory is converted where it lies.
 */
OSTREL_EXPORT void convertCRLFtoLF(QByteArray &s);
/**
 * Returns \a s with every LF turned into CR LF, the line end on the wire
 * (RFC 5322 section 2.1), unless the first LF already follows a CR: then
 * \a s is taken to be in CR LF form and returned as it is.
 * Content::encodedContent(true) uses it.
 */
OSTREL_EXPORT QByteArray LFtoCRLF(const QByteArray &s);
/**
 * Returns \a s with every CR turned into LF, for text from systems that
 * end lines with CR alone; \a s is returned as it is when its first CR is
 * part of a CR LF pair.
 */
OSTREL_EXPORT QByteArray CRtoLF(const QByteArray &s);
/** As CRtoLF(const QByteArray &), for the NUL-terminated \a s. */
OSTREL_EXPORT QByteArray CRtoLF(const char *s);

/**
 * Returns the \a headerSize bytes at \a header (which need no NUL) with
 * every fold (RFC 5322 section 2.2.3) undone: a line end and the white
 * space around it become one space, or nothing at the start and the end
 * of the value. A continuation line that starts with a quoted-printable
 * "=20" or "=09", as some senders write, counts as a fold too.
 */
OSTREL_EXPORT QByteArray unfoldHeader(const char *header, unsigned int headerSize);
/** As unfoldHeader(const char *, unsigned int), for \a header. */
OSTREL_EXPORT QByteArray unfoldHeader(const QByteArray &header);
/**
 * Returns the header line \a header ("Name: value") folded into lines of
 * at most 78 characters where it can be (RFC 5322 section 2.1.1), with
 * "\n" before the white space it breaks at: preferably after a "," or ";"
 * outside quotes, else at the last space that fits. It breaks only where
 * unfolding gives the same value back, so a line without such a space
 * stays long. Content::assembleHeaders() folds every header it writes.
 */
OSTREL_EXPORT QByteArray foldHeader(const QByteArray &header);
/**
 * Returns the unfolded value of the first header named \a name (ignoring
 * case) in the raw head \a src, lines ended by "\n"; empty when there is
 * none or its value is empty.
 */
OSTREL_EXPORT QByteArray extractHeader(const QByteArray &src, const QByteArray &name);

/**
 * Returns the transfer encodings (RFC 2045 section 6) that can carry
 * \a data, the best first: 7bit and 8bit for US-ASCII text whose lines
 * may travel as they are (RFC 5322 section 2.1.1), 8bit for such 8-bit
 * text, then quoted-printable and base64 (quoted-printable first when
 * more than five bytes in six are printable). Base64 alone for data with
 * NUL bytes, and for 8-bit data with long lines, mixed line ends or many
 * control characters.
 */
OSTREL_EXPORT QVector<Headers::contentEncoding> encodingsForData(const QByteArray &data);
/**
 * Returns the name of the encoding \a enc as Content-Transfer-Encoding
 * writes it ("quoted-printable", "uuencode"...), for display; "unknown"
 * for a value outside the enumeration.
 */
OSTREL_EXPORT QString nameForEncoding(Headers::contentEncoding enc);

/**
 * Returns a new multipart boundary (RFC 2046 section 5.1.1): "nextPart"
 * and a token unique to this process and moment with ten random
 * characters, seeded by the system, so that boundaries of different
 * messages and processes differ.
 */
OSTREL_EXPORT QByteArray multiPartBoundary();
/**
 * Switches how non-ASCII parameter values (file names above all) are
 * written, for the whole process: with \a violateStandard true, as RFC 2047
 * encoded-words in quotes, which old Outlook versions read but RFC 2047
 * section 5 forbids; with false (the default), as RFC 2231 extended
 * values. It takes effect for every thread at once.
 */
OSTREL_EXPORT void setUseOutlookAttachmentEncoding(bool violateStandard);
/** Returns whether setUseOutlookAttachmentEncoding() switched the Outlook form on. */
OSTREL_EXPORT bool useOutlookAttachmentEncoding();

/**
 * Returns \a input with its explicit bidirectional embeddings and overrides
 * (Unicode Standard Annex #9, U+202A to U+202E) balanced: a pop (U+202C)
 * without an opening one is removed, and one pop is added for every
 * opening one left open, before a closing '"' when the text ends in one.
 * Text shown beside other text then cannot reorder it. Each change is a
 * warning on the "ostrel" logging category.
 */
OSTREL_EXPORT QString balanceBidiState(const QString &input);
/**
 * Returns \a input without the bidirectional embedding and override
 * characters U+202A, U+202B, U+202D and U+202E (Unicode Standard Annex #9);
 * the pop U+202C, which does nothing without them, stays.
 */
OSTREL_EXPORT QString removeBidiControlChars(const QString &input);

/**
 * Returns \a proposed, a file name taken from a message (Content::fileName(),
 * say), made safe to create inside a chosen directory on every common file
 * system: only its last path component (after "/" or "\\") is kept;
 * terminal escape sequences are removed whole, and so are other control
 * characters and invisible formatting characters (bidirectional overrides,
 * zero-width characters); the characters Windows refuses in a name
 * (< > : " | ? *) become "_"; leading dots, blanks and dashes and trailing
 * dots and blanks are removed; the name is cut to 200 bytes of UTF-8,
 * keeping its extension; a Windows device name (CON, aux.txt, COM1.log, ...)
 * gets a "_" in front. Returns an empty string when nothing usable is
 * left, for the caller to name the file itself. The name says nothing of
 * what is there already: create the file so that an existing one is not
 * replaced (QIODevice::NewOnly).
 *
 * \snippet saveattachments.cpp safe name
 */
OSTREL_EXPORT QString safeFileName(const QString &proposed);

/**
 * Returns whether \a content is a signature or an encrypted payload: an
 * application/pgp-encrypted, pgp-signature (RFC 3156), pkcs7-mime or
 * pkcs7-signature (RFC 8551, with their older x- names) part, or an
 * application/octet-stream named "msg.asc" or "encrypted.asc". False for
 * null.
 */
OSTREL_EXPORT bool isCryptoPart(Content *content);
/**
 * Returns whether \a content is an attachment: a message/rfc822 part, or a
 * part that is neither a multipart, nor the message's main text (see
 * Content::textContent()), nor a crypto part (isCryptoPart()), and has a
 * file name (Content-Disposition filename or Content-Type name), the
 * disposition "attachment", or is a part of a multipart/mixed (RFC 2046
 * section 5.1.3) that is no text. A part of a multipart/related (RFC 2387)
 * or of a forwarded message is none: it belongs to the root or to the
 * forwarded message, so the answer for every part is what
 * Content::attachments() of its message finds. False for null.
 */
OSTREL_EXPORT bool isAttachment(Content *content);
/**
 * Returns whether \a content is an attachment (isAttachment()) or holds
 * one, searching multiparts but not the parts of a multipart/related
 * (RFC 2387), which belong to its root.
 */
OSTREL_EXPORT bool hasAttachment(Content *content);
/** Returns whether \a content is a text/calendar part (RFC 6047); false for null. */
OSTREL_EXPORT bool isInvitation(Content *content);
/** Returns whether \a content is or holds a text/calendar part, searching multiparts. */
OSTREL_EXPORT bool hasInvitation(Content *content);
/**
 * Returns whether \a message is signed: a multipart/signed (RFC 1847) or
 * a signature type as a whole, or with such a main body part
 * (Message::mainBodyPart()). False for null.
 */
OSTREL_EXPORT bool isSigned(Message *message);
/**
 * Returns whether \a message is encrypted: a multipart/encrypted
 * (RFC 1847), application/pgp-encrypted (RFC 3156) or pkcs7-mime
 * (RFC 8551) as a whole, or with such a main body part. False for null.
 */
OSTREL_EXPORT bool isEncrypted(Message *message);

} // namespace Ostrel

#endif
