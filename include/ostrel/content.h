#ifndef OSTREL_CONTENT_H
#define OSTREL_CONTENT_H

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <ostrel/ostrel_export.h>
#include <ostrel/headers.h>
#include <ostrel/contentindex.h>

namespace Ostrel {

class ContentPrivate;
class Message;

/**
 * One MIME entity (RFC 2045): a raw head, a raw body, the header objects
 * read from the head and, for multipart and message/rfc822 bodies, the
 * nodes of the sub-parts. All stored text uses "\n" as line end.
 */
class OSTREL_EXPORT Content
{
public:
    explicit Content(Content *parent = nullptr);
    virtual ~Content();

    /** The head written from the header list; Message and NewsArticle add their own headers. */
    virtual QByteArray assembleHeaders();

    bool hasContent() const;
    void setContent(const QByteArray &s);
    void parse();

    bool isFrozen() const;
    void setFrozen(bool frozen = true);
    void assemble();

    void clear();
    void clearContents(bool del = true);

    QByteArray head() const;
    void setHead(const QByteArray &head);

    QVector<Headers::Base *> headers() const;
    Headers::Base *headerByType(const char *type) const;
    QVector<Headers::Base *> headersByType(const char *type) const;

    /**
     * The first header of class T; when there is none and @p create is true,
     * a new empty one is appended to the list and returned.
     */
    template <typename T>
    T *header(bool create = false);

    void setHeader(Headers::Base *h);
    void appendHeader(Headers::Base *h);
    bool removeHeader(const char *type);
    bool hasHeader(const char *type) const;

    Headers::ContentType *contentType(bool create = true);
    Headers::ContentTransferEncoding *contentTransferEncoding(bool create = true);
    Headers::ContentDisposition *contentDisposition(bool create = true);
    Headers::ContentDescription *contentDescription(bool create = true);
    Headers::ContentLocation *contentLocation(bool create = true);
    Headers::ContentID *contentID(bool create = true);

    int size();
    int storageSize() const;
    int lineCount() const;

    QByteArray body() const;
    void setBody(const QByteArray &body);
    QByteArray preamble() const;
    void setPreamble(const QByteArray &preamble);
    QByteArray epilogue() const;
    void setEpilogue(const QByteArray &epilogue);

    QByteArray encodedContent(bool useCrLf = false);
    QByteArray encodedBody();
    QByteArray decodedContent();
    QString decodedText(bool trimText = false, bool removeTrailingNewlines = false);
    void fromUnicodeString(const QString &s);

    Content *textContent();
    QVector<Content *> attachments();

    QVector<Content *> contents() const;
    void addContent(Content *content, bool prepend = false);
    void removeContent(Content *content, bool del = false);
    void replaceContent(Content *oldContent, Content *newContent);

    void changeEncoding(Headers::contentEncoding e);

    Content *content(const ContentIndex &index) const;
    ContentIndex indexForContent(Content *content) const;
    ContentIndex index() const;

    bool isTopLevel() const;
    void setParent(Content *parent);
    Content *parent() const;
    Content *topLevel() const;

    bool bodyIsMessage() const;
    QSharedPointer<Message> bodyAsMessage() const;

    static QByteArray defaultCharset();

protected:
    ContentPrivate *d_ptr;

private:
    Q_DISABLE_COPY(Content)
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
    const QVector<Headers::Base *> all = headers();
    for (Headers::Base *h : all) {
        if (h->is(T::staticType())) {
            if (T *typed = dynamic_cast<T *>(h)) {
                return typed;
            }
        }
    }
    if (!create) {
        return nullptr;
    }
    T *created = new T; // owned by this node from appendHeader on
    appendHeader(created);
    return created;
}

/**
 * The root of an e-mail message (RFC 2822), with shortcuts to the
 * message-level headers.
 */
class OSTREL_EXPORT Message : public Content
{
public:
    Message();
    ~Message() override;

    /** Makes sure Date, From and "MIME-Version: 1.0" exist, then writes the header list. */
    QByteArray assembleHeaders() override;

    /** The part that holds the main body, optionally of the media type @p type. */
    Content *mainBodyPart(const QByteArray &type = QByteArray());

    /** The media type of a message that is a part of another: "message/rfc822". */
    static QString mimeType();

    Headers::Date *date(bool create = true);
    Headers::From *from(bool create = true);
    Headers::MessageID *messageID(bool create = true);
    Headers::Subject *subject(bool create = true);
    Headers::Organization *organization(bool create = true);
    Headers::ReplyTo *replyTo(bool create = true);
    Headers::To *to(bool create = true);
    Headers::Cc *cc(bool create = true);
    Headers::Bcc *bcc(bool create = true);
    Headers::References *references(bool create = true);
    Headers::UserAgent *userAgent(bool create = true);
    Headers::InReplyTo *inReplyTo(bool create = true);
    Headers::Sender *sender(bool create = true);

private:
    Q_DISABLE_COPY(Message)
};

/** A news article (RFC 1036, RFC 5536) with shortcuts to the news headers. */
class OSTREL_EXPORT NewsArticle : public Message
{
public:
    NewsArticle();
    ~NewsArticle() override;

    /** Makes sure a Lines header exists, then does what Message does. */
    QByteArray assembleHeaders() override;

    Headers::Lines *lines(bool create = true);
    Headers::Control *control(bool create = true);
    Headers::Supersedes *supersedes(bool create = true);
    Headers::MailCopiesTo *mailCopiesTo(bool create = true);
    Headers::Newsgroups *newsgroups(bool create = true);
    Headers::FollowUpTo *followUpTo(bool create = true);

private:
    Q_DISABLE_COPY(NewsArticle)
};

} // namespace Ostrel

#endif
