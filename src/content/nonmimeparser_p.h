// Finders of files sent inside plain-text bodies: uuencoded blocks and
// yEnc blocks, as news and pre-MIME mail carry them.
#ifndef OSTREL_NONMIMEPARSER_P_H
#define OSTREL_NONMIMEPARSER_P_H

#include <QByteArray>
#include <QList>

namespace Ostrel {

class Content;

/**
 * Runs the uuencode finder on @p node's body and, when it finds files,
 * rebuilds the node (multipart/mixed, or message/partial for one piece of
 * a split file), else the yEnc finder the same way. Returns whether the
 * node was rebuilt.
 */
bool findEncodedFiles(Content *node);
/** The yEnc finder alone. */
bool findYencFiles(Content *node);

namespace Parser {

/** The media type guessed from a file name's extension. */
QByteArray typeFromFileName(const QByteArray &name);

/**
 * The first index at or after @p from where the @p length bytes at @p needle
 * occur in bytes[0, size), or -1 (what QByteArray::indexOf finds, through
 * a vector search for the first and last bytes of the needle instead of a
 * hash over every byte).
 */
int indexOfBytes(const char *bytes, int size, int from, const char *needle, int length);

/**
 * Reads the decimal value of "key=" in a yEnc header or trailer line.
 * Returns false when the key is missing or its value does not start
 * with a digit.
 */
bool readYencNumber(const QByteArray &line, const QByteArray &key, qint64 &value);

class NonMimeParser
{
public:
    explicit NonMimeParser(const QByteArray &source);
    virtual ~NonMimeParser();

    /** Searches source and fills the results; true when the node is to be rebuilt. */
    virtual bool parse() = 0;

    QByteArray source;
    QByteArray text;
    QList<QByteArray> fileData;
    QList<QByteArray> fileNames;
    QList<QByteArray> fileTypes;
    int partNumber = -1;
    int partCount = -1;

private:
    Q_DISABLE_COPY(NonMimeParser)
};

class UUEncoded : public NonMimeParser
{
public:
    UUEncoded(const QByteArray &source, const QByteArray &subject);
    bool parse() override;

    /**
     * Whether the @p size bytes at @p text may hold a uuencoded or a yEnc
     * file: "begin " stands in them, or their first lines are as many
     * full uuencoded lines as a piece of a split file shows. Text that
     * cannot is passed over without a parser.
     */
    static bool mayHoldFiles(const char *text, int size);

    /** Whether the text holds "begin " anywhere, as "=ybegin " would. */
    bool mayHoldYenc() const { return sawBeginWord || !searchedAll; }

    QByteArray subject;

private:
    bool sawBeginWord = false; // "begin " stands in the text searched
    bool searchedAll = false;  // the search ran to the end of the text
};

class YENCEncoded : public NonMimeParser
{
public:
    explicit YENCEncoded(const QByteArray &source);
    bool parse() override;
};

} // namespace Parser
} // namespace Ostrel

#endif
