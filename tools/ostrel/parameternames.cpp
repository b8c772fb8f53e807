/*
 * Collects the parameter names of a header by cutting its raw value at semicolons, and keeps a
 * name only if the parsed header confirms it. Quoted strings and comments are stepped over, so a
 * semicolon inside them does not cut. A fixed list of names is then tried against the header to
 * find what the scan did not yield. Each name appears once.
 */
#include "parameternames.h"

#include <ostrel/headers.h>

namespace OstrelTool {

namespace {

// Steps over a quoted-string (RFC 2822 section 3.2.5) that starts at pos.
int skipQuoted(const QByteArray &raw, int pos)
{
    ++pos;
    while (pos < raw.size() && raw.at(pos) != '"') {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string.
        pos += raw.at(pos) == '\\' ? 2 : 1;
    }
    // This can lie past the end when the closing quote is missing, which is why nextSegment()
    // returns raw.size() and not its own position.
    return pos + 1;
}

// Steps over a (possibly nested) comment that starts at pos.
int skipComment(const QByteArray &raw, int pos)
{
    // For "(a(b)c)" the depth goes 1, 2, 1, 0, and only the last ")" ends the comment.
    int depth = 0;
    while (pos < raw.size()) {
        const char c = raw.at(pos);
        if (c == '\\') {
            pos += 2;
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return pos + 1;
        }
        ++pos;
    }
    return pos;
}

// The index just after the next ";" outside quoted strings and comments, or the end.
int nextSegment(const QByteArray &raw, int pos)
{
    while (pos < raw.size()) {
        const char c = raw.at(pos);
        if (c == ';') {
            return pos + 1;
        }
        if (c == '"') {
            pos = skipQuoted(raw, pos);
        } else if (c == '(') {
            pos = skipComment(raw, pos);
        } else {
            ++pos;
        }
    }
    return raw.size();
}

// "filename*0*" and "filename*" name the parameter "filename" (RFC 2231).
QString baseName(QByteArray attribute)
{
    attribute = attribute.trimmed().toLower();
    // The first star is where the name ends, so both "filename*0*" and "filename*" are cut to
    // "filename".
    const int star = attribute.indexOf('*');
    if (star >= 0) {
        attribute.truncate(star);
    }
    return QString::fromLatin1(attribute.trimmed());
}

// From "attachment; filename*0="a;b"; filename*1=c; size=3" this yields filename and size: the
// quoted semicolon does not cut, and the second piece of filename is a duplicate.
QStringList namesWritten(const QByteArray &raw)
{
    QStringList names;
    int pos = nextSegment(raw, 0); // the type or disposition comes before the first ";"
    while (pos < raw.size()) {
        const int end = nextSegment(raw, pos);
        const int equals = raw.indexOf('=', pos);
        // The search for "=" runs on to the end of the value, so a hit at or after end belongs to
        // a later segment and this one has no name.
        if (equals >= 0 && equals < end) {
            const QString name = baseName(raw.mid(pos, equals - pos));
            if (!name.isEmpty() && !names.contains(name)) {
                names << name;
            }
        }
        pos = end;
    }
    return names;
}

const char *const usualNames[] = {"access-type",
                                  "boundary",
                                  "charset",
                                  "creation-date",
                                  "delsp",
                                  "filename",
                                  "format",
                                  "id",
                                  "method",
                                  "micalg",
                                  "modification-date",
                                  "name",
                                  "number",
                                  "protocol",
                                  "read-date",
                                  "reply-type",
                                  "report-type",
                                  "size",
                                  "start",
                                  "total",
                                  "type"};

} // namespace

QStringList parameterNames(const Ostrel::Headers::Generics::Parametrized *header, const QByteArray &rawValue)
{
    QStringList names;
    for (const QString &name : namesWritten(rawValue)) {
        if (header->hasParameter(name)) {
            names << name;
        }
    }
    // These follow the written names in the order of the list, not of the header.
    for (const char *usual : usualNames) {
        const QString name = QString::fromLatin1(usual);
        if (!names.contains(name) && header->hasParameter(name)) {
            names << name;
        }
    }
    return names;
}

} // namespace OstrelTool
