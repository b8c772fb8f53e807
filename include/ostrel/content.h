#ifndef OSTREL_CONTENT_H
#define OSTREL_CONTENT_H

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <cstddef>

#include <ostrel/ostrel_export.h>
#include <ostrel/headers.h>
#include <ostrel/contentindex.h>
#include <ostrel/defect.h>

namespace Ostrel {

class ContentPrivate;
class Message;

/**
 * One MIME entity (RFC 2045) and the node of a content tree: a raw head, a
 * raw body, the header objects read from the head and, for multipart and
 * message/rfc822 bodies, the nodes of the sub-parts.
 *
 * A message is read in two steps, setContent() and parse(), and written
 * in two, assemble() and encodedContent():
 *
 * \snippet summary.cpp read
 *
 * All text a node stores uses "\n" as line end: convert input with
 * CRLFtoLF() first, and take encodedContent(true) for transport.
 *
 * Ownership: a node owns its header objects and its sub-parts and deletes
 * them; headers and nodes handed to appendHeader(), setHeader(),
 * addContent() and replaceContent() become the node's. The pointers that
 * headers(), contents() and the accessors return stay the node's.
 *
 * Create-on-read: the header accessors (contentType() and the others,
 * Message::subject() and its kind) create an empty header when there is
 * none and \a create is true, their default; so do several functions that
 * read a node (decodedContent(), decodedText(), textContent(), size(),
 * encodedBody()). An empty header is not written, but it is in headers().
 * Pass false when only reading. decodedText() also decodes a text body in
 * place (see below). So even a node that is only read is changed: a tree
 * is used by one thread at a time.
 *
 * What a program does not change is written back as the bytes it was
 * read from (see assemble()), so that a message read and saved is the
 * same bytes; normalize() writes a tree by the writer's rules instead.
 * The frozen flag (setFrozen()) keeps a node and its sub-parts as they
 * were read whatever changes in them.
 *
 * \reentrant
 */
class OSTREL_EXPORT Content
{
public:
    /**
     * Makes an empty node below \a parent. The node is not added to
     * \a parent's sub-parts; addContent() does that (and sets the parent).
     */
    explicit Content(Content *parent = nullptr);
    /** Destroys the node, its headers and its sub-parts. */
    virtual ~Content();

    /**
     * Allocates the \a size bytes of a node made with new, and the room of
     * its private data beside them, so that the two take one allocation.
     * A node made otherwise (on the stack, say) allocates its private data
     * apart.
     */
    static void *operator new(std::size_t size);
    /** Frees the memory at \a block that operator new() allocated. */
    static void operator delete(void *block);
    /** Places a node at \a where (placement new, as QSharedPointer::create() uses it). */
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    /** The counterpart of the placement operator new(); frees nothing. */
    static void operator delete(void *, void *) noexcept {}

    /**
     * Returns the head written from the header list: each header that is
     * not empty, folded (foldHeader()), a line break inside a value turned
     * into a fold, lines ended by "\n". Message and NewsArticle add the
     * headers they require first.
     */
    virtual QByteArray assembleHeaders();

    /** Returns whether the node has a head, a body or sub-parts. */
    bool hasContent() const;
    /**
     * Sets the raw head and body from the entity \a s (lines ended by
     * "\n"), split at the first empty line; parse() then reads them. The
     * header objects and sub-parts stay as they were until parse(). The
     * bytes of \a s are shared, not copied, and so are they by the
     * sub-parts that parse() makes: each holds its part of them, and keeps
     * them alive when taken out of the tree.
     */
    void setContent(const QByteArray &s);
    /**
     * Reads the raw head into headers (replacing those the node had) and
     * the body into sub-parts: a multipart body is split at its
     * boundary (RFC 2046 section 5.1), a message/rfc822 body becomes an
     * encapsulated Message (RFC 2046 section 5.2.1), down to 1024 levels
     * (deeper bodies stay unparsed, a warning on the "ostrel" logging
     * category). The delimiters of all levels are found in one pass over
     * the body, so the cost does not grow with the depth. A node without a Content-Type gets text/plain;
     * charset=us-ascii (RFC 2045 section 5.2); a multipart that cannot be
     * split (no boundary, no delimiter) becomes text/plain. Bad input never
     * throws: what was tolerated is logged as debug messages. Bodies stay
     * encoded as read.
     *
     * The head is only cut into fields here: a header object is made of
     * its field, and its value read, the first time a program asks for it
     * (headers(), headerByType(), header() and the accessors), so a header
     * that is never asked for costs nothing but the cut. A program sees the
     * same values as if all had been read at once; the debug messages of a
     * value come when it is read, and the defects of the head when they are
     * asked for (defects()).
     */
    void parse();

    /** Returns whether the node is frozen: kept as it was read. */
    bool isFrozen() const;
    /**
     * Freezes the node (\a frozen true) or thaws it. A frozen node that
     * was read is written as the bytes it was read from, whatever changed
     * in it or below it, and assemble() leaves it alone; one that a program
     * built writes its head and body as they stand. Freezing works before
     * and after parse(), which passes the flag on to the sub-parts it makes.
     */
    void setFrozen(bool frozen = true);
    /**
     * Makes the node ready to be written, the sub-parts first, then the
     * node itself. Call it after changing headers or parts and before
     * encodedContent().
     *
     * What the program did not change is written as it was read: a
     * header that no setter changed goes out as its bytes (name, folds,
     * quoting and all), a head whose headers are all so as the head read
     * (lines that are no field and repeated fields included), a body, a
     * multipart's delimiter lines, preamble and epilogue, and whole parts
     * as they were read. Reading does not count as a change: decoding a
     * body or asking for a header with \a create true leaves the bytes
     * written alone, and a header made on such a read is not written until
     * it is given a value. What the program changed is written by the
     * writer's rules, and only so far as the change reaches:
     *
     * - A header it set or made is folded (foldHeader()), encoded where it
     *   needs it, no line over 998 octets and no control byte in it; the
     *   rest of the head stays as read.
     * - A leaf whose body it set and holds decoded under 7bit, 8bit or no
     *   Content-Transfer-Encoding (which means 7bit) gets a transfer
     *   encoding that can carry it when the one it has cannot: 7bit
     *   carries no 8-bit byte, and neither carries a NUL, a lone CR or
     *   lines over 998 octets (RFC 2045 sections 2.7, 2.8 and 6, RFC 5322
     *   section 2.1.1). Text gets quoted-printable or base64, whichever its
     *   bytes suit, other data base64. A body held in its transfer
     *   encoding, or under one the library does not know, is written as
     *   it stands.
     * - A multipart whose members it added, removed or replaced gets its
     *   delimiter lines written anew; one whose members changed inside
     *   keeps its lines as read. It gets a new boundary when it has none,
     *   or when a line of what is written anew inside it would begin with
     *   "--" and the boundary (RFC 2046 section 5.1.1).
     * - A message that a program built, or whose MIME headers it changed,
     *   gets "MIME-Version: 1.0" when it has none (Message::assembleHeaders()).
     *
     * normalize() has every head and body written by the rules instead. A
     * frozen node and what lies below it are left alone.
     */
    void assemble();

    /**
     * Makes assemble() write this node and every node below it by the
     * writer's rules, as if a program had built them: each head from its
     * header objects (folded, encoded where needed, parameter values in
     * the library's quoting, the Content-Type that a part without one is
     * read with written out, a second header that may stand once left
     * out), each multipart's delimiter lines anew, and each body in a
     * transfer encoding that can carry it. Without it, assemble() writes
     * what the program did not change as it was read; call it for
     * canonical output.
     */
    void normalize();

    /** Removes the headers, the sub-parts (deleting them), the head and the body. */
    void clear();
    /**
     * Removes the sub-parts and the encapsulated message, deleting the
     * sub-parts when \a del is true; with false the caller owns them from
     * then on, and their parent pointer still names this node.
     */
    void clearContents(bool del = true);

    /** Returns the raw head, lines ended by "\n" (as read, or as assemble() wrote it). */
    QByteArray head() const;
    /** Sets the raw head to \a head, adding a final "\n" when it has none; parse() reads it. */
    void setHead(const QByteArray &head);

    /** Returns the header objects in order, each made when it is not yet (see parse()); the node owns them. */
    QVector<Headers::Base *> headers() const;
    /** Returns the first header named \a type (ignoring case), or null. The node owns it. */
    Headers::Base *headerByType(const char *type) const;
    /** Returns every header named \a type (ignoring case), in order. */
    QVector<Headers::Base *> headersByType(const char *type) const;

    /**
     * Returns the first header of class T; when there is none and
     * \a create is true, a new empty one is appended to the list and
     * returned. A header of another class with the same name (a
     * Headers::Generic, say) is not returned as a T. The node owns it.
     */
    template <typename T>
    T *header(bool create = false);

    /**
     * Puts \a h in place of the first header of its name (which is
     * deleted), at the end of the list; the node takes ownership of \a h.
     * A header already in the list only moves to the end.
     */
    void setHeader(Headers::Base *h);
    /** Appends \a h to the header list; the node takes ownership of it. */
    void appendHeader(Headers::Base *h);
    /**
     * Removes and deletes the first header named \a type (ignoring case);
     * returns whether there was one. Pointers to it dangle afterwards.
     */
    bool removeHeader(const char *type);
    /** Returns whether a header named \a type (ignoring case) is there. */
    bool hasHeader(const char *type) const;

    /** Returns the Content-Type header, created empty when there is none and \a create is true; else null. */
    Headers::ContentType *contentType(bool create = true);
    /** Returns the Content-Transfer-Encoding header, created when there is none and \a create is true. */
    Headers::ContentTransferEncoding *contentTransferEncoding(bool create = true);
    /** Returns the Content-Disposition header, created when there is none and \a create is true. */
    Headers::ContentDisposition *contentDisposition(bool create = true);
    /** Returns the Content-Description header, created when there is none and \a create is true. */
    Headers::ContentDescription *contentDescription(bool create = true);
    /** Returns the Content-Location header, created when there is none and \a create is true. */
    Headers::ContentLocation *contentLocation(bool create = true);
    /** Returns the Content-ID header, created when there is none and \a create is true. */
    Headers::ContentID *contentID(bool create = true);

    /**
     * Returns the file name the sender gave this part, decoded (RFC 2047
     * encoded-words, RFC 2231 values): the Content-Disposition filename
     * parameter (RFC 2183 section 2.3), else the Content-Type name
     * parameter; empty when it has neither. It is the sender's text: pass
     * it through safeFileName() before it names a file. Creates no header.
     */
    QString fileName() const;

    /**
     * Returns the size of the body as it would travel: for a base64 body
     * held decoded, the size of its encoded form; otherwise the stored size
     * (a body read from a message is stored as it travelled). Sub-parts do
     * not count.
     */
    int size();
    /** Returns the bytes this node holds: the head, and the body or the sub-parts' storage sizes. */
    int storageSize() const;
    /** Returns the number of lines of the body and the sub-parts (their heads included; this node's head only below the top). */
    int lineCount() const;

    /**
     * Returns the raw body: as read (still transfer-encoded) or as set.
     * Empty for a multipart or message/rfc822 node after parse(), whose
     * body lives in its sub-parts. A body read by parse() is copied out of
     * the message's bytes for each call; decodedContent() and decodedSize()
     * read it in place.
     */
    QByteArray body() const;
    /**
     * Sets the raw body to \a body. The Content-Transfer-Encoding says how
     * it is taken: a body set by a program is normally held decoded (the
     * default), and a quoted-printable or base64 encoding is applied on
     * output. Without a Content-Transfer-Encoding, or under 7bit or 8bit,
     * assemble() chooses one that can carry the bytes.
     */
    void setBody(const QByteArray &body);
    /** Returns the text before the first delimiter line of a multipart (RFC 2046 section 5.1.1). */
    QByteArray preamble() const;
    /** Sets the preamble to \a preamble, written as it is before the first delimiter line. */
    void setPreamble(const QByteArray &preamble);
    /** Returns the text after the closing delimiter line of a multipart. */
    QByteArray epilogue() const;
    /** Sets the epilogue to \a epilogue, written as it is after the closing delimiter. */
    void setEpilogue(const QByteArray &epilogue);

    /**
     * Returns the whole entity in wire form: the head, an empty line and
     * encodedBody(); a node that nothing in or below changed since it was
     * read gives the bytes it was read from. Line ends are "\n", or CR LF
     * for transport when \a useCrLf is true (RFC 5322 section 2.1). Call
     * assemble() first when headers changed.
     */
    QByteArray encodedContent(bool useCrLf = false);
    /**
     * Returns the body in wire form: a body held decoded is encoded as its
     * Content-Transfer-Encoding says (quoted-printable, base64); sub-parts
     * are written between delimiter lines of the boundary, with preamble
     * and epilogue (RFC 2046 section 5.1.1); an encapsulated message is
     * written whole. A frozen node gives its body as read.
     */
    QByteArray encodedBody();
    /**
     * Returns the body with its transfer encoding undone: the bytes of an
     * attachment, for example, every one of them (a quoted-printable line
     * break is a line break of the data, RFC 2045 section 6.7). Empty for a
     * node without a body (a multipart, say). Of a message/rfc822 node, the
     * encapsulated message's bytes (RFC 2046 section 5.2.1), as
     * bodyAsMessage()->encodedContent() gives them.
     * Broken encoded data decodes as far as it can.
     */
    QByteArray decodedContent();
    /**
     * Returns the size of decodedContent() without holding the decoded
     * bytes: a base64 body is decoded a block at a time and only counted.
     * Unlike decodedContent(), it adds no Content-Transfer-Encoding header
     * to a node that has none.
     */
    int decodedSize();
    /**
     * Returns the text of a text/ node: the body decoded (transfer encoding,
     * then charset, RFC 2046 section 4.1.2); a null string for a node that
     * is not text. One final line end is removed; with \a trimText all
     * trailing white space, else with \a removeTrailingNewlines all
     * trailing line ends. The body is decoded in place and held decoded
     * from then on; a charset that Qt does not know reads in the locale's
     * charset, and the charset parameter stays as it is. Text with no
     * charset parameter or declared US-ASCII that holds 8-bit bytes anyway
     * reads as UTF-8 when those bytes are valid UTF-8, else as ISO-8859-1:
     * no byte becomes U+FFFD.
     */
    QString decodedText(bool trimText = false, bool removeTrailingNewlines = false);
    /**
     * Returns the text of this node as a person reads it: for text/html the plain text
     * that a mail reader's plain-text view shows (plainTextFromHtml()), for
     * text/plain; format=flowed the text with its soft line breaks undone
     * (plainTextFromFlowed(), honouring DelSp, RFC 3676), for other text what
     * decodedText() returns. Returns an empty string for a node that is not text.
     * Like decodedText(), holds the body decoded from its transfer encoding from
     * then on.
     *
     * \snippet readabletext.cpp readable
     */
    QString readableText();
    /**
     * Sets the body to the text \a s in the node's charset (the charset
     * parameter; ISO-8859-1 when there is none), held decoded. A charset
     * that Qt does not know is replaced by the locale's, in which the text
     * is then written. Set the charset first; assemble() then chooses a
     * transfer encoding that can carry the text, unless one was set:
     *
     * \snippet compose.cpp compose
     */
    void fromUnicodeString(const QString &s);

    /**
     * Returns the main text of this node: itself when it is text (or has
     * no Content-Type), else the first text part found depth-first; null
     * when there is none.
     */
    Content *textContent();
    /**
     * Returns the attachments below this node (see isAttachment()),
     * depth-first; the parts of a multipart/related and of an attachment
     * (a forwarded message) are not searched. A node that is an
     * attachment itself (a message that is one file as a whole) gives
     * itself. The node owns them.
     */
    QVector<Content *> attachments();

    /**
     * Returns the sub-parts: the members of a multipart, or the one
     * encapsulated message of a message/rfc822 node. The node owns them.
     */
    QVector<Content *> contents() const;
    /**
     * Adds \a content as the last sub-part, or the first when \a prepend
     * is true; this node takes ownership and becomes its parent. A node
     * that is not a multipart first becomes a multipart/mixed with a new
     * boundary; when it had a body or MIME headers, they move into a new
     * first member.
     */
    void addContent(Content *content, bool prepend = false);
    /**
     * Removes the sub-part \a content, deleting it when \a del is true
     * (else the caller owns it). When one member is left, this node takes
     * its place: its headers, body and sub-parts move up. Nothing happens
     * when \a content is no sub-part.
     */
    void removeContent(Content *content, bool del = false);
    /**
     * Deletes the sub-part \a oldContent and adds \a newContent, taking
     * ownership, at the end of the list. Nothing happens when \a oldContent
     * is no sub-part or is \a newContent.
     */
    void replaceContent(Content *oldContent, Content *newContent);

    /**
     * Changes the transfer encoding to \a e. A text body is decoded in
     * place and \a e applied when it is written; another body can only be
     * turned into base64 (RFC 2045 section 6.2), other encodings leave it
     * as it is.
     */
    void changeEncoding(Headers::contentEncoding e);

    /**
     * Returns the node at the part path \a index below this one, such as
     * "2.1"; this node itself for an empty index; null when there is no
     * such part.
     */
    Content *content(const ContentIndex &index) const;
    /** Returns the path of \a content below this node; an empty index when it is not below it. */
    ContentIndex indexForContent(Content *content) const;
    /** Returns this node's path from the top of its tree; empty for the top itself. */
    ContentIndex index() const;

    /** Returns whether the node has no parent. */
    bool isTopLevel() const;
    /**
     * Makes \a parent this node's parent: the node leaves the sub-parts of
     * its former parent and joins those of \a parent (when that has
     * sub-parts already), which then owns it. Null detaches the node.
     */
    void setParent(Content *parent);
    /** Returns the parent, or null at the top. */
    Content *parent() const;
    /** Returns the top of the tree (this node when it has no parent). */
    Content *topLevel() const;

    /**
     * Returns whether the body is an encapsulated message: the media type is
     * message/rfc822, or message/global (RFC 6532 section 3.7), in any case.
     * In a multipart/digest a part without Content-Type is message/rfc822
     * (RFC 2046 section 5.1.5).
     */
    bool bodyIsMessage() const;
    /**
     * Returns the encapsulated message of a message/rfc822 or message/global
     * node after parse(); null otherwise. The node shares ownership; a message kept
     * after the node lets go of it becomes a top-level message.
     */
    QSharedPointer<Message> bodyAsMessage() const;

    /**
     * Returns what was found wrong in this node while it was read: the
     * defects of its head and body structure, and those of its body's
     * bytes, recorded when the body is decoded for the first time after
     * parse() (decodedContent(), decodedText(), readableText();
     * decodedSize() records none). The defects of the head are found at
     * the first call, which reads every value of the head as it was read
     * (parse() reads a value only when it is asked for): they are those of
     * the head as read, whatever the program changed since. Empty for a
     * node that a program built. A new parse() starts the list afresh.
     */
    QVector<Defect> defects() const;
    /**
     * Returns the defects of this node and of every node below it (the
     * members of a multipart, an encapsulated message), depth first, each
     * with its part() set to the node's path relative to this one. The
     * defects of a body's bytes are there once it was decoded (see
     * defects()), so decode every leaf first to have them all:
     *
     * \snippet summary.cpp defects
     */
    QVector<Defect> subtreeDefects() const;

    /** Returns "ISO-8859-1", the charset assumed where none is named. \threadsafe */
    static QByteArray defaultCharset();

protected:
    /** The private data. */
    ContentPrivate *d_ptr;

private:
    Q_DISABLE_COPY(Content)
    // Appends a header that header() made on a read; it is written once
    // the program sets it.
    void appendCreatedHeader(Headers::Base *h);
    // The next header at or after index @p from named @p type, its index
    // left in @p from; null when there is none. Only the header found is
    // made of the field it was read from.
    Headers::Base *nextHeaderNamed(const char *type, int &from) const;
    ContentPrivate *d_func() { return d_ptr; }
    const ContentPrivate *d_func() const { return d_ptr; }
    friend class ContentPrivate;
};

template <typename T>
T *Content::header(bool create)
{
    // Another class may carry the same name: a Headers::Generic made by a
    // program, or one read from a line whose name holds a NUL byte after
    // the known name. Only an object of class T is handed out as a T.
    const char *const wanted = T::staticType();
    for (int from = 0; Headers::Base *h = nextHeaderNamed(wanted, from); ++from) {
        if (T *typed = dynamic_cast<T *>(h)) {
            return typed;
        }
    }
    if (!create) {
        return nullptr;
    }
    T *created = new T; // owned by this node from here on
    appendCreatedHeader(created);
    return created;
}

/**
 * The root of an e-mail message (RFC 5322), with shortcuts to the
 * message-level headers. Each shortcut returns the header of its class,
 * created empty when there is none and \a create is true (the default);
 * pass false when only reading. The message owns the headers.
 *
 * Writing a message:
 *
 * \snippet compose.cpp compose
 *
 * \reentrant
 */
class OSTREL_EXPORT Message : public Content
{
public:
    /** Makes an empty message. */
    Message();
    /** Destroys the message and all its parts. */
    ~Message() override;

    /**
     * Makes sure Date and From exist (they are written once they have a
     * value: set them) and sets "MIME-Version: 1.0" when the message has
     * none and is new, or had no MIME header and now writes one by the
     * rules (RFC 2045 section 4); then writes the header list as Content
     * does. A MIME-Version read is kept as it stands.
     */
    QByteArray assembleHeaders() override;

    /**
     * Returns the part that holds the main body: the message itself when it
     * is not a multipart, else the first member, down through nested
     * multiparts; in a multipart/alternative the member of the media type
     * \a type (given in lower case). With a \a type, null when the main
     * body is of another type.
     */
    Content *mainBodyPart(const QByteArray &type = QByteArray());

    /** Returns "message/rfc822", the media type of a message inside another. \threadsafe */
    static QString mimeType();

    /** Returns the Date header (RFC 5322 section 3.6.1), created when absent and \a create is true. */
    Headers::Date *date(bool create = true);
    /** Returns the From header (RFC 5322 section 3.6.2), created when absent and \a create is true. */
    Headers::From *from(bool create = true);
    /** Returns the Message-ID header (RFC 5322 section 3.6.4), created when absent and \a create is true. */
    Headers::MessageID *messageID(bool create = true);
    /** Returns the Subject header (RFC 5322 section 3.6.5), created when absent and \a create is true. */
    Headers::Subject *subject(bool create = true);
    /** Returns the Organization header, created when absent and \a create is true. */
    Headers::Organization *organization(bool create = true);
    /** Returns the Reply-To header (RFC 5322 section 3.6.2), created when absent and \a create is true. */
    Headers::ReplyTo *replyTo(bool create = true);
    /** Returns the To header (RFC 5322 section 3.6.3), created when absent and \a create is true. */
    Headers::To *to(bool create = true);
    /** Returns the Cc header (RFC 5322 section 3.6.3), created when absent and \a create is true. */
    Headers::Cc *cc(bool create = true);
    /** Returns the Bcc header (RFC 5322 section 3.6.3), created when absent and \a create is true. */
    Headers::Bcc *bcc(bool create = true);
    /** Returns the References header (RFC 5322 section 3.6.4), created when absent and \a create is true. */
    Headers::References *references(bool create = true);
    /** Returns the User-Agent header, created when absent and \a create is true. */
    Headers::UserAgent *userAgent(bool create = true);
    /** Returns the In-Reply-To header (RFC 5322 section 3.6.4), created when absent and \a create is true. */
    Headers::InReplyTo *inReplyTo(bool create = true);
    /** Returns the Sender header (RFC 5322 section 3.6.2), created when absent and \a create is true. */
    Headers::Sender *sender(bool create = true);

private:
    Q_DISABLE_COPY(Message)
};

/**
 * A news article (RFC 5536) with shortcuts to the news headers, each
 * created empty when absent and \a create is true.
 *
 * \reentrant
 */
class OSTREL_EXPORT NewsArticle : public Message
{
public:
    /** Makes an empty article. */
    NewsArticle();
    /** Destroys the article and all its parts. */
    ~NewsArticle() override;

    /** Makes sure a Lines header exists (written once it has a count), then does what Message does. */
    QByteArray assembleHeaders() override;

    /** Returns the Lines header (RFC 1036 section 2.2.12), created when absent and \a create is true. */
    Headers::Lines *lines(bool create = true);
    /** Returns the Control header (RFC 5536 section 3.2.3), created when absent and \a create is true. */
    Headers::Control *control(bool create = true);
    /** Returns the Supersedes header (RFC 5536 section 3.2.12), created when absent and \a create is true. */
    Headers::Supersedes *supersedes(bool create = true);
    /** Returns the Mail-Copies-To header, created when absent and \a create is true. */
    Headers::MailCopiesTo *mailCopiesTo(bool create = true);
    /** Returns the Newsgroups header (RFC 5536 section 3.1.4), created when absent and \a create is true. */
    Headers::Newsgroups *newsgroups(bool create = true);
    /** Returns the Followup-To header (RFC 5536 section 3.2.6), created when absent and \a create is true. */
    Headers::FollowUpTo *followUpTo(bool create = true);

private:
    Q_DISABLE_COPY(NewsArticle)
};

} // namespace Ostrel

#endif
