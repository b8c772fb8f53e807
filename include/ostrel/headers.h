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
/**
 * The header classes: one class per header field with a grammar of its own,
 * Generic for every other name, and the factory createHeader().
 *
 * A header object holds the value in typed form (addresses, a date, a media
 * type with parameters) and converts between that and the wire form:
 * from7BitString() reads the value as it stands in a message (without the
 * name and the colon, unfolded), as7BitString() writes it back, and
 * fromUnicodeString() and asUnicodeString() do the same for text a person
 * reads or types. A header read from a message belongs to its
 * Ostrel::Content node; see Content::headers().
 *
 * All header classes are reentrant: different objects may be used on
 * different threads at once.
 */
namespace Headers {

/**
 * The transfer encodings of RFC 2045 section 6.1, as Content-Transfer-Encoding
 * names them. The enumeration has int as its underlying type, so that a value
 * outside the table that a caller stores is well defined.
 */
enum contentEncoding : int {
    Encoding7Bit,            ///< "7bit": lines of US-ASCII, the default (RFC 2045 section 6.1)
    Encoding8Bit,            ///< "8bit": lines that may hold bytes 0x80 to 0xFF
    EncodingQuotedPrintable, ///< "quoted-printable" (RFC 2045 section 6.7)
    EncodingBase64,          ///< "base64" (RFC 2045 section 6.8)
    EncodingUUEncode,        ///< "x-uuencode", the uuencode format outside the RFCs
    EncodingBinary           ///< "binary": any bytes, no line structure
};

/**
 * Where a part stands in the content tree, as ContentType::category() tells.
 * The enumeration has int as its underlying type.
 */
enum contentCategory : int {
    CategorySingle,         ///< a part without sub-parts, not inside a multipart
    CategoryContainer,      ///< a multipart node, which holds sub-parts
    CategoryMixedPart,      ///< a member of a multipart other than multipart/alternative
    CategoryAlternativePart ///< a member of a multipart/alternative (RFC 2046 section 5.1.4)
};

/**
 * The dispositions of RFC 2183 section 2, as ContentDisposition holds them.
 * The enumeration has int as its underlying type.
 */
enum contentDisposition : int {
    DispositionNone,      ///< no disposition: the header is empty and is not written
    DispositionInline,    ///< "inline": shown as part of the message (RFC 2183 section 2.1)
    DispositionAttachment ///< "attachment": kept apart, for the user to open (RFC 2183 section 2.2)
};

class BasePrivate;

/**
 * The root of every header class: the name, the charset for RFC 2047
 * output, and the conversions between the wire form and typed data.
 *
 * Objects are made by the subclasses' constructors or by createHeader(),
 * and are not copied. Whoever creates one owns it until it is handed to
 * a Content node (Content::appendHeader(), Content::setHeader()), which
 * then deletes it.
 *
 * \reentrant
 */
class OSTREL_EXPORT Base
{
public:
    /** Destroys the header. */
    virtual ~Base();

    /**
     * Reads the value from the \a len bytes at \a s, which need no NUL at
     * the end, through the QByteArray overload; the bytes are copied where
     * they are kept.
     */
    virtual void from7BitString(const char *s, unsigned int len);
    /**
     * Reads the value \a s in wire form: the field body without the name and
     * the colon, unfolded (see unfoldHeader()), line ends as "\n". What the
     * value holds replaces what the header held; a value that breaks the
     * header's grammar is read as far as the class can (see the classes).
     */
    virtual void from7BitString(const QByteArray &s) = 0;
    /**
     * Returns the value in wire form, preceded by the name and ": " when
     * \a withHeaderType is true. Text that cannot stand in a header as it
     * is goes into RFC 2047 encoded-words in rfc2047Charset(). The result
     * is not folded (see foldHeader()). An empty header gives an empty
     * array, or only its name and ": ".
     */
    virtual QByteArray as7BitString(bool withHeaderType = true) const = 0;
    /**
     * Sets the value from the text \a s as a person would type it; \a b
     * names the charset that encoded-words use when the value is written
     * (the header then keeps it as its RFC 2047 charset). The classes say
     * how they read the text.
     */
    virtual void fromUnicodeString(const QString &s, const QByteArray &b) = 0;
    /** Returns the value as text for display, with encoded-words decoded. */
    virtual QString asUnicodeString() const = 0;
    /** Empties the value; the name stays. */
    virtual void clear() = 0;
    /** Returns whether the header holds no value; Content::assemble() leaves such headers out. */
    virtual bool isEmpty() const = 0;
    /**
     * Returns the header's name, such as "Subject". The generic bases
     * return "", a Generic its own name (null when it has none).
     */
    virtual const char *type() const;

    /**
     * Returns the charset that RFC 2047 encoded-words of this header use
     * when it is written: the one set by setRFC2047Charset() or
     * fromUnicodeString(), or the one of the encoded-words it was read
     * from, else "ISO-8859-1".
     */
    QByteArray rfc2047Charset() const;
    /**
     * Sets the charset of the encoded-words written for this header to \a cs
     * (stored in upper case). A charset that cannot hold the text, or that
     * Qt does not know, gives way to UTF-8 (or the locale's) when the header
     * is written.
     */
    void setRFC2047Charset(const QByteArray &cs);
    /** Returns whether \a t is this header's name, ignoring ASCII case. */
    bool is(const char *t) const;
    /** Returns whether the name starts with "Content-" (RFC 2045 section 9), ignoring case. */
    bool isMimeHeader() const;

protected:
    /** Returns type() followed by ": ", the start of a written header line. */
    QByteArray typeIntro() const;

    /** Makes a header on the private data \a dd of a subclass, which this object then owns. */
    explicit Base(BasePrivate *dd);
    /** Makes a header with private data of its own. */
    Base();

    /** The private data; subclasses reach it through Q_D. */
    BasePrivate *d_ptr;

private:
    Q_DISABLE_COPY(Base)
    Q_DECLARE_PRIVATE(Base)
    friend class BasePrivate;
};

/** The bases that the named header classes share, one per kind of grammar. */
namespace Generics {

class UnstructuredPrivate;

/**
 * A header whose value is free text (RFC 5322 section 3.2.5,
 * unstructured) in which RFC 2047 encoded-words stand for text outside
 * US-ASCII.
 *
 * from7BitString() decodes the encoded-words and takes their charset as
 * the header's; raw 8-bit text reads as UTF-8 when it is valid UTF-8
 * (RFC 6532), else as ISO-8859-1. as7BitString() writes the text as it is where
 * it is printable US-ASCII and puts the span from the first to the last
 * word that is not, control characters such as CR and LF included, into
 * encoded-words of at most 75 characters each (RFC 2047 section 2).
 *
 * \reentrant
 */
class OSTREL_EXPORT Unstructured : public Base
{
public:
    /** Makes an empty header. */
    Unstructured();
    /** Destroys the header. */
    ~Unstructured() override;

    using Base::from7BitString;
    void from7BitString(const QByteArray &s) override;
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /**
     * Sets the text to \a s as it stands, and \a b as the charset of the
     * encoded-words it is written in. An empty \a b, or one Qt does not
     * know, writes in the locale's charset; one that cannot hold the text
     * writes in UTF-8.
     */
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    /** Returns the text, decoded. */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the text is empty. */
    bool isEmpty() const override;

protected:
    /** Makes a header on the private data \a dd of a subclass. */
    explicit Unstructured(UnstructuredPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Unstructured)
};

class StructuredPrivate;

/**
 * A header whose value follows a grammar; parse() reads it into typed data.
 *
 * from7BitString() runs parse() over the whole value. When the value
 * breaks the grammar, parse() returns false and the header keeps what the
 * class says; nothing is thrown, and what was tolerated is logged as
 * debug messages on the "ostrel" logging category.
 *
 * \reentrant
 */
class OSTREL_EXPORT Structured : public Base
{
public:
    /** Destroys the header. */
    ~Structured() override;

    /** Reads the \a len bytes at \a s through parse(). */
    void from7BitString(const char *s, unsigned int len) override;
    void from7BitString(const QByteArray &s) override;
    /** Returns as7BitString(false) read as ISO-8859-1; subclasses with text values decode it. */
    QString asUnicodeString() const override;
    /**
     * Takes \a b as the RFC 2047 charset and reads \a s, converted to
     * ISO-8859-1 (other characters become "?"), through from7BitString().
     * The address and newsgroup headers read text outside ISO-8859-1.
     */
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    /**
     * Reads a value of the header's grammar from the bytes [\a scursor,
     * \a send) and returns whether it did; \a scursor is moved past what was
     * read. \a isCRLF says that line ends in the input are CR LF. No byte
     * at or after \a send is read.
     */
    virtual bool parse(const char *&scursor, const char *const send, bool isCRLF = false) = 0;

protected:
    /** Makes a header on the private data \a dd of a subclass. */
    explicit Structured(StructuredPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Structured)
};

class AddressPrivate;

/** The common base of the headers made of address specifications (RFC 5322 section 3.4). \reentrant */
class OSTREL_EXPORT Address : public Structured
{
public:
    /** Makes an empty header. */
    Address();
    /** Destroys the header. */
    ~Address() override;

protected:
    /** Makes a header on the private data \a dd of a subclass. */
    explicit Address(AddressPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Address)
};

class MailboxListPrivate;

/**
 * A list of mailboxes (RFC 5322 section 3.4, mailbox-list), as in From.
 *
 * Groups in the value are tolerated: their members join the list and the
 * group names are dropped. An entry that is no address is dropped and the
 * others stay. A value in which no mailbox can be read is kept and
 * written back as it stands (mailboxes() is empty for it, isEmpty() is
 * not), so that a message read loses no From when written. Display names
 * never hold bidirectional control characters (see
 * Types::Mailbox::setName()).
 *
 * \reentrant
 */
class OSTREL_EXPORT MailboxList : public Address
{
public:
    /** Makes an empty list. */
    MailboxList();
    /** Destroys the header. */
    ~MailboxList() override;

    /**
     * Returns the mailboxes in wire form joined by ", ": display names
     * quoted or put into encoded-words where they need it. An empty list
     * gives an empty array, also with \a withHeaderType.
     */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /**
     * Reads \a s, mailboxes as a person types them ("Jürgen Müller
     * <juergen@example.org>, b@example.org"): the text between the
     * structural characters is turned into encoded-words in charset \a b
     * where needed, then parsed. The addresses themselves should be ASCII:
     * non-ASCII text in them is not turned into IDNA or RFC 6532 form.
     */
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    /** Returns the mailboxes for display, as Types::Mailbox::listToUnicodeString() writes them. */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the list holds no mailbox. */
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Appends the mailbox \a mbox. */
    void addAddress(const Types::Mailbox &mbox);
    /**
     * Appends a mailbox with the address \a address (an addr-spec, with or
     * without angle brackets) and the display name \a displayName. An
     * address that does not parse is not added (a warning on the "ostrel"
     * logging category).
     */
    void addAddress(const QByteArray &address, const QString &displayName = QString());
    /** Returns the addresses (addr-spec in wire form, no display names), in order. */
    QVector<QByteArray> addresses() const;
    /** Returns the display name of each mailbox, or its address where it has none. */
    QStringList displayNames() const;
    /** Returns displayNames() joined by ", ", for display. */
    QString displayString() const;
    /** Returns the mailboxes. */
    QVector<Types::Mailbox> mailboxes() const;

protected:
    /** Makes a list on the private data \a dd of a subclass. */
    explicit MailboxList(MailboxListPrivate *dd);

private:
    Q_DECLARE_PRIVATE(MailboxList)
};

/**
 * A mailbox list that expects one mailbox (RFC 5322 section 3.6.2, Sender).
 * More than one mailbox are all kept and written; reading them is a debug
 * message.
 *
 * \reentrant
 */
class OSTREL_EXPORT SingleMailbox : public MailboxList
{
public:
    /** Makes an empty header. */
    SingleMailbox();
    /** Destroys the header. */
    ~SingleMailbox() override;

    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
};

class AddressListPrivate;

/**
 * A list of addresses: mailboxes and groups (RFC 5322 section 3.4,
 * address-list), as in To, Cc and Reply-To.
 *
 * Groups stay groups: as7BitString() writes "Name: a@example.org;" again,
 * while mailboxes() and the other accessors list the members of all
 * groups and the single mailboxes in order. An entry that is no address
 * is dropped and the others stay; a value in which no address can be
 * read is kept and written back as it stands (mailboxes() is empty for
 * it, isEmpty() is not).
 *
 * \reentrant
 */
class OSTREL_EXPORT AddressList : public Address
{
public:
    /** Makes an empty list. */
    AddressList();
    /** Destroys the header. */
    ~AddressList() override;

    /** Returns the addresses and groups in wire form joined by ", "; empty for an empty list. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Reads \a s as MailboxList::fromUnicodeString() does, with the charset \a b; groups are kept. */
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    /** Returns the mailboxes (group names left out) for display. */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the list holds no address and no group. */
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Appends the single mailbox \a mbox. */
    void addAddress(const Types::Mailbox &mbox);
    /**
     * Appends a single mailbox with the address \a address (with or without
     * angle brackets) and the display name \a displayName; an address that
     * does not parse is not added (a warning on the "ostrel" category).
     */
    void addAddress(const QByteArray &address, const QString &displayName = QString());
    /** Returns the addresses of all mailboxes, group members included, in wire form. */
    QVector<QByteArray> addresses() const;
    /** Returns the display name of each mailbox, or its address where it has none. */
    QStringList displayNames() const;
    /** Returns displayNames() joined by ", ", for display. */
    QString displayString() const;
    /** Returns all mailboxes, group members included, in order. */
    QVector<Types::Mailbox> mailboxes() const;

protected:
    /** Makes a list on the private data \a dd of a subclass. */
    explicit AddressList(AddressListPrivate *dd);

private:
    Q_DECLARE_PRIVATE(AddressList)
};

class IdentPrivate;

/**
 * A list of message identifiers (RFC 5322 section 3.6.4, msg-id), as in
 * References and In-Reply-To.
 *
 * Identifiers are read between angle brackets, separated by white space,
 * commas or both; they are stored and returned without the brackets, in
 * wire form (a domain literal keeps its brackets). Since threading needs
 * every identifier a message names, the value is read leniently: text in
 * angle brackets that is no msg-id ("<9PS291LhupY>", several "@") is kept
 * as it stands between them, without white space and controls; words
 * around the identifiers (obs-phrase, RFC 5322 section 4.5.4) are passed
 * over; a value without any identifier in angle brackets gives its
 * addr-specs, as a Message-ID written without them, and a value of one
 * word that is neither ("Message-Id: 102.10200000000105") gives that word.
 *
 * \reentrant
 */
class OSTREL_EXPORT Ident : public Address
{
public:
    /** Makes an empty list. */
    Ident();
    /** Destroys the header. */
    ~Ident() override;

    /** Returns the identifiers, each in angle brackets, joined by spaces; empty for an empty list. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Returns as7BitString() as text: UTF-8 read as UTF-8 (RFC 6532 section 3.2), other 8-bit bytes as ISO-8859-1. */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the list holds no identifier. */
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Copies the RFC 2047 charset and the identifiers of \a ident; a null \a ident or this header itself changes nothing. */
    void fromIdent(const Ident *ident);
    /** Returns the identifiers without angle brackets, in order. */
    QVector<QByteArray> identifiers() const;
    /**
     * Appends the identifier \a id, given with or without angle brackets
     * ("a@b" or "<a@b>"). One that is no msg-id is not added (a warning on
     * the "ostrel" logging category).
     */
    void appendIdentifier(const QByteArray &id);

protected:
    /** Makes a list on the private data \a dd of a subclass. */
    explicit Ident(IdentPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Ident)
};

class SingleIdentPrivate;

/**
 * One message identifier (RFC 5322 section 3.6.4, msg-id), as in
 * Message-ID. More than one identifier are kept and written; reading them
 * is a debug message, and identifier() returns the first.
 *
 * \reentrant
 */
class OSTREL_EXPORT SingleIdent : public Ident
{
public:
    /** Makes an empty header. */
    SingleIdent();
    /** Destroys the header. */
    ~SingleIdent() override;

    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Returns the first identifier without angle brackets; null when there is none. */
    QByteArray identifier() const;
    /**
     * Makes \a id, with or without angle brackets, the only identifier. One
     * that is no msg-id leaves the header empty (a warning on the "ostrel"
     * logging category).
     */
    void setIdentifier(const QByteArray &id);

protected:
    /** Makes a header on the private data \a dd of a subclass. */
    explicit SingleIdent(SingleIdentPrivate *dd);

private:
    Q_DECLARE_PRIVATE(SingleIdent)
};

class TokenPrivate;

/**
 * A header whose value is one token (RFC 2045 section 5.1). Text after
 * the token is ignored (a debug message).
 *
 * \reentrant
 */
class OSTREL_EXPORT Token : public Structured
{
public:
    /** Makes an empty header. */
    Token();
    /** Destroys the header. */
    ~Token() override;

    /** Returns the token; an empty header gives an empty array, also with \a withHeaderType. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    /** Returns whether the token is empty. */
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Returns the token as read or set. */
    QByteArray token() const;
    /** Sets the token to \a t, which is written as it is (not checked against the token grammar). */
    void setToken(const QByteArray &t);

protected:
    /** Makes a header on the private data \a dd of a subclass. */
    explicit Token(TokenPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Token)
};

class PhraseListPrivate;

/**
 * A comma-separated list of phrases (RFC 5322 section 3.6.5, keywords).
 * A phrase may hold encoded-words, which are decoded. A value that breaks
 * the grammar keeps the phrases read before the broken one.
 *
 * \reentrant
 */
class OSTREL_EXPORT PhraseList : public Structured
{
public:
    /** Makes an empty list. */
    PhraseList();
    /** Destroys the header. */
    ~PhraseList() override;

    /** Returns the phrases joined by ", ", each in encoded-words where it needs them. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Returns the phrases joined by ", ". */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the list holds no phrase. */
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Returns the phrases, decoded. */
    QStringList phrases() const;

private:
    Q_DECLARE_PRIVATE(PhraseList)
};

class DotAtomPrivate;

/**
 * A header whose value is one dot-atom (RFC 5322 section 3.2.3), such as
 * MIME-Version's "1.0". A value that is no dot-atom leaves the previous
 * one in place; text after it is ignored (a debug message).
 *
 * \reentrant
 */
class OSTREL_EXPORT DotAtom : public Structured
{
public:
    /** Makes an empty header. */
    DotAtom();
    /** Destroys the header. */
    ~DotAtom() override;

    /** Returns the dot-atom; empty for an empty header. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Returns the dot-atom as text. */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the header holds no dot-atom. */
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

private:
    Q_DECLARE_PRIVATE(DotAtom)
};

class ParametrizedPrivate;

/**
 * A structured value ending in name=value parameters (RFC 2045 section
 * 5.1), with the RFC 2231 extensions: continuations (section 3) and
 * charset-tagged values (section 4) are joined and decoded when read.
 *
 * Parameter names are stored in lower case and looked up ignoring case.
 * A value is written as a quoted string when it is printable US-ASCII,
 * else as an RFC 2231 extended value in the header's RFC 2047 charset
 * when that can hold it, else in UTF-8; a long value is cut into RFC 2231
 * continuations. With setUseOutlookAttachmentEncoding() the non-ASCII
 * values go into encoded-words in quotes instead, as Outlook reads them.
 * A parameter list that breaks the grammar (a parameter without a name or
 * "=") loses all its parameters; one value that cannot be read loses only
 * itself.
 *
 * \reentrant
 */
class OSTREL_EXPORT Parametrized : public Structured
{
public:
    /** Makes a header without parameters. */
    Parametrized();
    /** Destroys the header. */
    ~Parametrized() override;

    /** Returns the parameters joined by "; ", in the order of their names. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    /** Returns whether the header holds no parameter. */
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Returns the decoded value of the parameter named \a key (any case); empty when absent. */
    QString parameter(const QString &key) const;
    /** Returns whether a parameter named \a key (any case) is there, also one with an empty value. */
    bool hasParameter(const QString &key) const;
    /** Sets the parameter \a key (stored in lower case) to \a value, replacing one of that name. */
    void setParameter(const QString &key, const QString &value);

protected:
    /** Makes a header on the private data \a dd of a subclass. */
    explicit Parametrized(ParametrizedPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Parametrized)
};

} // namespace Generics

class GenericPrivate;

/**
 * An unstructured header with a name of its own: every header name
 * without a class of its own is read into one (see createHeader()), and a
 * program makes one for a header it adds:
 *
 * \snippet editheader.cpp edit
 *
 * The name is written as it was given; Content::assemble() keeps a name
 * or value that holds a line break from starting a new header line.
 *
 * \reentrant
 */
class OSTREL_EXPORT Generic : public Generics::Unstructured
{
public:
    /** Makes a header without a name; it counts as empty until setType() names it. */
    Generic();
    /**
     * Makes a header named by the first \a len characters of \a t, or the
     * characters up to its NUL when \a len is negative; the name ends at a
     * NUL byte within them.
     */
    explicit Generic(const char *t, int len = -1);
    /** Destroys the header. */
    ~Generic() override;

    /** Empties the value and removes the name. */
    void clear() override;
    /** Returns whether the header has no name or no text. */
    bool isEmpty() const override;
    /** Returns the name; null when the header has none. */
    const char *type() const override;

    /**
     * Names the header with the first \a len characters of \a type (up to
     * its NUL when \a len is negative, and never past a NUL); a null
     * \a type removes the name. The name is copied.
     */
    void setType(const char *type, int len = -1);

private:
    Q_DECLARE_PRIVATE(Generic)
};

/** Subject (RFC 5322 section 3.6.5): unstructured text. \reentrant */
class OSTREL_EXPORT Subject : public Generics::Unstructured
{
public:
    /** Makes an empty Subject header. */
    Subject();
    /** Destroys the header. */
    ~Subject() override;
    const char *type() const override;
    /** Returns "Subject", the name of every header of this class. */
    static const char *staticType();
};

/** Content-Description (RFC 2045 section 8): unstructured text. \reentrant */
class OSTREL_EXPORT ContentDescription : public Generics::Unstructured
{
public:
    /** Makes an empty Content-Description header. */
    ContentDescription();
    /** Destroys the header. */
    ~ContentDescription() override;
    const char *type() const override;
    /** Returns "Content-Description". */
    static const char *staticType();
};

/** Content-Location (RFC 2557 section 4.2), held as unstructured text. \reentrant */
class OSTREL_EXPORT ContentLocation : public Generics::Unstructured
{
public:
    /** Makes an empty Content-Location header. */
    ContentLocation();
    /** Destroys the header. */
    ~ContentLocation() override;
    const char *type() const override;
    /** Returns "Content-Location". */
    static const char *staticType();
};

/** Organization (RFC 1036 section 2.2.8): unstructured text. \reentrant */
class OSTREL_EXPORT Organization : public Generics::Unstructured
{
public:
    /** Makes an empty Organization header. */
    Organization();
    /** Destroys the header. */
    ~Organization() override;
    const char *type() const override;
    /** Returns "Organization". */
    static const char *staticType();
};

/** User-Agent (RFC 5536 section 3.2.13), held as unstructured text. \reentrant */
class OSTREL_EXPORT UserAgent : public Generics::Unstructured
{
public:
    /** Makes an empty User-Agent header. */
    UserAgent();
    /** Destroys the header. */
    ~UserAgent() override;
    const char *type() const override;
    /** Returns "User-Agent". */
    static const char *staticType();
};

/**
 * MIME-Version (RFC 2045 section 4): a dot-atom. Message::assembleHeaders()
 * always writes "1.0", the only version there is.
 *
 * \reentrant
 */
class OSTREL_EXPORT MIMEVersion : public Generics::DotAtom
{
public:
    /** Makes an empty MIME-Version header. */
    MIMEVersion();
    /** Destroys the header. */
    ~MIMEVersion() override;
    const char *type() const override;
    /** Returns "MIME-Version". */
    static const char *staticType();
};

/** Message-ID (RFC 5322 section 3.6.4): one message identifier. \reentrant */
class OSTREL_EXPORT MessageID : public Generics::SingleIdent
{
public:
    /** Makes an empty Message-ID header. */
    MessageID();
    /** Destroys the header. */
    ~MessageID() override;
    const char *type() const override;
    /** Returns "Message-ID". */
    static const char *staticType();

    /**
     * Sets a new identifier: a token unique to this process and moment (a
     * number and ten random characters) "@" \a fqdn, the domain of the
     * sending host. An \a fqdn that is no domain leaves the header empty.
     */
    void generate(const QByteArray &fqdn);
};

class ContentIDPrivate;

/**
 * Content-ID (RFC 2045 section 7): one msg-id naming a part, read
 * leniently as Generics::Ident reads: a name in angle brackets without "@"
 * ("<part1.gif>"), as some mailers write, is accepted too.
 *
 * \reentrant
 */
class OSTREL_EXPORT ContentID : public Generics::SingleIdent
{
public:
    /** Makes an empty Content-ID header. */
    ContentID();
    /** Destroys the header. */
    ~ContentID() override;
    const char *type() const override;
    /** Returns "Content-ID". */
    static const char *staticType();
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

protected:
    /** Makes a header on the private data \a dd of a subclass. */
    explicit ContentID(ContentIDPrivate *dd);

private:
    Q_DECLARE_PRIVATE(ContentID)
};

/** Supersedes (RFC 5536 section 3.2.12): the identifier of the article this one replaces. \reentrant */
class OSTREL_EXPORT Supersedes : public Generics::SingleIdent
{
public:
    /** Makes an empty Supersedes header. */
    Supersedes();
    /** Destroys the header. */
    ~Supersedes() override;
    const char *type() const override;
    /** Returns "Supersedes". */
    static const char *staticType();
};

/** In-Reply-To (RFC 5322 section 3.6.4): the identifiers of the messages replied to. \reentrant */
class OSTREL_EXPORT InReplyTo : public Generics::Ident
{
public:
    /** Makes an empty In-Reply-To header. */
    InReplyTo();
    /** Destroys the header. */
    ~InReplyTo() override;
    const char *type() const override;
    /** Returns "In-Reply-To". */
    static const char *staticType();
};

/**
 * References (RFC 5322 section 3.6.4): the identifiers of the thread, the
 * oldest first. A reply takes the parent's References (or its one
 * In-Reply-To identifier) and appends the parent's Message-ID:
 *
 * \snippet reply.cpp reply
 *
 * \reentrant
 */
class OSTREL_EXPORT References : public Generics::Ident
{
public:
    /** Makes an empty References header. */
    References();
    /** Destroys the header. */
    ~References() override;
    const char *type() const override;
    /** Returns "References". */
    static const char *staticType();
};

/** Sender (RFC 5322 section 3.6.2): the one mailbox that sent the message. \reentrant */
class OSTREL_EXPORT Sender : public Generics::SingleMailbox
{
public:
    /** Makes an empty Sender header. */
    Sender();
    /** Destroys the header. */
    ~Sender() override;
    const char *type() const override;
    /** Returns "Sender". */
    static const char *staticType();
};

/** To (RFC 5322 section 3.6.3): the primary recipients. \reentrant */
class OSTREL_EXPORT To : public Generics::AddressList
{
public:
    /** Makes an empty To header. */
    To();
    /** Destroys the header. */
    ~To() override;
    const char *type() const override;
    /** Returns "To". */
    static const char *staticType();
};

/** Cc (RFC 5322 section 3.6.3): the recipients of copies. \reentrant */
class OSTREL_EXPORT Cc : public Generics::AddressList
{
public:
    /** Makes an empty Cc header. */
    Cc();
    /** Destroys the header. */
    ~Cc() override;
    const char *type() const override;
    /** Returns "Cc". */
    static const char *staticType();
};

/**
 * Bcc (RFC 5322 section 3.6.3): the recipients of blind copies. A Bcc
 * header that is not empty is written like any other; a program that
 * sends the message removes it first.
 *
 * \reentrant
 */
class OSTREL_EXPORT Bcc : public Generics::AddressList
{
public:
    /** Makes an empty Bcc header. */
    Bcc();
    /** Destroys the header. */
    ~Bcc() override;
    const char *type() const override;
    /** Returns "Bcc". */
    static const char *staticType();
};

/** Reply-To (RFC 5322 section 3.6.2): where replies go instead of the From addresses. \reentrant */
class OSTREL_EXPORT ReplyTo : public Generics::AddressList
{
public:
    /** Makes an empty Reply-To header. */
    ReplyTo();
    /** Destroys the header. */
    ~ReplyTo() override;
    const char *type() const override;
    /** Returns "Reply-To". */
    static const char *staticType();
};

class MailCopiesToPrivate;

/**
 * Mail-Copies-To (the Usenet convention of draft-ietf-usefor-mail-copies-to):
 * whether and where to send a
 * copy of a follow-up by mail: "poster" (or "always") to the author,
 * "nobody" (or "never") to no one, or an address list. The keywords count
 * only when they fill the whole value, ignoring case.
 *
 * \reentrant
 */
class OSTREL_EXPORT MailCopiesTo : public Generics::AddressList
{
public:
    /** Makes an empty header. */
    MailCopiesTo();
    /** Destroys the header. */
    ~MailCopiesTo() override;

    /** Returns the addresses, else "poster" or "nobody"; only the name for an empty header. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Returns the addresses for display, else "poster" or "nobody", else an empty string. */
    QString asUnicodeString() const override;
    /** Removes the addresses and the keyword. */
    void clear() override;
    /** Returns whether the header holds neither addresses nor a keyword. */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Mail-Copies-To". */
    static const char *staticType();

    /** Returns whether copies are wanted: "poster" or any address. */
    bool alwaysCopy() const;
    /** Makes the value "poster", removing the addresses. */
    void setAlwaysCopy();
    /** Returns whether no copies are wanted ("nobody"). */
    bool neverCopy() const;
    /** Makes the value "nobody", removing the addresses. */
    void setNeverCopy();

private:
    Q_DECLARE_PRIVATE(MailCopiesTo)
};

/** From (RFC 5322 section 3.6.2): the authors, one or more mailboxes. \reentrant */
class OSTREL_EXPORT From : public Generics::MailboxList
{
public:
    /** Makes an empty From header. */
    From();
    /** Destroys the header. */
    ~From() override;
    const char *type() const override;
    /** Returns "From". */
    static const char *staticType();
};

class ReturnPathPrivate;

/**
 * Return-Path (RFC 5322 section 3.6.7): one address in angle brackets, or
 * the empty path "<>" (RFC 5321 section 4.4). A display name read with it
 * is dropped (a debug message) and never written.
 *
 * \reentrant
 */
class OSTREL_EXPORT ReturnPath : public Generics::Address
{
public:
    /** Makes an empty header. */
    ReturnPath();
    /** Destroys the header. */
    ~ReturnPath() override;

    /** Returns "<" address ">", or "<>" for the null path; empty for an empty header. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    /** Returns whether the header holds neither an address nor the null path "<>". */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Return-Path". */
    static const char *staticType();

private:
    Q_DECLARE_PRIVATE(ReturnPath)
};

class ContentTransferEncodingPrivate;

/**
 * Content-Transfer-Encoding (RFC 2045 section 6), with the state of the
 * node's body: whether it is held decoded (and so must be encoded when
 * written) or as it travels.
 *
 * A body read from a message is held as it travelled: after reading,
 * isDecoded() is true only for 7bit and 8bit (and unknown words, which
 * count as 7bit and are written back as they were). A body a program sets
 * is held decoded (the default); setEncoding() then picks the encoding
 * that Content::encodedContent() applies (quoted-printable or base64).
 *
 * \reentrant
 */
class OSTREL_EXPORT ContentTransferEncoding : public Generics::Token
{
public:
    /** Makes an empty header: 7bit, decoded, not written until an encoding is set. */
    ContentTransferEncoding();
    /** Destroys the header. */
    ~ContentTransferEncoding() override;

    /** Makes the header empty again: 7bit, decoded. */
    void clear() override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Content-Transfer-Encoding". */
    static const char *staticType();

    /** Returns the encoding; Encoding7Bit for an empty header or an unknown word. */
    contentEncoding encoding() const;
    /**
     * Sets the encoding to \a e and the written token to its name; a value
     * outside the enumeration keeps the token as it was. Whether the body
     * is held decoded does not change.
     */
    void setEncoding(contentEncoding e);
    /** Returns whether the node's body is held decoded. */
    bool isDecoded() const;
    /**
     * Records whether the node's body is held decoded (\a isDecoded) or
     * as it travels; Content calls this when it decodes or sets a body.
     */
    void setDecoded(bool isDecoded = true);
    /**
     * Returns whether a body held decoded must be encoded before it is
     * written: true for quoted-printable and base64 bodies held decoded.
     */
    bool needToEncode() const;

private:
    Q_DECLARE_PRIVATE(ContentTransferEncoding)
};

class ContentTypePrivate;

/**
 * Content-Type (RFC 2045 section 5): the media type "type/subtype" and its
 * parameters (charset, boundary, name, ...).
 *
 * The media type is stored in lower case when read, and compared ignoring
 * case. A node without a Content-Type is text/plain; charset=us-ascii
 * (RFC 2045 section 5.2): Content::parse() fills that in, and the is...()
 * text tests count an empty header as text/plain. A value whose type or
 * subtype cannot be read leaves the header empty; one whose parameter
 * list is broken keeps the media type and loses the parameters, its
 * category stays CategorySingle, and parse() returns false.
 *
 * \reentrant
 */
class OSTREL_EXPORT ContentType : public Generics::Parametrized
{
public:
    /** Makes an empty header. */
    ContentType();
    /** Destroys the header. */
    ~ContentType() override;

    /** Returns "type/subtype", then "; " and the parameters; empty for an empty header. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Removes the media type and the parameters; the category becomes CategorySingle. */
    void clear() override;
    /** Returns whether the header holds no media type. */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Content-Type". */
    static const char *staticType();

    /** Returns "type/subtype", such as "text/plain"; empty for an empty header. */
    QByteArray mimeType() const;
    /** Returns the type before the "/", such as "text". */
    QByteArray mediaType() const;
    /** Returns the subtype after the "/", such as "plain"; empty when there is no "/". */
    QByteArray subType() const;
    /**
     * Sets the media type to \a mimeType ("type/subtype", stored as given)
     * and the category to CategoryContainer for a multipart type, else to
     * CategorySingle.
     */
    void setMimeType(const QByteArray &mimeType);
    /** Returns whether the type before the "/" is \a mediatype, ignoring case; false for null. */
    bool isMediatype(const char *mediatype) const;
    /** Returns whether the subtype is \a subtype, ignoring case; false for null. */
    bool isSubtype(const char *subtype) const;
    /** Returns whether the media type is \a mimeType ("type/subtype"), ignoring case; false for null. */
    bool isMimeType(const char *mimeType) const;
    /** Returns whether the type is text/ anything, or the header is empty. */
    bool isText() const;
    /** Returns whether the type is text/plain, or the header is empty. */
    bool isPlainText() const;
    /** Returns whether the type is text/html. */
    bool isHTMLText() const;
    /** Returns whether the type is image/ anything. */
    bool isImage() const;
    /** Returns whether the type is multipart/ anything (RFC 2046 section 5.1). */
    bool isMultipart() const;
    /** Returns whether the type is message/partial (RFC 2046 section 5.2.2). */
    bool isPartial() const;

    /** Returns the charset parameter as written; "ISO-8859-1" when there is none. */
    QByteArray charset() const;
    /** Sets the charset parameter to \a s. */
    void setCharset(const QByteArray &s);
    /** Returns the boundary parameter of a multipart (RFC 2046 section 5.1.1); empty when absent. */
    QByteArray boundary() const;
    /**
     * Sets the boundary parameter to \a s; see multiPartBoundary() for a
     * fresh one. A boundary that RFC 2046 section 5.1.1 does not allow
     * (empty, over 70 characters, a character outside its set such as CR
     * or LF, a space at the end) is refused: a fresh one is set instead,
     * with a warning on the "ostrel" logging category.
     */
    void setBoundary(const QByteArray &s);
    /** Returns the name parameter, the file name older mailers give; empty when absent. */
    QString name() const;
    /**
     * Sets the name parameter to \a s, and \a cs as the charset in which
     * the header's non-ASCII parameter values are written (UTF-8 where
     * \a cs cannot hold them).
     */
    void setName(const QString &s, const QByteArray &cs);
    /** Returns the id parameter of a message/partial (RFC 2046 section 5.2.2); empty when absent. */
    QByteArray id() const;
    /** Sets the id parameter to \a s. */
    void setId(const QByteArray &s);
    /** Returns the number parameter of a message/partial (RFC 2046 section 5.2.2); -1 when absent, 0 when no number. */
    int partialNumber() const;
    /** Returns the total parameter of a message/partial; -1 when absent, 0 when no number. */
    int partialCount() const;
    /** Sets the total parameter to \a total and the number parameter to \a number. */
    void setPartialParams(int total, int number);

    /** Returns where the node stands in the tree; see contentCategory. */
    contentCategory category() const;
    /** Sets the category to \a c; Content sets it when it builds or reads a tree. */
    void setCategory(contentCategory c);

private:
    Q_DECLARE_PRIVATE(ContentType)
};

class ContentDispositionPrivate;

/**
 * Content-Disposition (RFC 2183): "inline" or "attachment" and parameters
 * such as filename. A disposition type other than those two leaves the
 * header empty (parse() returns false); a broken parameter list keeps the
 * type and loses the parameters.
 *
 * \reentrant
 */
class OSTREL_EXPORT ContentDisposition : public Generics::Parametrized
{
public:
    /** Makes an empty header (DispositionNone). */
    ContentDisposition();
    /** Destroys the header. */
    ~ContentDisposition() override;

    /** Returns "inline" or "attachment", then "; " and the parameters; empty for DispositionNone. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Sets DispositionNone and removes the parameters. */
    void clear() override;
    /** Returns whether the disposition is DispositionNone. */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Content-Disposition". */
    static const char *staticType();

    /** Returns the disposition. */
    contentDisposition disposition() const;
    /** Sets the disposition to \a disp; DispositionNone makes the header empty. */
    void setDisposition(contentDisposition disp);
    /**
     * Returns the filename parameter (RFC 2183 section 2.3), decoded from
     * RFC 2231 form. It is the sender's suggestion: a program that saves
     * the part reduces it to a safe name first (see examples/saveattachments.cpp).
     */
    QString filename() const;
    /** Sets the filename parameter to \a filename. */
    void setFilename(const QString &filename);

private:
    Q_DECLARE_PRIVATE(ContentDisposition)
};

/** Keywords (RFC 5322 section 3.6.5): a comma-separated list of phrases. \reentrant */
class OSTREL_EXPORT Keywords : public Generics::PhraseList
{
public:
    /** Makes an empty Keywords header. */
    Keywords();
    /** Destroys the header. */
    ~Keywords() override;
    const char *type() const override;
    /** Returns "Keywords". */
    static const char *staticType();
};

class DatePrivate;

/**
 * Date (RFC 5322 section 3.6.1): a point in time with the sender's zone
 * offset.
 *
 * Reading accepts the date-time of RFC 5322 section 3.3 and the obsolete
 * forms of section 4.3 (named and military zones, two- and three-digit
 * years), the layout of asctime() and, as a last resort,
 * "dd/MM/yy HH:mm:ss" in local time. A value that is none of these leaves
 * the header empty. The offset of the value is kept: dateTime() returns
 * it in that offset, and as7BitString() writes it so ("-0000", an unknown
 * zone, reads as +0000).
 *
 * \reentrant
 */
class OSTREL_EXPORT Date : public Generics::Structured
{
public:
    /** Makes an empty header. */
    Date();
    /** Destroys the header. */
    ~Date() override;

    /** Returns the date as RFC 5322 section 3.3 writes it: "Tue, 01 Dec 2026 09:15:00 +0100". */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    /** Returns whether the header holds no valid date. */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Date". */
    static const char *staticType();

    /**
     * Returns the date and time, in the offset it was given with; invalid
     * for an empty header and for a value that is no date-time. Such a value
     * is kept and written back as it stands, so isEmpty() is false for it.
     */
    QDateTime dateTime() const;
    /** Sets the date and time to \a dt, written in its own offset (local time for a local \a dt). */
    void setDateTime(const QDateTime &dt);
    /** Returns the number of calendar days from the date to today; positive in the past. */
    int ageInDays() const;

private:
    Q_DECLARE_PRIVATE(Date)
};

class NewsgroupsPrivate;

/**
 * Newsgroups (RFC 5536 section 3.1.4): the groups an article is posted to,
 * separated by commas. Names are kept as the bytes that stand between the
 * commas and white space, not checked against the grammar of group names.
 *
 * \reentrant
 */
class OSTREL_EXPORT Newsgroups : public Generics::Structured
{
public:
    /** Makes an empty list. */
    Newsgroups();
    /** Destroys the header. */
    ~Newsgroups() override;

    /** Returns the groups joined by ","; empty for an empty list. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Reads the groups from \a s as UTF-8 (RFC 5536 allows UTF-8 names); \a b is ignored. */
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    /** Returns the groups joined by ",", read as UTF-8. */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the list holds no group. */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Newsgroups". */
    static const char *staticType();

    /** Returns the group names. */
    QVector<QByteArray> groups() const;
    /** Sets the group names to \a groups. */
    void setGroups(const QVector<QByteArray> &groups);
    /** Returns whether the article goes to more than one group. */
    bool isCrossposted() const;

private:
    Q_DECLARE_PRIVATE(Newsgroups)
};

/** Followup-To (RFC 5536 section 3.2.6): the groups that follow-ups go to. \reentrant */
class OSTREL_EXPORT FollowUpTo : public Newsgroups
{
public:
    /** Makes an empty Followup-To header. */
    FollowUpTo();
    /** Destroys the header. */
    ~FollowUpTo() override;
    const char *type() const override;
    /** Returns "Followup-To". */
    static const char *staticType();
};

class LinesPrivate;

/**
 * Lines (RFC 1036 section 2.2.12): the number of lines of an article's
 * body. What follows the digits is ignored; a value without digits leaves
 * the header empty.
 *
 * \reentrant
 */
class OSTREL_EXPORT Lines : public Generics::Structured
{
public:
    /** Makes an empty header. */
    Lines();
    /** Destroys the header. */
    ~Lines() override;

    /** Returns the number in decimal; empty for an empty header. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    /** Returns the number in decimal; empty for an empty header. */
    QString asUnicodeString() const override;
    void clear() override;
    /** Returns whether the header holds no number. */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Lines". */
    static const char *staticType();

    /** Returns the number of lines; -1 for an empty header. */
    int numberOfLines() const;
    /** Sets the number of lines to \a lines; -1 makes the header empty. */
    void setNumberOfLines(int lines);

private:
    Q_DECLARE_PRIVATE(Lines)
};

class ControlPrivate;

/**
 * Control (RFC 5536 section 3.2.3, RFC 5537 section 5): a news control
 * command, its first word, and its arguments, the rest of the value kept
 * as it stands.
 *
 * \reentrant
 */
class OSTREL_EXPORT Control : public Generics::Structured
{
public:
    /** Makes an empty header. */
    Control();
    /** Destroys the header. */
    ~Control() override;

    /** Returns the command, then a space and the arguments when there are any. */
    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    /** Returns whether the header holds no command. */
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    /** Returns "Control". */
    static const char *staticType();

    /** Returns the command word, such as "cancel", as written. */
    QByteArray controlType() const;
    /** Returns the arguments after the command word. */
    QByteArray parameter() const;
    /** Returns whether the command is "cancel" (RFC 5537 section 5.3), ignoring case. */
    bool isCancel() const;
    /** Makes this a "cancel" of the article \a msgid, given in wire form ("<id@host>"). */
    void setCancel(const QByteArray &msgid);

private:
    Q_DECLARE_PRIVATE(Control)
};

/**
 * Returns a new, empty header of the class for the name \a type (compared
 * ignoring ASCII case, the whole name), such as a Headers::To for "to";
 * null for a name without a class of its own (use Generic for those).
 * The caller owns the header.
 * \threadsafe
 */
OSTREL_EXPORT Base *createHeader(const QByteArray &type);
/**
 * As createHeader(const QByteArray &), for the \a len bytes at \a type,
 * which need no NUL; the name ends at a NUL within them. Null for a null
 * \a type or a \a len below 1.
 * \threadsafe
 */
OSTREL_EXPORT Base *createHeader(const char *type, int len);

} // namespace Headers
} // namespace Ostrel

#endif
