#ifndef OSTREL_DEFECT_H
#define OSTREL_DEFECT_H

#include <QByteArray>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

#include <ostrel/ostrel_export.h>
#include <ostrel/contentindex.h>

namespace Ostrel {

class DefectPrivate;

/**
 * One fault found in a message while it was read: its kind, the header or
 * the part of the node it concerns, the byte offset in the node's head or
 * body where that is known, and a short English description.
 *
 * Reading never stops at a fault: Content::parse() records the faults of
 * the heads and of the body structure, and the first decoding of a body
 * (Content::decodedContent(), Content::decodedText()) those of the body's
 * bytes. Content::defects() gives the defects of one node,
 * Content::subtreeDefects() those of a node and of every node below it.
 *
 * Faults of one kind at one place (one header, or one body) are kept as
 * one defect that counts them; the description and the offset are those
 * of the first.
 *
 * A value type with implicitly shared data.
 *
 * \reentrant
 */
class OSTREL_EXPORT Defect
{
public:
    /** What is wrong; kindName() gives each kind a stable name. */
    enum Kind : int {
        // The structure of the message (RFC 2046 section 5)

        /** A multipart Content-Type has no boundary parameter; the body is read as text/plain. */
        MultipartWithoutBoundary,
        /** No delimiter line of the multipart's boundary opens a part; the body is read as text/plain. */
        BoundaryNotFound,
        /** A multipart body ends without its closing delimiter line; its last part runs to the end. */
        MissingClosingDelimiter,
        /**
         * The input stops in the middle of a header line, before the end of
         * the head; or the mailbox it was read from ends in the middle of it
         * (MailboxMessage::defects()).
         */
        TruncatedMessage,
        /** Bodies nest deeper than the library takes apart; the deeper ones are kept unparsed. */
        NestingTooDeep,

        // Header lines (RFC 5322 sections 2.2 and 3.6, RFC 2045 section 4)

        /** The input holds no header field at all: it is no message (empty, or not mail). */
        NotAMessage,
        /** A line of the head is neither a header field nor the continuation of one: it has no colon. */
        HeaderLineWithoutColon,
        /** A header name holds bytes other than printable US-ASCII without the colon (RFC 5322 section 3.6.8). */
        InvalidHeaderName,
        /** A header that may stand once in a head stands there more than once (RFC 5322 section 3.6). */
        DuplicateHeader,
        /** A message has no From or no Date header (RFC 5322 section 3.6). */
        MissingRequiredHeader,
        /** A message has MIME headers (Content-...) but no MIME-Version header (RFC 2045 section 4). */
        MissingMimeVersion,

        // Header values

        /** A header value does not follow the grammar of its header; what could be read was kept. */
        InvalidHeaderValue,
        /** A parameter stands twice in one header with different values; the later one is used. */
        ConflictingParameter,
        /** A header holds 8-bit bytes that no encoded-word carries; the description names the charset assumed. */
        UnencodedEightBitHeader,
        /**
         * An RFC 2047 encoded-word is broken: not closed, of an unknown encoding, over 75 characters,
         * with bad encoded text, or ending inside a character that the next word completes (RFC 2047
         * section 5); such words are joined before they are converted.
         */
        BrokenEncodedWord,
        /**
         * An entry of an address list is not an address (RFC 5322 section 3.4):
         * one that cannot be read is dropped; one that lacks only its domain, or
         * the comma before the next, is kept as it was read.
         */
        InvalidAddress,
        /** A Date value is no date-time (RFC 5322 section 3.3). */
        InvalidDate,
        /** A charset is unknown (of a body, an encoded-word or an RFC 2231 value); another one was used. */
        UnknownCharset,
        /** A Content-Transfer-Encoding names no known encoding; the body is taken as it stands. */
        UnknownTransferEncoding,

        // Body bytes (RFC 2045 section 6, RFC 5322 section 2.1.1)

        /** A base64 body holds characters outside the base64 alphabet; they were skipped. */
        InvalidBase64Character,
        /** A base64 body has its padding "=" missing, misplaced, or followed by more data. */
        InvalidBase64Padding,
        /** A base64 body ends with a lone character, which encodes no byte. */
        TruncatedBase64Quantum,
        /** A quoted-printable body has an "=" followed by neither two hex digits nor a line end. */
        InvalidQuotedPrintableEscape,
        /** A quoted-printable body has a line over 76 characters (RFC 2045 section 6.7). */
        QuotedPrintableLineTooLong,
        /** A body sent as 7bit (or without a transfer encoding) or as quoted-printable holds 8-bit bytes. */
        EightBitUnder7Bit,
        /** A text body holds 8-bit characters but its charset is US-ASCII, as stated or by default. */
        UndeclaredEightBitText,
        /** A head, or a body that is not sent as binary, holds a NUL byte. */
        NulByte,
        /** A line is longer than 998 octets (RFC 5322 section 2.1.1). */
        LineTooLong,
        /** A carriage return stands alone, not as part of a line end (RFC 5322 section 2.3). */
        BareCarriageReturn
    };

    /** Where in the node the fault lies. */
    enum Area : int {
        Head, ///< in the node's head
        Body  ///< in the node's body
    };

    /** A defect of kind MultipartWithoutBoundary in the head, without offset or text. */
    Defect();
    /**
     * A defect of @p kind in @p area at @p offset (-1: not known) concerning
     * @p header (empty: none), described by @p description, counted once.
     */
    Defect(Kind kind, Area area, qsizetype offset, const QByteArray &header, const QString &description);
    /** Makes a copy of \a other; the data is shared until one of them changes. */
    Defect(const Defect &other);
    /** Makes this a copy of \a other and returns it. */
    Defect &operator=(const Defect &other);
    /** Destroys the defect. */
    ~Defect();

    /** Returns the kind of fault. */
    Kind kind() const;
    /** Returns whether the fault lies in the head or in the body of its node. */
    Area area() const;
    /** Returns the byte offset of the first fault in the node's head or body (see area()), or -1. */
    qsizetype offset() const;
    /** Returns the name of the header concerned as it stands in the head; empty when none is. */
    QByteArray header() const;
    /** Returns a short English sentence on the first fault. */
    QString description() const;

    /** Returns how often the fault was seen at this place (1 or more). */
    int count() const;
    /** Sets the number of faults this defect stands for to \a count. */
    void setCount(int count);

    /**
     * Returns the path of the node the defect belongs to, relative to the
     * node asked by Content::subtreeDefects(); an invalid index for the
     * node itself.
     */
    ContentIndex part() const;
    /** Sets the path of the node the defect belongs to to \a part. */
    void setPart(const ContentIndex &part);

    /** Returns the stable name of @p kind ("missing-closing-delimiter"); empty for a value outside the enum. */
    static QByteArray kindName(Kind kind);
    /** Returns the kind whose kindName() is @p name; false in @p ok when there is none. */
    static Kind kindFromName(const QByteArray &name, bool *ok = nullptr);

private:
    QSharedDataPointer<DefectPrivate> d;
};

} // namespace Ostrel

Q_DECLARE_TYPEINFO(Ostrel::Defect, Q_MOVABLE_TYPE);

#endif
