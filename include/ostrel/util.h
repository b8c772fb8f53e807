#ifndef OSTREL_UTIL_H
#define OSTREL_UTIL_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <ostrel/ostrel_export.h>
#include <ostrel/headers.h>

namespace Ostrel {

class Content;
class Message;

// Quoting and character tests (RFC 2822 section 3.2.5)
OSTREL_EXPORT bool isUsAscii(const QString &s);
OSTREL_EXPORT void addQuotes(QByteArray &str, bool forceQuotes);
OSTREL_EXPORT void addQuotes(QString &str, bool forceQuotes);
OSTREL_EXPORT void removeQuotes(QByteArray &str);
OSTREL_EXPORT void removeQuotes(QString &str);

// Line-end conventions
OSTREL_EXPORT QByteArray CRLFtoLF(const QByteArray &s);
OSTREL_EXPORT QByteArray CRLFtoLF(const char *s);
OSTREL_EXPORT QByteArray LFtoCRLF(const QByteArray &s);
OSTREL_EXPORT QByteArray CRtoLF(const QByteArray &s);
OSTREL_EXPORT QByteArray CRtoLF(const char *s);

// Header lines (RFC 2822 section 2.2.3)
OSTREL_EXPORT QByteArray unfoldHeader(const char *header, unsigned int headerSize);
OSTREL_EXPORT QByteArray unfoldHeader(const QByteArray &header);
OSTREL_EXPORT QByteArray foldHeader(const QByteArray &header);
OSTREL_EXPORT QByteArray extractHeader(const QByteArray &src, const QByteArray &name);

// Transfer encodings that can carry some data, best first
OSTREL_EXPORT QVector<Headers::contentEncoding> encodingsForData(const QByteArray &data);
OSTREL_EXPORT QString nameForEncoding(Headers::contentEncoding enc);

// Boundaries and the Outlook compatibility switch
OSTREL_EXPORT QByteArray multiPartBoundary();
OSTREL_EXPORT void setUseOutlookAttachmentEncoding(bool violateStandard);
OSTREL_EXPORT bool useOutlookAttachmentEncoding();

// Bidirectional text guards
OSTREL_EXPORT QString balanceBidiState(const QString &input);
OSTREL_EXPORT QString removeBidiControlChars(const QString &input);

// Classification of parts
OSTREL_EXPORT bool isCryptoPart(Content *content);
OSTREL_EXPORT bool isAttachment(Content *content);
OSTREL_EXPORT bool hasAttachment(Content *content);
OSTREL_EXPORT bool isInvitation(Content *content);
OSTREL_EXPORT bool hasInvitation(Content *content);
OSTREL_EXPORT bool isSigned(Message *message);
OSTREL_EXPORT bool isEncrypted(Message *message);

} // namespace Ostrel

#endif
