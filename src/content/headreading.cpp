// Reading a node's head into header objects, and the defects of the head
// as a whole: its raw bytes, a head cut short, and the headers a message
// must have (RFC 5322 section 3.6, RFC 2045 section 4).
#include <ostrel/content.h>

#include "content/content_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/headerblock_p.h"
#include "foundation/headerdefects_p.h"

namespace Ostrel {

namespace {

Defect headDefect(Defect::Kind kind, const QByteArray &header, const QString &description)
{
    return Defect(kind, Defect::Head, -1, header, description);
}

// The input stops inside a header line: the head of the top-level node has
// no line end after its last line, and no body follows.
bool isCutShort(const Content *q, const ContentPrivate *d)
{
    return !q->parent() && !d->head.isEmpty() && !d->head.endsWith('\n') && d->body.isEmpty();
}

bool hasMimeHeader(const DefectSink &sink)
{
    return sink.hasSeenSingular(Headers::ContentType::staticType())
        || sink.hasSeenSingular(Headers::ContentTransferEncoding::staticType())
        || sink.hasSeenSingular(Headers::ContentDisposition::staticType())
        || sink.hasSeenSingular(Headers::ContentID::staticType())
        || sink.hasSeenSingular(Headers::ContentDescription::staticType());
}

void checkMessageHead(const Content *q, QVector<Defect> &defects, const DefectSink &sink)
{
    if (!q->parent() && sink.validFieldCount() == 0) {
        defects.append(headDefect(Defect::NotAMessage, QByteArray(),
                                     QStringLiteral("the input holds no header field: it is not a message")));
    }
    for (const char *required : {Headers::From::staticType(), Headers::Date::staticType()}) {
        if (!sink.hasSeenSingular(required)) {
            defects.append(headDefect(Defect::MissingRequiredHeader, QByteArray(required),
                                         QStringLiteral("the message has no %1 header, which every message "
                                                        "must have").arg(QLatin1String(required))));
        } else if (q->headerByType(required)->isEmpty()) {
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
    // Gathered here, and kept only when there are some.
    QVector<Defect> defects;
    const QByteArray head = d->head.view();
    checkHeadBytes(head, defects);
    if (isCutShort(q, d)) {
        defects.append(Defect(Defect::TruncatedMessage, Defect::Head, d->head.size(), QByteArray(),
                              QStringLiteral("the input ends in the middle of a header line")));
    }
    {
        DefectSink sink(defects);
        ByteSlice linesAfter;
        d->headers = splitHeaderBlock(d->head, &linesAfter);
        if (!linesAfter.isEmpty() || (d->extras && !d->extras->headLinesAfter.isEmpty())) {
            d->ensureExtras().headLinesAfter = linesAfter;
            // In a head of no field they stand first: one that starts with
            // white space must not become a fold of a field written anew.
            d->extras->headLinesFirst = d->headers.isEmpty();
        }
        if (dynamic_cast<const Message *>(q)) {
            checkMessageHead(q, defects, sink);
        }
    }
    d->addDefects(defects);
}

} // namespace Ostrel
