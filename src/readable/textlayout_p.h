// Plain text laid out from a stream of inline text and block boundaries, as
// an HTML renderer's plain-text output lays it out.
#ifndef OSTREL_TEXTLAYOUT_P_H
#define OSTREL_TEXTLAYOUT_P_H

#include <QString>
#include <QVector>

namespace Ostrel {

/**
 * Collects text into lines. Inline text has its white space collapsed;
 * block boundaries become line ends or empty lines, merged when several
 * meet and dropped at the start and the end of the text; every line starts
 * with the prefixes of the blocks it stands in (quote marks, list markers
 * and their indentation). No line ends in white space, and no more than one
 * empty line stands in a row, but in preformatted text.
 */
class TextLayout
{
public:
    enum class Break {
        Line,      ///< the next text starts on a new line
        Paragraph, ///< and an empty line stands before it
    };

    // Text whose white space (RFC 1866's space, tab, line feed, carriage return and form feed) collapses.
    void addText(const QString &text);
    // Text kept as it is: spaces stay and line feeds end lines.
    void addPreformattedText(const QString &text);
    // Ends the line, or adds an empty one when none was started.
    void addLineBreak();
    // A tab between the text before and the next text on the same line, as between table cells.
    void addCellSeparator();
    void addBreak(Break kind);

    // A quotation: its lines start with ">" ("> text", nested ">> text").
    void beginQuote();
    // An indented block: its first line starts with firstLine (a list marker), the others with
    // as many spaces.
    void beginIndent(const QString &firstLine);
    void endBlock();

    // The text laid out so far, without a final line feed.
    QString text();

private:
    struct Frame {
        bool quote = false;
        QString firstLine;
        bool firstLineUsed = false;
    };

    void addCharacter(QChar c);
    void startLine();
    void endLine();
    void flushBreak();
    void appendLine(const QString &line, bool keepEmptyRun);
    QString prefix(int frameCount, bool forContentLine);

    QString m_out;
    QString m_line;
    QString m_linePrefix;
    bool m_lineOpen = false;
    bool m_pendingSpace = false;
    bool m_pendingSeparator = false;
    int m_pendingBreak = 0; // 0 none, 1 line, 2 paragraph
    int m_breakDepth = 0;   // the frames that the text before and after a pending break share
    int m_emptyLinesAtEnd = 0;
    bool m_preformatted = false;
    QVector<Frame> m_frames;
};

} // namespace Ostrel

#endif
