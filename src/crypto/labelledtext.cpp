// Report::readableText(): the text of a message as a person reads it, each
// piece labelled with whether it travelled encrypted. The EFAIL attacks
// (2018) wrap an encrypted part in parts the attacker wrote in the clear;
// a reader that shows all of it as one text lends the attacker's words the
// standing of the encrypted ones.
#include <ostrel/content.h>
#include <ostrel/util.h>

#include "crypto/partpaths_p.h"
#include "crypto/report_p.h"

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

struct PendingPart {
    Content *node = nullptr;
    QString path;
    bool encrypted = false;
};

QString labelOf(const PendingPart &part)
{
    const QString where = part.path.isEmpty() ? QStringLiteral("message") : QStringLiteral("part ") + part.path;
    return part.encrypted ? QStringLiteral("[encrypted %1]").arg(where)
                          : QStringLiteral("[unencrypted %1]").arg(where);
}

// RFC 2046 section 5.1.4: the alternatives are one text; the plain one is
// read, or else the last one.
QVector<Content *> readMembers(Content *node)
{
    const QVector<Content *> members = node->contents();
    Headers::ContentType *ct = node->contentType(false);
    if (!ct || !ct->isMimeType("multipart/alternative") || members.isEmpty()) {
        return members;
    }
    for (Content *member : members) {
        const Headers::ContentType *memberType = member->contentType(false);
        if (!memberType || memberType->isPlainText()) {
            return {member};
        }
    }
    return {members.last()};
}

class TextCollector
{
public:
    explicit TextCollector(const ReportPrivate &report)
        : m_report(report)
    {
    }

    QString run(Message *message)
    {
        m_pending.append({message, QString(), false});
        while (!m_pending.isEmpty()) {
            visit(m_pending.takeLast());
        }
        return m_text;
    }

private:
    void visit(const PendingPart &part)
    {
        if (const Layer *layer = m_report.unwrappingLayer(part.node)) {
            m_pending.append({layer->content().data(), part.path,
                              part.encrypted || layer->kind() == Layer::Encrypted});
            return;
        }
        Headers::ContentType *ct = part.node->contentType(false);
        if (ct && ct->isMimeType("multipart/signed")) {
            const QVector<Content *> members = part.node->contents();
            if (!members.isEmpty()) {
                m_pending.append({members.first(), childPath(part.path, 1), part.encrypted});
            }
            return;
        }
        const QVector<Content *> all = part.node->contents();
        if (!all.isEmpty()) {
            const QVector<Content *> members = readMembers(part.node);
            for (int i = members.size() - 1; i >= 0; --i) {
                m_pending.append({members.at(i), childPath(part.path, all.indexOf(members.at(i)) + 1),
                                  part.encrypted});
            }
            return;
        }
        if (ct && !ct->isText()) {
            return;
        }
        if (isAttachment(part.node)) {
            return;
        }
        if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n'))) {
            m_text += QLatin1Char('\n');
        }
        m_text += labelOf(part) + QLatin1Char('\n') + part.node->readableText();
    }

    const ReportPrivate &m_report;
    QVector<PendingPart> m_pending;
    QString m_text;
};

} // namespace

QString labelledText(const ReportPrivate &report)
{
    TextCollector collector(report);
    return collector.run(report.message);
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
