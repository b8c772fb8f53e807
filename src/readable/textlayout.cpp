#include "readable/textlayout_p.h"

namespace Ostrel {

namespace {

// Deeper quotations and lists are laid out, but their prefixes stop growing:
// a crafted document of many nested blocks must not give lines of that many marks.
const int maximumShownDepth = 32;

// White space in HTML (HTML 4.01 section 9.1): space, tab, form feed, carriage return, line feed.
bool isCollapsibleSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

// Characters that show nothing where they stand: soft hyphen, combining grapheme joiner,
// zero width space, zero width no-break space (the byte order mark).
bool isInvisible(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x00ad || u == 0x034f || u == 0x200b || u == 0xfeff;
}

QString withoutTrailingSpace(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}

} // namespace

void TextLayout::addText(const QString &text)
{
    for (const QChar c : text) {
        if (isCollapsibleSpace(c)) {
            m_pendingSpace = m_pendingSpace || (m_lineOpen && !m_line.isEmpty());
        } else if (isInvisible(c)) {
            continue;
        } else if (c == QChar(QChar::Nbsp)) {
            addCharacter(QLatin1Char(' ')); // a space that does not collapse
        } else {
            addCharacter(c);
        }
    }
}

void TextLayout::addPreformattedText(const QString &text)
{
    m_preformatted = true;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            addLineBreak();
        } else if (c != QLatin1Char('\r')) {
            addCharacter(c == QChar(QChar::Nbsp) ? QChar(QLatin1Char(' ')) : c);
        }
    }
    m_preformatted = false;
}

void TextLayout::addLineBreak()
{
    flushBreak();
    if (m_lineOpen) {
        endLine();
    } else {
        appendLine(prefix(m_frames.size(), false), true);
    }
}

void TextLayout::addCellSeparator()
{
    m_pendingSeparator = m_lineOpen && !m_line.isEmpty();
}

void TextLayout::addBreak(Break kind)
{
    if (m_out.isEmpty() && !m_lineOpen) {
        return; // nothing before it
    }
    if (m_pendingBreak == 0) {
        m_breakDepth = m_frames.size();
    }
    m_pendingBreak = qMax(m_pendingBreak, kind == Break::Paragraph ? 2 : 1);
    m_pendingSpace = false;
}

void TextLayout::beginQuote()
{
    Frame frame;
    frame.quote = true;
    m_frames.append(frame);
}

void TextLayout::beginIndent(const QString &firstLine)
{
    Frame frame;
    frame.firstLine = firstLine;
    m_frames.append(frame);
}

void TextLayout::endBlock()
{
    if (m_frames.isEmpty()) {
        return;
    }
    m_frames.removeLast();
    m_breakDepth = qMin(m_breakDepth, m_frames.size());
}

QString TextLayout::text()
{
    if (m_lineOpen) {
        endLine();
    }
    m_pendingBreak = 0;
    QString result = m_out;
    while (result.endsWith(QLatin1Char('\n'))) {
        result.chop(1);
    }
    return result;
}

void TextLayout::addCharacter(QChar c)
{
    flushBreak();
    if (!m_lineOpen) {
        startLine();
    }
    if (m_pendingSeparator) {
        m_line += QLatin1Char('\t'); // white space around it is dropped
    } else if (m_pendingSpace && !m_line.isEmpty()) {
        m_line += QLatin1Char(' ');
    }
    m_pendingSeparator = false;
    m_pendingSpace = false;
    m_line += c;
}

void TextLayout::startLine()
{
    m_lineOpen = true;
    m_line.clear();
    m_pendingSeparator = false;
    m_linePrefix = prefix(m_frames.size(), true);
}

void TextLayout::endLine()
{
    const QString content = withoutTrailingSpace(m_line);
    if (content.isEmpty()) {
        appendLine(m_linePrefix, true);
    } else {
        appendLine(m_linePrefix + content, false);
    }
    m_lineOpen = false;
    m_pendingSpace = false;
    m_pendingSeparator = false;
    m_line.clear();
}

void TextLayout::flushBreak()
{
    if (m_pendingBreak == 0) {
        return;
    }
    const bool paragraph = m_pendingBreak == 2;
    m_pendingBreak = 0;
    if (m_lineOpen) {
        endLine();
    }
    if (paragraph) {
        appendLine(prefix(m_breakDepth, false), true);
    }
}

// An empty line is one without text after its prefix; outside preformatted text no two
// stand in a row, and none stands first.
void TextLayout::appendLine(const QString &line, bool isEmpty)
{
    if (isEmpty) {
        if (m_out.isEmpty() || (m_emptyLinesAtEnd > 0 && !m_preformatted)) {
            return;
        }
        ++m_emptyLinesAtEnd;
    } else {
        m_emptyLinesAtEnd = 0;
    }
    m_out += withoutTrailingSpace(line);
    m_out += QLatin1Char('\n');
}

// The marks that start a line in the first frameCount frames: ">" for each quotation (one
// space after a run of them), a list marker on the first line of its item and as many
// spaces on the others. An empty line takes the marks without using up a list marker.
QString TextLayout::prefix(int frameCount, bool forContentLine)
{
    QString out;
    const int shown = qMin(frameCount, maximumShownDepth);
    for (int i = 0; i < shown; ++i) {
        Frame &frame = m_frames[i];
        if (frame.quote) {
            out += QLatin1Char('>');
            continue;
        }
        if (i > 0 && m_frames.at(i - 1).quote) {
            out += QLatin1Char(' ');
        }
        if (forContentLine && !frame.firstLineUsed) {
            out += frame.firstLine;
            frame.firstLineUsed = true;
        } else {
            out += QString(frame.firstLine.size(), QLatin1Char(' '));
        }
    }
    if (shown > 0 && m_frames.at(shown - 1).quote) {
        out += QLatin1Char(' ');
    }
    return out;
}

} // namespace Ostrel
