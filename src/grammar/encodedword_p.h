// RFC 2047 encoded-words inside structured header values.
#ifndef OSTREL_ENCODEDWORD_P_H
#define OSTREL_ENCODEDWORD_P_H

#include <QByteArray>
#include <QString>

namespace Ostrel {
namespace HeaderParsing {

enum class EncodedWordResult {
    Decoded,         // the word was read and decoded
    NotEncodedWord,  // no encoded-word here (or an unknown encoding)
    Unterminated     // the input (or the enclosing quoted text) ends first
};

// Bytes an encoded-word may not run across: the delimiters of the quoted
// string, comment or domain literal it stands in (RFC 2047 section 5 keeps
// them out of encoded text). Zero means none.
struct EncodedWordLimits {
    char open = 0;
    char close = 0;
};

// Reads "?" charset ["*" language] "?" encoding "?" encoded-text "?=" with
// `scursor` on the "?" after the "=". On any result but Decoded the cursor
// position is unspecified: callers restore their own.
EncodedWordResult readEncodedWord(const char *&scursor, const char *const send,
                                  EncodedWordLimits limits, QString &result,
                                  QByteArray &language, QByteArray &usedCS,
                                  const QByteArray &defaultCS, bool forceCS);

// What separates adjacent encoded-words of a run.
enum class WordSeparation {
    WhiteSpace, // any run of spaces and tabs, or none (phrases)
    OneSpace    // exactly one space, which is dropped even when no word follows it (quoted text)
};

// Reads the encoded-word at `scursor` (on the "?" after the "=") as
// readEncodedWord() does, with each encoded-word that follows it after a
// `separation`: the white space between them is dropped (RFC 2047 section
// 6.2) and the bytes of adjacent words in one charset are joined before
// they are converted. On Decoded the cursor stands after the last word of
// the run; otherwise it is unspecified.
EncodedWordResult readEncodedWordRun(const char *&scursor, const char *const send, EncodedWordLimits limits,
                                     WordSeparation separation, QString &result);

// While a scope is alive on a thread, an encoded-word that ran into the
// end of the input is remembered: no encoded-word starting at or after it
// can end before `send` either, so later attempts fail at once. This keeps
// lists of many broken words linear. Nested scopes share the outermost.
class EncodedWordScanScope
{
public:
    explicit EncodedWordScanScope(const char *send);
    ~EncodedWordScanScope();
    EncodedWordScanScope(const EncodedWordScanScope &) = delete;
    EncodedWordScanScope &operator=(const EncodedWordScanScope &) = delete;

private:
    bool m_isOutermost;
};

} // namespace HeaderParsing
} // namespace Ostrel

#endif
