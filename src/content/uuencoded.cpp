// The uuencode finder: "begin NNN name" blocks, and pieces of split files
// without a begin or an end line, inside a plain-text body.
#include "content/nonmimeparser_p.h"

#include <QRegularExpression>
#include <QString>

#include <cstring>

namespace Ostrel {
namespace Parser {

namespace {

// A full uuencoded line starts with "M", the length character of 45 bytes.
constexpr char fullLineMark = 'M';
// A piece of a split file must show at least this many full lines.
constexpr int minimumFullLinesOfPiece = 15;
// A block may hold at most this many lines that are not full lines.
constexpr int maximumShortLines = 10;
// "begin", a space, three digits and a space precede the file name.
constexpr int beginLineNameOffset = 10;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The bytes up to the first NUL: the part of a byte string that the
// text searches look at.
int textLimit(const QByteArray &bytes)
{
    // memchr: QByteArray::indexOf(char) compares byte by byte.
    const void *nul = std::memchr(bytes.constData(), '\0', static_cast<size_t>(bytes.size()));
    return nul ? static_cast<int>(static_cast<const char *>(nul) - bytes.constData()) : bytes.size();
}

// The first match of "begin [0-9][0-9][0-9]" at or after from that ends
// before limit, or -1; @p sawWord tells whether "begin " stands there at all.
int findBeginPattern(const QByteArray &source, int from, int limit, bool &sawWord)
{
    static const char begin[] = "begin ";
    constexpr int beginLength = sizeof(begin) - 1;
    constexpr int patternLength = beginLength + 3;
    const char *const bytes = source.constData();
    int at = indexOfBytes(bytes, limit, from, begin, beginLength);
    sawWord = sawWord || at >= 0;
    while (at >= 0 && at + patternLength <= limit) {
        const char *digits = bytes + at + beginLength;
        if (isDigit(digits[0]) && isDigit(digits[1]) && isDigit(digits[2])) {
            return at;
        }
        at = indexOfBytes(bytes, limit, at + 1, begin, beginLength);
    }
    return -1;
}

// The lines of a block that starts at dataStart, up to its end line (the
// first line "end..." after the begin line), or as far as they are needed.
struct BlockShape {
    int lines = 0;
    int fullLines = 0;
    int endLine = -1; // the line feed before "end", or -1 when none was found

    int shortLines() const { return lines - fullLines; }
};

bool isEndLineAt(const char *bytes, int size, int lineFeed)
{
    return size - lineFeed >= 4 && std::memcmp(bytes + lineFeed, "\nend", 4) == 0;
}

BlockShape readBlockShape(const char *bytes, int size, int dataStart)
{
    BlockShape shape;
    // the line feed that ends the begin line may precede the end line itself
    if (dataStart > 0 && isEndLineAt(bytes, size, dataStart - 1)) {
        shape.endLine = dataStart - 1;
        return shape;
    }
    for (int i = dataStart; i < size && shape.shortLines() <= maximumShortLines; ++i) {
        const void *lineFeed = std::memchr(bytes + i, '\n', static_cast<size_t>(size - i));
        if (!lineFeed) {
            break;
        }
        i = static_cast<int>(static_cast<const char *>(lineFeed) - bytes);
        if (isEndLineAt(bytes, size, i)) {
            shape.endLine = i;
            break;
        }
        ++shape.lines;
        if (i + 1 < size && bytes[i + 1] == fullLineMark) {
            ++shape.fullLines;
            ++i;
        }
    }
    return shape;
}

bool startsLine(const QByteArray &source, int at)
{
    return at == 0 || source.at(at - 1) == '\n';
}

} // namespace

UUEncoded::UUEncoded(const QByteArray &source, const QByteArray &subject)
    : NonMimeParser(source)
    , subject(subject)
{
}

bool UUEncoded::mayHoldFiles(const char *text, int size)
{
    static const char begin[] = "begin ";
    if (indexOfBytes(text, size, 0, begin, int(sizeof(begin)) - 1) >= 0) {
        return true;
    }
    // Without a begin line, parse() reads the text as one piece from its start.
    const BlockShape piece = readBlockShape(text, size, 0);
    return piece.shortLines() <= maximumShortLines && piece.fullLines >= minimumFullLinesOfPiece;
}

bool UUEncoded::parse()
{
    int pos = 0;
    bool firstPass = true;
    // The begin line is looked for in the text before the first NUL only.
    const int beginLimit = textLimit(source);
    searchedAll = beginLimit == source.size();

    for (;;) {
        const int match = findBeginPattern(source, pos, beginLimit, sawBeginWord);
        const bool hasBeginLine = match >= 0 && startsLine(source, match);
        int beginLineEnd = -1;
        int dataStart = pos;
        if (hasBeginLine) {
            beginLineEnd = source.indexOf('\n', match);
            if (beginLineEnd < 0) {
                break;
            }
            dataStart = beginLineEnd + 1;
        }
        const int blockStart = hasBeginLine ? match : pos;

        // One walk over the block's lines finds its end line and takes its
        // shape. The count of short lines never falls, so once it is over
        // the maximum the block is refused without reading the rest, nor
        // looking further for its end.
        const BlockShape shape = readBlockShape(source.constData(), source.size(), dataStart);
        if (shape.shortLines() > maximumShortLines) {
            break;
        }
        const bool hasEnd = shape.endLine >= 0;
        const int endPos = hasEnd ? shape.endLine : source.size();

        const bool isPiece = !hasBeginLine || !hasEnd;
        if (isPiece && !firstPass) {
            break;
        }

        // Decide on the block from its shape alone; decoding is left to the codec.
        if ((isPiece && shape.fullLines < minimumFullLinesOfPiece) || shape.fullLines == 0) {
            break;
        }

        if (isPiece && !subject.isEmpty()) {
            static const QRegularExpression pieceNumber(QStringLiteral("([0-9]+)/([0-9]+)"));
            const QString subjectText = QString::fromLatin1(subject.constData(), textLimit(subject));
            const QRegularExpressionMatch numbers = pieceNumber.match(subjectText);
            if (!numbers.hasMatch()) {
                break;
            }
            partNumber = numbers.captured(1).toInt();
            partCount = numbers.captured(2).toInt();
        }

        if (blockStart > 0) {
            text.append(source.constData() + pos, blockStart - pos);
        }

        QByteArray name;
        if (hasBeginLine && match + beginLineNameOffset < beginLineEnd) {
            const int nameStart = match + beginLineNameOffset;
            name = source.mid(nameStart, beginLineEnd - nameStart);
        }
        fileNames.append(name);
        fileData.append(source.mid(dataStart, qMin(endPos + 1, source.size()) - dataStart));
        fileTypes.append(typeFromFileName(name));

        const int endLineEnd = endPos + 1 < source.size() ? source.indexOf('\n', endPos + 1) : -1;
        if (endLineEnd < 0) {
            pos = source.size();
            break;
        }
        pos = endLineEnd + 1;
        firstPass = false;
    }

    if (pos == 0) {
        text = source; // shares the bytes (append() would copy a source read in place)
    } else {
        text.append(source.constData() + pos, source.size() - pos);
    }
    return !fileData.isEmpty();
}

} // namespace Parser
} // namespace Ostrel
