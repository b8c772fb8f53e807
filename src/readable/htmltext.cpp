// HTML to the plain text a mail reader's plain-text view shows: the document
// is read by libxml2's HTML parser, which mends broken markup as browsers
// do, and the elements and text it reports (SAX, no tree is built) are laid
// out by a TextLayout.
#include <ostrel/readabletext.h>

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include "readable/characterreferences_p.h"
#include "readable/textlayout_p.h"

namespace Ostrel {

namespace {

// What an element does to the text around it.
enum class Element {
    Inline,     // its text flows on
    Dropped,    // neither it nor anything in it shows
    Block,      // starts and ends a line
    Paragraph,  // and stands between empty lines
    LineBreak,  // br
    Rule,       // hr
    Quote,      // blockquote
    List,       // ul, ol, menu, dir
    ListItem,   // li
    Definition, // dd
    Row,        // tr
    Cell,       // td, th
    Preformatted,
    Link,  // a
    Image, // img
};

Element elementKind(const xmlChar *name)
{
    static const QHash<QByteArray, Element> kinds = {
        {"script", Element::Dropped},     {"style", Element::Dropped},     {"head", Element::Dropped},
        {"title", Element::Dropped},      {"template", Element::Dropped},  {"iframe", Element::Dropped},
        {"svg", Element::Dropped},        {"select", Element::Dropped},    {"datalist", Element::Dropped},
        {"p", Element::Paragraph},        {"h1", Element::Paragraph},      {"h2", Element::Paragraph},
        {"h3", Element::Paragraph},       {"h4", Element::Paragraph},      {"h5", Element::Paragraph},
        {"h6", Element::Paragraph},       {"dl", Element::Paragraph},      {"figure", Element::Paragraph},
        {"address", Element::Block},      {"article", Element::Block},     {"aside", Element::Block},
        {"center", Element::Block},       {"details", Element::Block},     {"dialog", Element::Block},
        {"div", Element::Block},          {"dt", Element::Block},          {"fieldset", Element::Block},
        {"figcaption", Element::Block},   {"footer", Element::Block},      {"form", Element::Block},
        {"header", Element::Block},       {"hgroup", Element::Block},      {"legend", Element::Block},
        {"main", Element::Block},         {"nav", Element::Block},         {"section", Element::Block},
        {"summary", Element::Block},      {"table", Element::Block},       {"caption", Element::Block},
        {"body", Element::Block},         {"br", Element::LineBreak},      {"hr", Element::Rule},
        {"blockquote", Element::Quote},   {"ul", Element::List},           {"ol", Element::List},
        {"menu", Element::List},          {"dir", Element::List},          {"li", Element::ListItem},
        {"dd", Element::Definition},      {"tr", Element::Row},            {"td", Element::Cell},
        {"th", Element::Cell},            {"pre", Element::Preformatted},  {"listing", Element::Preformatted},
        {"plaintext", Element::Preformatted}, {"xmp", Element::Preformatted}, {"textarea", Element::Preformatted},
        {"a", Element::Link},             {"img", Element::Image},
    };
    const char *text = reinterpret_cast<const char *>(name);
    return kinds.value(QByteArray::fromRawData(text, int(qstrlen(text))), Element::Inline);
}

QString toQString(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

// The attributes of a start tag: name and value pairs, ended by a null name.
const xmlChar *const *findAttribute(const xmlChar **attributes, const char *name)
{
    for (const xmlChar **a = attributes; a && a[0]; a += 2) {
        if (qstricmp(reinterpret_cast<const char *>(a[0]), name) == 0) {
            return a;
        }
    }
    return nullptr;
}

QString attribute(const xmlChar **attributes, const char *name)
{
    const xmlChar *const *found = findAttribute(attributes, name);
    return found ? toQString(found[1]) : QString();
}

bool hasAttribute(const xmlChar **attributes, const char *name)
{
    return findAttribute(attributes, name) != nullptr;
}

// Hidden from view: the hidden attribute (HTML 5 section 6.1), or "display: none" in the
// element's own style, which mail uses for the preview text of newsletters.
bool isHidden(const xmlChar **attributes)
{
    if (hasAttribute(attributes, "hidden")) {
        return true;
    }
    QString style = attribute(attributes, "style").toLower();
    style.remove(QLatin1Char(' '));
    return style.contains(QLatin1String("display:none"));
}

// A link whose text says where it goes, or one that goes nowhere outside the document,
// shows no address.
bool showsAddress(const QString &href, const QString &text)
{
    if (href.isEmpty() || href.startsWith(QLatin1Char('#'))
        || href.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
        return false;
    }
    QString bare = href;
    for (const char *scheme : {"mailto:", "http://", "https://", "tel:"}) {
        if (bare.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            bare = bare.mid(int(qstrlen(scheme)));
            break;
        }
    }
    const QString shown = text.trimmed();
    const auto same = [&shown](const QString &candidate) {
        return shown.compare(candidate, Qt::CaseInsensitive) == 0
            || (candidate.endsWith(QLatin1Char('/')) && shown.compare(candidate.chopped(1), Qt::CaseInsensitive) == 0);
    };
    return !same(href) && !same(bare);
}

const int maximumListNumber = 999999999;

// The number of a start or value attribute; fallback when there is none to read.
int listNumber(const QString &text, int fallback)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? int(qBound(qint64(0), number, qint64(maximumListNumber))) : fallback;
}

// Lays out the elements and text that the parser reports, in document order.
class HtmlTextWriter
{
public:
    QString write(const QByteArray &utf8);

private:
    struct OpenList {
        bool ordered = false;
        int next = 1;
    };
    struct OpenLink {
        QString href;
        QString text;
    };

    static void startElement(void *writer, const xmlChar *name, const xmlChar **attributes);
    static void endElement(void *writer, const xmlChar *name);
    static void characters(void *writer, const xmlChar *text, int length);

    void enter(Element kind, const xmlChar *name, const xmlChar **attributes);
    void leave(Element kind);
    void addText(const QString &text);
    void enterListItem(const xmlChar **attributes);
    void enterCell();

    TextLayout m_layout;
    QVector<OpenList> m_lists;
    QVector<int> m_cellsInRow;
    QVector<OpenLink> m_links;
    int m_skipped = 0; // the depth inside an element that shows nothing
    int m_preformatted = 0;
    bool m_atPreformattedStart = false;
};

QString HtmlTextWriter::write(const QByteArray &utf8)
{
    // Once per process; libxml2 asks for it before parsing on several threads.
    static const bool initialized = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(initialized);

    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof(handler));
    handler.startElement = &HtmlTextWriter::startElement;
    handler.endElement = &HtmlTextWriter::endElement;
    handler.characters = &HtmlTextWriter::characters;
    // White space between elements separates words; the text of script and style
    // (reported as CDATA) and comments are not wanted.
    handler.ignorableWhitespace = &HtmlTextWriter::characters;

    htmlParserCtxtPtr context
        = htmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!context) {
        return QString();
    }
    // RECOVER mends broken markup; IGNORE_ENC keeps the text UTF-8 whatever a meta element
    // says; NONET fetches nothing; NOERROR and NOWARNING keep libxml2 off standard error.
    htmlCtxtUseOptions(context, HTML_PARSE_RECOVER | HTML_PARSE_IGNORE_ENC | HTML_PARSE_NONET
                                    | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD);
    // In pieces, so that the parser's own buffer stays small.
    const int piece = 64 * 1024;
    for (int offset = 0; offset < utf8.size(); offset += piece) {
        htmlParseChunk(context, utf8.constData() + offset, qMin(piece, utf8.size() - offset), 0);
    }
    htmlParseChunk(context, nullptr, 0, 1);
    htmlFreeParserCtxt(context);
    return m_layout.text();
}

void HtmlTextWriter::startElement(void *writer, const xmlChar *name, const xmlChar **attributes)
{
    HtmlTextWriter *self = static_cast<HtmlTextWriter *>(writer);
    const Element kind = elementKind(name);
    if (self->m_skipped > 0 || kind == Element::Dropped || isHidden(attributes)) {
        ++self->m_skipped;
        return;
    }
    self->enter(kind, name, attributes);
}

void HtmlTextWriter::endElement(void *writer, const xmlChar *name)
{
    HtmlTextWriter *self = static_cast<HtmlTextWriter *>(writer);
    if (self->m_skipped > 0) {
        --self->m_skipped;
        return;
    }
    self->leave(elementKind(name));
}

void HtmlTextWriter::characters(void *writer, const xmlChar *text, int length)
{
    HtmlTextWriter *self = static_cast<HtmlTextWriter *>(writer);
    if (self->m_skipped == 0) {
        self->addText(QString::fromUtf8(reinterpret_cast<const char *>(text), length));
    }
}

void HtmlTextWriter::enter(Element kind, const xmlChar *name, const xmlChar **attributes)
{
    switch (kind) {
    case Element::Block:
    case Element::Row:
        m_layout.addBreak(TextLayout::Break::Line);
        if (kind == Element::Row) {
            m_cellsInRow.append(0);
        }
        break;
    case Element::Paragraph:
        m_layout.addBreak(TextLayout::Break::Paragraph);
        break;
    case Element::LineBreak:
        m_layout.addLineBreak();
        break;
    case Element::Rule:
        m_layout.addBreak(TextLayout::Break::Line);
        m_layout.addText(QString(40, QLatin1Char('-')));
        m_layout.addBreak(TextLayout::Break::Line);
        break;
    case Element::Quote:
        m_layout.addBreak(TextLayout::Break::Paragraph);
        m_layout.beginQuote();
        break;
    case Element::List:
        m_layout.addBreak(m_lists.isEmpty() ? TextLayout::Break::Paragraph : TextLayout::Break::Line);
        m_lists.append(OpenList{qstrcmp(reinterpret_cast<const char *>(name), "ol") == 0,
                                listNumber(attribute(attributes, "start"), 1)});
        break;
    case Element::ListItem:
        enterListItem(attributes);
        break;
    case Element::Definition:
        m_layout.addBreak(TextLayout::Break::Line);
        m_layout.beginIndent(QStringLiteral("    "));
        break;
    case Element::Cell:
        enterCell();
        break;
    case Element::Preformatted:
        m_layout.addBreak(TextLayout::Break::Paragraph);
        ++m_preformatted;
        m_atPreformattedStart = true;
        break;
    case Element::Link:
        m_links.append(OpenLink{attribute(attributes, "href").trimmed(), QString()});
        break;
    case Element::Image: {
        const QString alt = attribute(attributes, "alt").simplified();
        if (!alt.isEmpty()) {
            addText(QLatin1Char('[') + alt + QLatin1Char(']'));
        }
        break;
    }
    case Element::Inline:
    case Element::Dropped:
        break;
    }
}

void HtmlTextWriter::leave(Element kind)
{
    switch (kind) {
    case Element::Block:
    case Element::Row:
        m_layout.addBreak(TextLayout::Break::Line);
        if (kind == Element::Row && !m_cellsInRow.isEmpty()) {
            m_cellsInRow.removeLast();
        }
        break;
    case Element::Paragraph:
        m_layout.addBreak(TextLayout::Break::Paragraph);
        break;
    case Element::Quote:
        m_layout.addBreak(TextLayout::Break::Paragraph);
        m_layout.endBlock();
        break;
    case Element::List:
        m_layout.addBreak(m_lists.size() == 1 ? TextLayout::Break::Paragraph : TextLayout::Break::Line);
        if (!m_lists.isEmpty()) {
            m_lists.removeLast();
        }
        break;
    case Element::ListItem:
    case Element::Definition:
        m_layout.addBreak(TextLayout::Break::Line);
        m_layout.endBlock();
        break;
    case Element::Preformatted:
        m_layout.addBreak(TextLayout::Break::Paragraph);
        m_preformatted = qMax(0, m_preformatted - 1);
        break;
    case Element::Link:
        if (!m_links.isEmpty()) {
            const OpenLink link = m_links.takeLast();
            if (showsAddress(link.href, link.text)) {
                addText((link.text.trimmed().isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('<')
                        + link.href + QLatin1Char('>'));
            }
        }
        break;
    default:
        break;
    }
}

void HtmlTextWriter::addText(const QString &text)
{
    for (OpenLink &link : m_links) {
        link.text += text;
    }
    if (m_preformatted == 0) {
        m_layout.addText(text);
        return;
    }
    // HTML 4.01 section 9.3.4: a line break right after the start tag of pre is dropped.
    QString kept = text;
    if (m_atPreformattedStart && kept.startsWith(QLatin1Char('\n'))) {
        kept.remove(0, 1);
    }
    m_atPreformattedStart = m_atPreformattedStart && kept.isEmpty();
    m_layout.addPreformattedText(kept);
}

void HtmlTextWriter::enterListItem(const xmlChar **attributes)
{
    m_layout.addBreak(TextLayout::Break::Line);
    QString marker = QStringLiteral("* ");
    if (!m_lists.isEmpty() && m_lists.last().ordered) {
        OpenList &list = m_lists.last();
        if (hasAttribute(attributes, "value")) {
            list.next = listNumber(attribute(attributes, "value"), list.next);
        }
        marker = QString::number(list.next) + QStringLiteral(". ");
        list.next = qMin(list.next + 1, maximumListNumber);
    }
    m_layout.beginIndent(marker);
}

void HtmlTextWriter::enterCell()
{
    if (m_cellsInRow.isEmpty()) {
        return;
    }
    if (m_cellsInRow.last()++ > 0) {
        m_layout.addCellSeparator();
    }
}

} // namespace

QString plainTextFromHtml(const QString &html)
{
    return HtmlTextWriter().write(withWindows1252References(html.toUtf8()));
}

} // namespace Ostrel
