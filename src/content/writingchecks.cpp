// What assemble() settles before a node is written: a transfer encoding
// that can carry a body the program set (RFC 2045 section 6, RFC 5322
// section 2.1.1), a boundary that nothing written inside a multipart holds
// (RFC 2046 section 5.1.1), and the heads that the changes need written
// anew. What the program did not change is left as it was read.
#include <ostrel/content.h>

#include <ostrel/util.h>

#include "content/content_p.h"
#include "foundation/boundary_p.h"
#include "headers/base_p.h"
#include "tamber/tamber.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Ostrel {

namespace {

bool isSevenOrEightBit(const Headers::ContentTransferEncoding *cte)
{
    if (!cte || cte->token().isEmpty()) {
        return true;
    }
    return qstricmp(cte->token().constData(), "7bit") == 0 || qstricmp(cte->token().constData(), "8bit") == 0;
}

// The body of a leaf as encodedBody() writes it, as far as its lines can
// start with "--": base64 never writes a "-".
QByteArray writtenLeafBody(Content *leaf, const ByteSlice &body)
{
    const Headers::ContentTransferEncoding *cte = leaf->contentTransferEncoding(false);
    if (!cte || !cte->needToEncode()) {
        return body.view();
    }
    if (cte->encoding() == Headers::EncodingQuotedPrintable) {
        return Tamber::quotedPrintableEncode(body.view(), false);
    }
    return QByteArray();
}

} // namespace

/**
 * The lines that start with "--" among what one assemble() writes anew,
 * and the multiparts whose delimiter lines it writes, so that each
 * boundary is compared with the lines inside its own body only, and each
 * line looked at once however deep the tree.
 *
 * Nodes are numbered in the order of the written form: a node's own lines
 * (its head, its delimiter lines) take its first number, what lies inside
 * its body the numbers from its second one up to the first number after
 * its subtree. So a multipart's body holds exactly the lines numbered in
 * [inside, end).
 */
class BoundaryCheck
{
public:
    int take() { return m_next++; }
    int next() const { return m_next; }

    void addLines(const QByteArray &text, int number)
    {
        const char *const begin = text.constData();
        const char *const end = begin + text.size();
        for (const char *line = begin; line < end;) {
            const auto *lineFeed = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
            const char *const lineEnd = lineFeed ? lineFeed : end;
            if (lineEnd - line >= 2 && line[0] == '-' && line[1] == '-') {
                m_lines.append({QByteArray(line + 2, int(lineEnd - line - 2)), number});
            }
            if (!lineFeed) {
                break;
            }
            line = lineFeed + 1;
        }
    }
    void addLines(const ByteSlice &text, int number) { addLines(text.view(), number); }
    void addLine(const QByteArray &afterDashes, int number) { m_lines.append({afterDashes, number}); }
    void addMultipart(Content *node, int inside, int end) { m_multiparts.append({node, inside, end}); }

    /** Gives every multipart whose boundary a line inside it holds, or that has none, a fresh one. */
    void resolve();

private:
    struct Line {
        QByteArray text; // after the "--"
        int number;
    };
    struct Multipart {
        Content *node;
        int inside;
        int end;
    };

    bool isUsed(const QByteArray &candidate);
    QByteArray freshBoundary();

    QVector<Line> m_lines;
    QVector<Multipart> m_multiparts;
    int m_next = 0;
    // The boundaries kept, by value, and their lengths.
    QHash<QByteArray, QVector<int>> m_byBoundary;
    QVector<int> m_lengths;
    // The first bytes of every line, by how many, as a fresh candidate asks.
    QHash<int, QSet<QByteArray>> m_linePrefixes;
};

void BoundaryCheck::resolve()
{
    if (m_multiparts.isEmpty()) {
        return;
    }
    QVector<bool> needsFresh(m_multiparts.size(), false);
    for (int i = 0; i < m_multiparts.size(); ++i) {
        const QByteArray boundary = m_multiparts.at(i).node->contentType(true)->boundary();
        if (!isValidBoundary(boundary)) {
            needsFresh[i] = true;
            continue;
        }
        m_byBoundary[boundary].append(i);
        if (!m_lengths.contains(boundary.size())) {
            m_lengths.append(boundary.size());
        }
    }
    std::sort(m_lengths.begin(), m_lengths.end());
    // RFC 2046 section 5.1.1: readers compare the boundary with the start
    // of each line, so a line inside a body that starts with "--" and its
    // boundary would end the body there.
    for (const Line &line : qAsConst(m_lines)) {
        for (const int length : qAsConst(m_lengths)) {
            if (length > line.text.size()) {
                break;
            }
            const auto found = m_byBoundary.constFind(QByteArray::fromRawData(line.text.constData(), length));
            if (found == m_byBoundary.constEnd()) {
                continue;
            }
            for (const int i : found.value()) {
                const Multipart &multipart = m_multiparts.at(i);
                if (line.number >= multipart.inside && line.number < multipart.end) {
                    needsFresh[i] = true;
                }
            }
        }
    }
    for (int i = 0; i < m_multiparts.size(); ++i) {
        if (needsFresh.at(i)) {
            Content *node = m_multiparts.at(i).node;
            node->contentType(true)->setBoundary(freshBoundary());
            ContentPrivate::reassembleHead(node);
        }
    }
}

bool BoundaryCheck::isUsed(const QByteArray &candidate)
{
    // A line inside any body, or a kept boundary, that the candidate
    // begins; or a kept boundary that begins the candidate.
    auto prefixes = m_linePrefixes.find(candidate.size());
    if (prefixes == m_linePrefixes.end()) {
        QSet<QByteArray> made;
        for (const Line &line : qAsConst(m_lines)) {
            if (line.text.size() >= candidate.size()) {
                made.insert(line.text.left(candidate.size()));
            }
        }
        for (auto it = m_byBoundary.constBegin(); it != m_byBoundary.constEnd(); ++it) {
            if (it.key().size() >= candidate.size()) {
                made.insert(it.key().left(candidate.size()));
            }
        }
        prefixes = m_linePrefixes.insert(candidate.size(), made);
    }
    if (prefixes->contains(candidate)) {
        return true;
    }
    for (const int length : qAsConst(m_lengths)) {
        if (length <= candidate.size()
            && m_byBoundary.contains(QByteArray::fromRawData(candidate.constData(), length))) {
            return true;
        }
    }
    return false;
}

QByteArray BoundaryCheck::freshBoundary()
{
    QByteArray boundary;
    do {
        boundary = multiPartBoundary();
    } while (isUsed(boundary));
    // Kept from now on: no later fresh one may begin with it, nor be begun by it.
    m_byBoundary[boundary];
    if (!m_lengths.contains(boundary.size())) {
        m_lengths.append(boundary.size());
        std::sort(m_lengths.begin(), m_lengths.end());
    }
    for (auto it = m_linePrefixes.begin(); it != m_linePrefixes.end(); ++it) {
        if (boundary.size() >= it.key()) {
            it->insert(boundary.left(it.key()));
        }
    }
    return boundary;
}

bool ContentPrivate::chooseTransferEncoding(Content *q)
{
    ContentPrivate *d = get(q);
    if (d->body.isEmpty() || !d->children.isEmpty() || d->encapsulatedMessage()) {
        return false;
    }
    // A body held in its transfer encoding, or under a word the library
    // does not know, is written as it stands.
    const Headers::ContentTransferEncoding *current = q->contentTransferEncoding(false);
    if ((current && !current->isDecoded()) || !isSevenOrEightBit(current)) {
        return false;
    }
    const Headers::contentEncoding encoding = current ? current->encoding() : Headers::Encoding7Bit;
    const QVector<Headers::contentEncoding> fitting = encodingsForData(d->body.view());
    if (fitting.contains(encoding)) {
        return false;
    }
    // 8-bit text goes as quoted-printable or base64, whichever the bytes
    // suit better; any other data that 7bit or 8bit cannot carry as base64.
    Headers::contentEncoding chosen = Headers::EncodingBase64;
    const Headers::ContentType *type = q->contentType(false);
    if (!type || type->isText()) {
        for (const Headers::contentEncoding candidate : fitting) {
            if (candidate == Headers::EncodingQuotedPrintable || candidate == Headers::EncodingBase64) {
                chosen = candidate;
                break;
            }
        }
    }
    Headers::ContentTransferEncoding *cte = q->contentTransferEncoding(true);
    cte->setEncoding(chosen);
    cte->setDecoded(true);
    return true;
}

void ContentPrivate::reassembleHead(Content *q)
{
    ContentPrivate *d = get(q);
    planNode(q);
    if (!d->headAsRead) {
        d->planned = true;
        d->head = q->assembleHeaders();
        d->planned = false;
    }
}

// What is settled for @p q once its members and its encapsulated message
// are, with the numbers that they and the node were given.
int ContentPrivate::finishAssembly(Content *q, BoundaryCheck &check, const AssemblyNumbers &numbers)
{
    ContentPrivate *d = get(q);
    const int own = numbers.own;
    const int inside = numbers.inside;
    Message *message = d->encapsulatedMessage();

    planNode(q);
    const bool bodyByRules = !d->bodyAsRead;
    if (bodyByRules && d->bodyChanged && chooseTransferEncoding(q)) {
        planNode(q);
    }
    // What a message needs added is planned by reassembleHead().
    addMessageHeaders(q);
    reassembleHead(q);

    // What is written anew here, and what comes from elsewhere as it was
    // read, may hold the lines of a boundary above.
    if (!d->headAsRead) {
        check.addLines(d->head, own);
    }
    if (!bodyByRules) {
        return own;
    }
    if (d->children.isEmpty() && !(message && q->bodyIsMessage())) {
        if (!d->body.isEmpty() && (d->bodyChanged || !d->isRead)) {
            check.addLines(writtenLeafBody(q, d->body), inside);
        }
        return own;
    }
    for (int i = 0; i < d->children.size(); ++i) {
        const ContentPrivate *cd = get(d->children.at(i));
        if (cd->isRead && !liesInReadBody(d, cd)) {
            check.addLines(cd->read, numbers.members.at(i));
        }
    }
    if (message && !liesInReadBody(d, get(message))) {
        check.addLines(get(message)->read, numbers.message);
    }
    if (d->children.isEmpty()) {
        return own;
    }
    if (d->layoutChanged || !d->isRead) {
        check.addLines(d->preamble(), inside);
        check.addLines(d->epilogue(), inside);
    }
    if (!d->delimitersAsRead) {
        const QByteArray boundary = q->contentType(true)->boundary();
        check.addLine(boundary, own);
        check.addLine(boundary + "--", own);
    }
    check.addMultipart(q, inside, check.next());
    return own;
}

// The members first, then the encapsulated message, then the node itself:
// the boundary of a multipart is chosen after what its members hold. The
// walk keeps its own stack, as the writer does, so that a tree a program
// built deeper than the call stack is assembled too.
int ContentPrivate::assembleTree(Content *root, BoundaryCheck &check)
{
    struct Step {
        Content *node;
        AssemblyNumbers numbers;
        bool messageTaken;
    };
    std::vector<Step> stack;
    // Numbers @p q; false when it is frozen and so written as it was read.
    const auto enter = [&](Content *q, int &own) {
        own = check.take();
        if (get(q)->frozen) {
            planNode(q);
            return false;
        }
        AssemblyNumbers numbers;
        numbers.own = own;
        numbers.inside = check.take();
        numbers.members.reserve(get(q)->children.size());
        stack.push_back(Step{q, std::move(numbers), false});
        return true;
    };

    int done = -1;
    if (!enter(root, done)) {
        return done;
    }
    while (!stack.empty()) {
        Step &step = stack.back();
        const ContentPrivate *d = get(step.node);
        Content *next = nullptr;
        if (step.numbers.members.size() < d->children.size()) {
            next = d->children.at(step.numbers.members.size());
        } else if (!step.messageTaken) {
            step.messageTaken = true;
            next = d->encapsulatedMessage();
        }
        if (next) {
            if (enter(next, done)) {
                continue;
            }
        } else {
            done = finishAssembly(step.node, check, step.numbers);
            stack.pop_back();
            if (stack.empty()) {
                break;
            }
        }
        Step &parent = stack.back();
        if (parent.messageTaken) {
            parent.numbers.message = done;
        } else {
            parent.numbers.members.append(done);
        }
    }
    return done;
}

void Content::normalize()
{
    ContentPrivate::normalizeTree(this);
}

void Content::assemble()
{
    BoundaryCheck check;
    ContentPrivate::assembleTree(this, check);
    check.resolve();
}

} // namespace Ostrel
