// Reading a node's head into fields, of which header objects are made when
// they are asked for, and the defects of the head, found when they are
// asked for: its raw bytes, a head cut short, each header's value, and the
// headers a message must have (RFC 5322 section 3.6, RFC 2045 section 4).
#include <ostrel/content.h>

#include "content/content_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/headercharset_p.h"
#include "foundation/headerblock_p.h"
#include "foundation/headerdefects_p.h"
#include "foundation/readingscope_p.h"

namespace Ostrel {

namespace {

Defect headDefect(Defect::Kind kind, const QByteArray &header, const QString &description)
{
    return Defect(kind, Defect::Head, -1, header, description);
}

// The input stops inside a header line: the head of the top-level node has
// no line end after its last line, and no body follows.
bool isCutShort(const ContentPrivate *d)
{
    const ByteSlice head = d->readHead();
    return d->readAtTop && !head.isEmpty() && !head.endsWith('\n') && d->readBody().isEmpty();
}

const Headers::Base *firstNamed(const QVector<Headers::Base *> &headers, const char *type)
{
    for (const Headers::Base *h : headers) {
        if (h->is(type)) {
            return h;
        }
    }
    return nullptr;
}

bool hasMimeHeader(const DefectSink &sink)
{
    return sink.hasSeenSingular(Headers::ContentType::staticType())
        || sink.hasSeenSingular(Headers::ContentTransferEncoding::staticType())
        || sink.hasSeenSingular(Headers::ContentDisposition::staticType())
        || sink.hasSeenSingular(Headers::ContentID::staticType())
        || sink.hasSeenSingular(Headers::ContentDescription::staticType());
}

void checkMessageHead(const ContentPrivate *d, const QVector<Headers::Base *> &headers, QVector<Defect> &defects,
                      const DefectSink &sink)
{
    if (d->readAtTop && sink.validFieldCount() == 0) {
        defects.append(headDefect(Defect::NotAMessage, QByteArray(),
                                     QStringLiteral("the input holds no header field: it is not a message")));
    }
    for (const char *required : {Headers::From::staticType(), Headers::Date::staticType()}) {
        if (!sink.hasSeenSingular(required)) {
            defects.append(headDefect(Defect::MissingRequiredHeader, QByteArray(required),
                                         QStringLiteral("the message has no %1 header, which every message "
                                                        "must have").arg(QLatin1String(required))));
        } else if (firstNamed(headers, required)->isEmpty()) {
            defects.append(headDefect(Defect::MissingRequiredHeader, QByteArray(required),
                                         QStringLiteral("the %1 header of the message is empty").arg(QLatin1String(required))));
        }
    }
    if (hasMimeHeader(sink) && !sink.hasSeenSingular(Headers::MIMEVersion::staticType())) {
        defects.append(headDefect(Defect::MissingMimeVersion, QByteArray(),
                                     QStringLiteral("the message has MIME headers but no MIME-Version header")));
    }
}

} // namespace

void ContentPrivate::readHead(Content *q)
{
    ContentPrivate *d = get(q);
    d->clearDefects();
    d->readAtTop = !q->parent();
    d->headDefectsPending = true;
    const ByteSlice head = d->readHead();
    int linesAfter = 0;
    // The fields are copied into the list: one vector a thread serves every head.
    static thread_local QVector<HeaderField> fields;
    splitHeaderFields(head, fields, &linesAfter);
    d->headers.setFields(fields);
    const ByteSlice after = head.mid(linesAfter, head.size() - linesAfter);
    if (!after.isEmpty() || (d->extras && !d->extras->headLinesAfter.isEmpty())) {
        d->ensureExtras().headLinesAfter = after;
        // In a head of no field they stand first: one that starts with
        // white space must not become a fold of a field written anew.
        d->extras->headLinesFirst = d->headers.isEmpty();
    }
}

QVector<Defect> ContentPrivate::defectList(const Content *q) const
{
    if (headDefectsPending) {
        // The head is read again for its defects, as it was read: every
        // value parsed once more, into objects that are not kept.
        QVector<Defect> found;
        const ByteSlice head = readHead();
        checkHeadBytes(head.view(), found);
        if (isCutShort(this)) {
            found.append(Defect(Defect::TruncatedMessage, Defect::Head, head.size(), QByteArray(),
                                QStringLiteral("the input ends in the middle of a header line")));
        }
        {
            const ReadingScope reading;
            const HeaderCharsetScope charsets(&ContentPrivate::declaredCharsetOfTree, q_ptr);
            DefectSink sink(found);
            const QVector<Headers::Base *> headers = splitHeaderBlock(head);
            if (dynamic_cast<const Message *>(q)) {
                checkMessageHead(this, headers, found, sink);
            }
            qDeleteAll(headers);
        }
        ContentPrivate *d = const_cast<ContentPrivate *>(this);
        d->headDefectsPending = false;
        if (!found.isEmpty()) {
            QVector<Defect> &defects = d->ensureExtras().defects;
            defects = found + defects;
        }
    }
    return extras ? extras->defects : QVector<Defect>();
}

} // namespace Ostrel
