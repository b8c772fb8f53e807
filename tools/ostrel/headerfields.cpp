#include "headerfields.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QtGlobal>

namespace OstrelTool {

namespace {

struct RawLine {
    QByteArray name;
    QByteArray value;
};

bool isFoldStart(const QByteArray &head, int lf)
{
    const int n = head.size();
    if (lf + 1 >= n) {
        return false;
    }
    const char next = head.at(lf + 1);
    if (next == ' ' || next == '\t') {
        return true;
    }
    if (next != '=' || lf + 3 >= n) {
        return false;
    }
    // "=20" and "=09": a quoted-printable space or tab at the start of a continuation line
    const char high = head.at(lf + 2);
    const char low = head.at(lf + 3);
    return (high == '2' && low == '0') || (high == '0' && low == '9');
}

// Where the value that starts at start ends: the line feed that ends its last line, or the head's end.
int valueEnd(const QByteArray &head, int start)
{
    const int n = head.size();
    if (start >= n) {
        return n;
    }
    if (head.at(start) == '\n' && start + 1 < n - 1 && (head.at(start + 1) == ' ' || head.at(start + 1) == '\t')) {
        start += 2;
    }
    if (head.at(start) == '\n') {
        return start;
    }
    int lf = head.indexOf('\n', start + 1);
    while (lf >= 0 && lf != n - 1 && isFoldStart(head, lf)) {
        lf = head.indexOf('\n', lf + 1);
    }
    return lf < 0 ? n : lf;
}

// The head cut into lines the way the library cuts it (RFC 2822 section 2.2.3 folding).
QVector<RawLine> splitHead(const QByteArray &head)
{
    QVector<RawLine> lines;
    int pos = 0;
    while (pos < head.size()) {
        const int lineEnd = head.indexOf('\n', pos);
        const int colon = head.indexOf(':', pos);
        if (colon < 0 || (lineEnd >= 0 && colon > lineEnd)) {
            // A line without a colon is no field; the library drops it with its folds.
            int end = lineEnd;
            while (end >= 0 && isFoldStart(head, end)) {
                end = head.indexOf('\n', end + 1);
            }
            if (end < 0) {
                break;
            }
            pos = end + 1;
            continue;
        }
        int start = colon + 1;
        if (start < head.size() - 1 && head.at(start) == ' ') {
            ++start;
        }
        const int end = valueEnd(head, start);
        lines.append(RawLine{head.mid(pos, colon - pos), head.mid(start, end - start)});
        pos = end + 1;
    }
    return lines;
}

// White space before the colon (RFC 5322 section 4.5.3) is no part of the name.
bool sameName(const char *type, const QByteArray &name)
{
    QByteArray trimmed = name;
    while (trimmed.endsWith(' ') || trimmed.endsWith('\t')) {
        trimmed.chop(1);
    }
    return qstricmp(type ? type : "", trimmed.constData()) == 0;
}

// Why the node's parse replaced its media type: a multipart it could not
// split; empty when it did not.
QString fallbackCause(const QVector<Ostrel::Defect> &defects)
{
    for (const Ostrel::Defect &defect : defects) {
        if (defect.kind() == Ostrel::Defect::MultipartWithoutBoundary) {
            return QStringLiteral("the multipart names no boundary that can be read");
        }
        if (defect.kind() == Ostrel::Defect::BoundaryNotFound) {
            return QStringLiteral("no delimiter line of its boundary opens a part");
        }
    }
    return QString();
}

// The Content-Type as the message wrote it, beside the reading of the node.
void showWrittenContentType(Ostrel::Content *node, QVector<HeaderField> &fields)
{
    const QString cause = fallbackCause(node->defects());
    Ostrel::Headers::ContentType *reading = node->contentType(false);
    if (cause.isEmpty() || !reading) {
        return;
    }
    for (HeaderField &field : fields) {
        if (field.header == reading) {
            field.written.reset(new Ostrel::Headers::ContentType);
            field.written->from7BitString(unfoldedValue(field));
            field.header = field.written.get();
            field.readAs = QString::fromLatin1(reading->as7BitString(false)) + QStringLiteral(": ") + cause;
            return;
        }
    }
}

} // namespace

QVector<HeaderField> headerFields(Ostrel::Content *node)
{
    const QVector<RawLine> lines = splitHead(node->head());
    const QVector<Ostrel::Headers::Base *> objects = node->headers();
    QVector<HeaderField> fields;
    fields.reserve(lines.size());
    for (const RawLine &line : lines) {
        fields.append(HeaderField{line.name, line.value, nullptr, nullptr, QString()});
    }
    // Pair the objects with the lines in order; the library makes one object per line.
    int next = 0;
    for (Ostrel::Headers::Base *object : objects) {
        for (int i = next; i < fields.size(); ++i) {
            if (sameName(object->type(), fields.at(i).name)) {
                fields[i].header = object;
                next = i + 1;
                break;
            }
        }
    }
    showWrittenContentType(node, fields);
    return fields;
}

QByteArray unfoldedValue(const HeaderField &field)
{
    if (!field.rawValue.contains('\n')) {
        return field.rawValue;
    }
    return Ostrel::unfoldHeader(field.rawValue);
}

} // namespace OstrelTool
