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
// The three enumerations have int as their underlying type, so that a value
// outside the table that a caller stores is well defined.
enum contentEncoding : int {
    Encoding7Bit,
    Encoding8Bit,
    EncodingQuotedPrintable,
    EncodingBase64,
    EncodingUUEncode,
    EncodingBinary
};

// Where a part stands in the content tree.
enum contentCategory : int {
    CategorySingle,
    CategoryContainer,
    CategoryMixedPart,
    CategoryAlternativePart
};

// RFC 2183 dispositions.
enum contentDisposition : int {
    DispositionNone,
    DispositionInline,
    DispositionAttachment
};

class BasePrivate;

/**
 * The root of every header class: the name (type), the RFC 2047 charset and
 * the conversions between the wire form and typed data.
 */
class OSTREL_EXPORT Base
{
public:
    virtual ~Base();

    /** Reads `len` raw bytes at `s` (no NUL needed) through the byte-string overload. */
    virtual void from7BitString(const char *s, unsigned int len);
    virtual void from7BitString(const QByteArray &s) = 0;
    /** The value in wire form, after "Name: " when `withHeaderType` is true. */
    virtual QByteArray as7BitString(bool withHeaderType = true) const = 0;
    virtual void fromUnicodeString(const QString &s, const QByteArray &b) = 0;
    virtual QString asUnicodeString() const = 0;
    virtual void clear() = 0;
    virtual bool isEmpty() const = 0;
    /** The header's name; "" for the generic bases. */
    virtual const char *type() const;

    /** The charset for RFC 2047 output: the stored one, else ISO-8859-1. */
    QByteArray rfc2047Charset() const;
    void setRFC2047Charset(const QByteArray &cs);
    /** Whether `t` names this header, ignoring case. */
    bool is(const char *t) const;
    /** Whether the name starts with "Content-" (RFC 2045 section 9), ignoring case. */
    bool isMimeHeader() const;

protected:
    /** type() followed by ": ". */
    QByteArray typeIntro() const;

    explicit Base(BasePrivate *dd);
    Base();

    BasePrivate *d_ptr;

private:
    Q_DISABLE_COPY(Base)
    Q_DECLARE_PRIVATE(Base)
};

namespace Generics {

class UnstructuredPrivate;

/** A header whose value is free text with RFC 2047 encoded-words (RFC 2822 section 3.2.6). */
class OSTREL_EXPORT Unstructured : public Base
{
public:
    Unstructured();
    ~Unstructured() override;

    using Base::from7BitString;
    void from7BitString(const QByteArray &s) override;
    QByteArray as7BitString(bool withHeaderType = true) const override;
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;

protected:
    explicit Unstructured(UnstructuredPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Unstructured)
};

class StructuredPrivate;

/** A header whose value follows a grammar; `parse` reads it into typed data. */
class OSTREL_EXPORT Structured : public Base
{
public:
    ~Structured() override;

    void from7BitString(const char *s, unsigned int len) override;
    void from7BitString(const QByteArray &s) override;
    QString asUnicodeString() const override;
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    /** Reads the value in [scursor, send); true when it follows the header's grammar. */
    virtual bool parse(const char *&scursor, const char *const send, bool isCRLF = false) = 0;

protected:
    explicit Structured(StructuredPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Structured)
};

class AddressPrivate;

/** The common base of the headers made of address specifications. */
class OSTREL_EXPORT Address : public Structured
{
public:
    Address();
    ~Address() override;

protected:
    explicit Address(AddressPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Address)
};

class MailboxListPrivate;

/** A list of mailboxes (RFC 2822 section 3.4, mailbox-list). */
class OSTREL_EXPORT MailboxList : public Address
{
public:
    MailboxList();
    ~MailboxList() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    void addAddress(const Types::Mailbox &mbox);
    void addAddress(const QByteArray &address, const QString &displayName = QString());
    QVector<QByteArray> addresses() const;
    QStringList displayNames() const;
    QString displayString() const;
    QVector<Types::Mailbox> mailboxes() const;

protected:
    explicit MailboxList(MailboxListPrivate *dd);

private:
    Q_DECLARE_PRIVATE(MailboxList)
};

/** A mailbox list that expects one mailbox (RFC 2822 section 3.6.2, Sender). */
class OSTREL_EXPORT SingleMailbox : public MailboxList
{
public:
    SingleMailbox();
    ~SingleMailbox() override;

    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
};

class AddressListPrivate;

/** A list of addresses: mailboxes and groups (RFC 2822 section 3.4, address-list). */
class OSTREL_EXPORT AddressList : public Address
{
public:
    AddressList();
    ~AddressList() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    void addAddress(const Types::Mailbox &mbox);
    void addAddress(const QByteArray &address, const QString &displayName = QString());
    QVector<QByteArray> addresses() const;
    QStringList displayNames() const;
    QString displayString() const;
    QVector<Types::Mailbox> mailboxes() const;

protected:
    explicit AddressList(AddressListPrivate *dd);

private:
    Q_DECLARE_PRIVATE(AddressList)
};

class IdentPrivate;

/** A list of message identifiers (RFC 2822 section 3.6.4). */
class OSTREL_EXPORT Ident : public Address
{
public:
    Ident();
    ~Ident() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** Copies the charset and the identifiers of `ident`. */
    void fromIdent(const Ident *ident);
    /** The identifiers without angle brackets. */
    QVector<QByteArray> identifiers() const;
    /** Appends an identifier given with or without angle brackets. */
    void appendIdentifier(const QByteArray &id);

protected:
    explicit Ident(IdentPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Ident)
};

class SingleIdentPrivate;

/** One message identifier (RFC 2822 section 3.6.4, msg-id). */
class OSTREL_EXPORT SingleIdent : public Ident
{
public:
    SingleIdent();
    ~SingleIdent() override;

    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** The first identifier without angle brackets; null when there is none. */
    QByteArray identifier() const;
    void setIdentifier(const QByteArray &id);

protected:
    explicit SingleIdent(SingleIdentPrivate *dd);

private:
    Q_DECLARE_PRIVATE(SingleIdent)
};

class TokenPrivate;

/** A header whose value is one RFC 2045 token. */
class OSTREL_EXPORT Token : public Structured
{
public:
    Token();
    ~Token() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    QByteArray token() const;
    void setToken(const QByteArray &t);

protected:
    explicit Token(TokenPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Token)
};

class PhraseListPrivate;

/** A comma-separated list of phrases (RFC 2822 section 3.6.5, keywords). */
class OSTREL_EXPORT PhraseList : public Structured
{
public:
    PhraseList();
    ~PhraseList() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    QStringList phrases() const;

private:
    Q_DECLARE_PRIVATE(PhraseList)
};

class DotAtomPrivate;

/** A header whose value is one dot-atom (RFC 2822 section 3.2.4). */
class OSTREL_EXPORT DotAtom : public Structured
{
public:
    DotAtom();
    ~DotAtom() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

private:
    Q_DECLARE_PRIVATE(DotAtom)
};

class ParametrizedPrivate;

/** A structured value ending in name=value parameters (RFC 2045 section 5.1, RFC 2231). */
class OSTREL_EXPORT Parametrized : public Structured
{
public:
    Parametrized();
    ~Parametrized() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

    /** The value of parameter `key` (any case); empty when absent. */
    QString parameter(const QString &key) const;
    bool hasParameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);

protected:
    explicit Parametrized(ParametrizedPrivate *dd);

private:
    Q_DECLARE_PRIVATE(Parametrized)
};

} // namespace Generics

class GenericPrivate;

/** An unstructured header with a name of its own, for every name without a class. */
class OSTREL_EXPORT Generic : public Generics::Unstructured
{
public:
    Generic();
    /** A header named by the first `len` characters of `t` (up to its NUL when `len` < 0). */
    explicit Generic(const char *t, int len = -1);
    ~Generic() override;

    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;

    void setType(const char *type, int len = -1);

private:
    Q_DECLARE_PRIVATE(Generic)
};

// RFC 2822 section 3.6.5
class OSTREL_EXPORT Subject : public Generics::Unstructured
{
public:
    Subject();
    ~Subject() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2045 section 8
class OSTREL_EXPORT ContentDescription : public Generics::Unstructured
{
public:
    ContentDescription();
    ~ContentDescription() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2557 section 4.2
class OSTREL_EXPORT ContentLocation : public Generics::Unstructured
{
public:
    ContentLocation();
    ~ContentLocation() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 1036 section 2.2.8
class OSTREL_EXPORT Organization : public Generics::Unstructured
{
public:
    Organization();
    ~Organization() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 5536 section 3.2.13
class OSTREL_EXPORT UserAgent : public Generics::Unstructured
{
public:
    UserAgent();
    ~UserAgent() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2045 section 4
class OSTREL_EXPORT MIMEVersion : public Generics::DotAtom
{
public:
    MIMEVersion();
    ~MIMEVersion() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.4
class OSTREL_EXPORT MessageID : public Generics::SingleIdent
{
public:
    MessageID();
    ~MessageID() override;
    const char *type() const override;
    static const char *staticType();

    /** A new identifier: a unique token "@" `fqdn`. */
    void generate(const QByteArray &fqdn);
};

class ContentIDPrivate;

// RFC 2045 section 7; also accepts a bare dot-atom in angle brackets.
class OSTREL_EXPORT ContentID : public Generics::SingleIdent
{
public:
    ContentID();
    ~ContentID() override;
    const char *type() const override;
    static const char *staticType();
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;

protected:
    explicit ContentID(ContentIDPrivate *dd);

private:
    Q_DECLARE_PRIVATE(ContentID)
};

// RFC 1036 section 2.2.12
class OSTREL_EXPORT Supersedes : public Generics::SingleIdent
{
public:
    Supersedes();
    ~Supersedes() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.4
class OSTREL_EXPORT InReplyTo : public Generics::Ident
{
public:
    InReplyTo();
    ~InReplyTo() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.4
class OSTREL_EXPORT References : public Generics::Ident
{
public:
    References();
    ~References() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.2
class OSTREL_EXPORT Sender : public Generics::SingleMailbox
{
public:
    Sender();
    ~Sender() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.3
class OSTREL_EXPORT To : public Generics::AddressList
{
public:
    To();
    ~To() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.3
class OSTREL_EXPORT Cc : public Generics::AddressList
{
public:
    Cc();
    ~Cc() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.3
class OSTREL_EXPORT Bcc : public Generics::AddressList
{
public:
    Bcc();
    ~Bcc() override;
    const char *type() const override;
    static const char *staticType();
};

// RFC 2822 section 3.6.2
class OSTREL_EXPORT ReplyTo : public Generics::AddressList
{
public:
    ReplyTo();
    ~ReplyTo() override;
    const char *type() const override;
    static const char *staticType();
};

class MailCopiesToPrivate;

/** "poster", "nobody" or an address list (RFC 8315). */
class OSTREL_EXPORT MailCopiesTo : public Generics::AddressList
{
public:
    MailCopiesTo();
    ~MailCopiesTo() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    bool alwaysCopy() const;
    void setAlwaysCopy();
    bool neverCopy() const;
    void setNeverCopy();

private:
    Q_DECLARE_PRIVATE(MailCopiesTo)
};

// RFC 2822 section 3.6.3
class OSTREL_EXPORT From : public Generics::MailboxList
{
public:
    From();
    ~From() override;
    const char *type() const override;
    static const char *staticType();
};

class ReturnPathPrivate;

// RFC 2822 section 3.6.7: one angle address, possibly the empty path "<>".
class OSTREL_EXPORT ReturnPath : public Generics::Address
{
public:
    ReturnPath();
    ~ReturnPath() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

private:
    Q_DECLARE_PRIVATE(ReturnPath)
};

class ContentTransferEncodingPrivate;

// RFC 2045 section 6
class OSTREL_EXPORT ContentTransferEncoding : public Generics::Token
{
public:
    ContentTransferEncoding();
    ~ContentTransferEncoding() override;

    void clear() override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    contentEncoding encoding() const;
    void setEncoding(contentEncoding e);
    /** Whether the body is held decoded. */
    bool isDecoded() const;
    void setDecoded(bool isDecoded = true);
    /** Whether a decoded body must be encoded before it is written. */
    bool needToEncode() const;

private:
    Q_DECLARE_PRIVATE(ContentTransferEncoding)
};

class ContentTypePrivate;

// RFC 2045 section 5
class OSTREL_EXPORT ContentType : public Generics::Parametrized
{
public:
    ContentType();
    ~ContentType() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    QByteArray mimeType() const;
    QByteArray mediaType() const;
    QByteArray subType() const;
    void setMimeType(const QByteArray &mimeType);
    bool isMediatype(const char *mediatype) const;
    bool isSubtype(const char *subtype) const;
    bool isMimeType(const char *mimeType) const;
    bool isText() const;
    bool isPlainText() const;
    bool isHTMLText() const;
    bool isImage() const;
    bool isMultipart() const;
    bool isPartial() const;

    QByteArray charset() const;
    void setCharset(const QByteArray &s);
    QByteArray boundary() const;
    void setBoundary(const QByteArray &s);
    QString name() const;
    void setName(const QString &s, const QByteArray &cs);
    QByteArray id() const;
    void setId(const QByteArray &s);
    /** RFC 2046 section 5.2.2 message/partial parameters; -1 when absent. */
    int partialNumber() const;
    int partialCount() const;
    void setPartialParams(int total, int number);

    contentCategory category() const;
    void setCategory(contentCategory c);

private:
    Q_DECLARE_PRIVATE(ContentType)
};

class ContentDispositionPrivate;

// RFC 2183
class OSTREL_EXPORT ContentDisposition : public Generics::Parametrized
{
public:
    ContentDisposition();
    ~ContentDisposition() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    contentDisposition disposition() const;
    void setDisposition(contentDisposition disp);
    QString filename() const;
    void setFilename(const QString &filename);

private:
    Q_DECLARE_PRIVATE(ContentDisposition)
};

// RFC 2822 section 3.6.5
class OSTREL_EXPORT Keywords : public Generics::PhraseList
{
public:
    Keywords();
    ~Keywords() override;
    const char *type() const override;
    static const char *staticType();
};

class DatePrivate;

// RFC 2822 section 3.6.1
class OSTREL_EXPORT Date : public Generics::Structured
{
public:
    Date();
    ~Date() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    QDateTime dateTime() const;
    void setDateTime(const QDateTime &dt);
    /** Days from the date to today; positive in the past. */
    int ageInDays() const;

private:
    Q_DECLARE_PRIVATE(Date)
};

class NewsgroupsPrivate;

// RFC 5536 section 3.1.4
class OSTREL_EXPORT Newsgroups : public Generics::Structured
{
public:
    Newsgroups();
    ~Newsgroups() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void fromUnicodeString(const QString &s, const QByteArray &b) override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    QVector<QByteArray> groups() const;
    void setGroups(const QVector<QByteArray> &groups);
    /** Whether the article goes to more than one group. */
    bool isCrossposted() const;

private:
    Q_DECLARE_PRIVATE(Newsgroups)
};

// RFC 5536 section 3.2.6
class OSTREL_EXPORT FollowUpTo : public Newsgroups
{
public:
    FollowUpTo();
    ~FollowUpTo() override;
    const char *type() const override;
    static const char *staticType();
};

class LinesPrivate;

// RFC 1036 section 2.2.12
class OSTREL_EXPORT Lines : public Generics::Structured
{
public:
    Lines();
    ~Lines() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    QString asUnicodeString() const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    int numberOfLines() const;
    void setNumberOfLines(int lines);

private:
    Q_DECLARE_PRIVATE(Lines)
};

class ControlPrivate;

// RFC 5537 section 5
class OSTREL_EXPORT Control : public Generics::Structured
{
public:
    Control();
    ~Control() override;

    QByteArray as7BitString(bool withHeaderType = true) const override;
    void clear() override;
    bool isEmpty() const override;
    const char *type() const override;
    bool parse(const char *&scursor, const char *const send, bool isCRLF = false) override;
    static const char *staticType();

    QByteArray controlType() const;
    QByteArray parameter() const;
    bool isCancel() const;
    /** Makes this a "cancel" of the message `msgid` (wire form). */
    void setCancel(const QByteArray &msgid);

private:
    Q_DECLARE_PRIVATE(Control)
};

/** A new header of the class named `type` (any case); null for a name without a class. */
OSTREL_EXPORT Base *createHeader(const QByteArray &type);
/** As above for the `len` characters at `type`, which need no NUL. */
OSTREL_EXPORT Base *createHeader(const char *type, int len);

} // namespace Headers
} // namespace Ostrel

#endif
