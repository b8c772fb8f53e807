// format=flowed (RFC 3676): soft line breaks undone.
#include <ostrel/readabletext.h>

#include <QStringList>

namespace Ostrel {

namespace {

// One line as RFC 3676 section 4 reads it.
struct FlowedLine {
    int quoteDepth = 0;
    QString text;
    bool flowed = false; // ends in a soft line break
};

// RFC 3676 sections 4.3 to 4.5: the quote depth is the number of ">" at the start; one
// space after them is space-stuffing; a line that ends in a space is flowed, but for
// the signature separator "-- ".
FlowedLine readLine(QString line, DelSp delSp)
{
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    FlowedLine read;
    while (read.quoteDepth < line.size() && line.at(read.quoteDepth) == QLatin1Char('>')) {
        ++read.quoteDepth;
    }
    const bool stuffed = read.quoteDepth < line.size() && line.at(read.quoteDepth) == QLatin1Char(' ');
    const int start = read.quoteDepth + (stuffed ? 1 : 0);
    read.text = line.mid(start);
    read.flowed = read.text.endsWith(QLatin1Char(' ')) && read.text != QLatin1String("-- ");
    if (read.flowed && delSp == DelSp::Yes) {
        read.text.chop(1);
    }
    return read;
}

QString quotedLine(int depth, const QString &text)
{
    if (depth == 0) {
        return text;
    }
    const QString marks(depth, QLatin1Char('>'));
    return text.isEmpty() ? marks : marks + QLatin1Char(' ') + text;
}

} // namespace

QString plainTextFromFlowed(const QString &flowed, DelSp delSp)
{
    QStringList lines = flowed.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the line feed that ends the last line
    }
    QStringList out;
    out.reserve(lines.size());
    QString paragraph;
    int paragraphDepth = 0;
    bool open = false; // the last line read was flowed: the next one of its depth goes on
    // A paragraph that ends in a flowed line (improperly, section 4.2) loses that line's space.
    const auto closeParagraph = [&](bool endedFlowed) {
        while (endedFlowed && paragraph.endsWith(QLatin1Char(' '))) {
            paragraph.chop(1);
        }
        out.append(quotedLine(paragraphDepth, paragraph));
        paragraph.clear();
        open = false;
    };
    for (const QString &raw : qAsConst(lines)) {
        const FlowedLine line = readLine(raw, delSp);
        // Section 4.5: a flowed line followed by one of another quote depth ends its
        // paragraph; section 4.3: so does one followed by the signature separator.
        if (open && (line.quoteDepth != paragraphDepth || line.text == QLatin1String("-- "))) {
            closeParagraph(true);
        }
        if (!open) {
            paragraphDepth = line.quoteDepth;
        }
        paragraph += line.text;
        open = line.flowed;
        if (!open) {
            closeParagraph(false);
        }
    }
    if (open) {
        closeParagraph(true);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace Ostrel
