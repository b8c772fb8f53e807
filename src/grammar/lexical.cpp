// The lexical layer of the structured header grammar: CFWS, comments,
// quoted strings, atoms, tokens, dot-atoms and phrases (RFC 2822 sections
// 3.2.1 to 3.2.6, RFC 2045 section 5.1 for tokens).
#include "grammar/encodedword_p.h"
#include "grammar/lexical_p.h"

#include "foundation/charclasses_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/headercharset_p.h"
#include "foundation/logging_p.h"

#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

#include <ostrel/headerparsing.h>

namespace Ostrel {
namespace HeaderParsing {

void appendHeaderText(QString &result, const char *begin, const char *end)
{
    // A value whose 8-bit bytes are no UTF-8 is read in the charset the
    // message declares, all of it alike.
    if (QTextCodec *codec = headerTextCodec()) {
        if (!Tamber::isAscii(begin, end)) {
            result += Tamber::toUnicode(codec, begin, int(end - begin));
            return;
        }
    }
    const char *ascii = begin;
    const char *p = begin;
    while (p != end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        result += QLatin1String(ascii, int(p - ascii));
        const int length = Tamber::utf8SequenceLength(p, end);
        if (length > 1) {
            result += QString::fromUtf8(p, length);
            p += length;
        } else {
            result += QLatin1Char(*p++);
        }
        ascii = p;
    }
    result += QLatin1String(ascii, int(p - ascii));
}

QString headerText(const char *begin, int length)
{
    QString text;
    appendHeaderText(text, begin, begin + length);
    return text;
}

// The cast matters where char is signed, since bytes from 0x80 up would compare as negative. If
// the first byte is ASCII or the range is empty, `begin` comes back unchanged.
const char *endOfEightBitRun(const char *begin, const char *const send)
{
    while (begin != send && static_cast<unsigned char>(*begin) >= 0x80) {
        ++begin;
    }
    return begin;
}

// Skips whitespace only; a comment stops it, unlike eatCFWS.
void skipHeaderWhitespace(const char *&scursor, const char *const send)
{
    while (scursor != send && isHeaderWhitespace(static_cast<unsigned char>(*scursor))) {
        ++scursor;
    }
}

namespace {

// Structured values read unencoded 8-bit bytes as UTF-8 where they are
// UTF-8 (RFC 6532), else as ISO-8859-1 characters.
void recordEightBit(const char *at)
{
    recordHeaderDefect(Defect::UnencodedEightBitHeader, at, [at] {
        const QByteArray charset = headerTextCodec() ? headerTextCharset() : QByteArrayLiteral("UTF-8");
        return QStringLiteral("the value holds 8-bit bytes that no encoded-word carries (the first %1); "
                              "they were read as %2")
            .arg(hexByte(static_cast<unsigned char>(*at)), QString::fromLatin1(charset));
    });
}

} // namespace

void warnEightBitInAtom(const char *at)
{
    // The byte in hex, as the defects show bytes.
    OSTREL_TOKENIZER_WARNING << "8Bit character" << qPrintable(hexByte(static_cast<unsigned char>(*at)));
    recordEightBit(at);
}

void warnEightBitInQuotedText(const char *at)
{
    OSTREL_TOKENIZER_WARNING << "8Bit character" << qPrintable(hexByte(static_cast<unsigned char>(*at)));
    recordEightBit(at);
}

namespace {

void warnPrematureEndOfQuotedText()
{
    OSTREL_TOKENIZER_WARNING << "Premature end of GenericQuotedString";
}

// CR and LF are left out on purpose of folding: parseQuotedPiece uses this to test the byte after
// a line break.
bool isFoldingSpace(char c)
{
    return c == ' ' || c == '\t';
}

// A run of adjacent encoded-words inside quoted text, from the "?" after
// "=". When a word runs into a delimiter (or the end) at `blockedAt`, no
// word that starts before that position can end before it either, so none
// is tried again.
bool appendEncodedWordInQuotedText(const char *&scursor, const char *const send, QString &result,
                                   EncodedWordLimits limits, const char *&blockedAt)
{
    if (blockedAt && scursor < blockedAt) {
        return false;
    }
    const char *const start = scursor;
    QString text;
    switch (readEncodedWordRun(scursor, send, limits, WordSeparation::OneSpace, text)) {
    case EncodedWordResult::Decoded:
        result += text;
        return true;
    case EncodedWordResult::Unterminated:
        blockedAt = scursor;
        break;
    case EncodedWordResult::NotEncodedWord:
        break;
    }
    scursor = start;
    return false;
}

// The run of 8-bit bytes at `scursor` in quoted text or a comment:
// qtext and ctext with UTF8-non-ascii (RFC 6532 section 3.2).
void appendEightBitRun(const char *&scursor, const char *const send, QString &result)
{
    // The whole run is found before it is appended, because a multi-byte UTF-8 character can only
    // be recognised with its bytes together. Warnings are still given for each byte.
    const char *const end = endOfEightBitRun(scursor, send);
    for (const char *p = scursor; p != end; ++p) {
        warnEightBitInQuotedText(p);
    }
    appendHeaderText(result, scursor, end);
    scursor = end;
}

// The body of a quoted string or one piece of a comment, up to and
// including the next `openChar` or `closeChar`; encoded-words in it are
// decoded only with `decodeEncodedWords`.
//   qcontent = qtext / quoted-pair          (RFC 2822 section 3.2.5)
//   ccontent = ctext / quoted-pair / comment (RFC 2822 section 3.2.3)
bool parseQuotedPiece(const char *&scursor, const char *const send, QString &result, bool isCRLF,
                      const char openChar, const char closeChar, bool decodeEncodedWords,
                      const char *&encodedWordBlockedAt)
{
    // The piece's own delimiters also limit encoded-words, so a broken word cannot swallow the
    // closing quote or parenthesis.
    const EncodedWordLimits limits{openChar, closeChar};
    while (scursor != send) {
        const unsigned char ch = static_cast<unsigned char>(*scursor++);
        // The delimiter is already consumed on return, so a caller that needs to know which one it
        // was looks at scursor[-1].
        if (ch == static_cast<unsigned char>(closeChar) || ch == static_cast<unsigned char>(openChar)) {
            return true;
        }
        switch (ch) {
        case '\n':
            if (scursor == send) {
                warnPrematureEndOfQuotedText();
                return false;
            }
            // With isCRLF false, "a" LF " b" unfolds to "a b". With isCRLF true a bare LF is no
            // line end, so it is kept as text and the space follows in the next round.
            if (!isCRLF && isFoldingSpace(*scursor)) {
                result += QLatin1Char(*scursor++); // FWS: the LF goes, the space stays
            } else {
                OSTREL_TOKENIZER_WARNING << "Lonely LF character";
                result += QLatin1Char('\n');
            }
            break;
        case '\r':
            if (scursor == send) {
                warnPrematureEndOfQuotedText();
                return false;
            }
            // The byte after a lone CR is not consumed here; the next round reads it and may find
            // a delimiter or a backslash.
            if (*scursor != '\n') {
                OSTREL_TOKENIZER_WARNING << "Lonely CR character";
                result += QLatin1Char('\r');
                break;
            }
            // The cursor is on the LF, and this check makes the reads of scursor[1] below valid.
            // The cursor moves to the end so that each false return leaves it there.
            if (scursor + 1 == send) {
                warnPrematureEndOfQuotedText();
                scursor = send;
                return false;
            }
            // CR LF and one space or tab become that space or tab; further whitespace is then read
            // as ordinary text.
            if (isFoldingSpace(scursor[1])) {
                result += QLatin1Char(scursor[1]);
                scursor += 2;
            } else {
                OSTREL_TOKENIZER_WARNING << "Non-folding CRLF";
                result += QLatin1String("\r\n");
                // Only the LF is stepped over, since the CR was taken at the top of the loop.
                ++scursor;
            }
            break;
        case '\\': { // quoted-pair = "\" text
            if (scursor == send) {
                warnPrematureEndOfQuotedText();
                return false;
            }
            // An escaped 8-bit byte may begin a UTF-8 sequence, so the whole run is taken instead
            // of splitting it after one byte.
            if (static_cast<unsigned char>(*scursor) >= 0x80) {
                appendEightBitRun(scursor, send, result);
            } else {
                // Taking the escaped byte here keeps it away from the tests above: an escaped
                // delimiter does not end the piece, and an escaped "=" does not start an
                // encoded-word.
                result += QLatin1Char(*scursor++);
            }
            break;
        }
        case '=':
            // The "=" is consumed and the cursor stands on the "?", as readEncodedWord expects. If
            // no word is decoded, the cursor is back on that "?" and the "=" is added as text.
            if (decodeEncodedWords && scursor != send && *scursor == '?'
                && appendEncodedWordInQuotedText(scursor, send, result, limits, encodedWordBlockedAt)) {
                break;
            }
            result += QLatin1Char('=');
            break;
        default:
            if (ch >= 0x80) {
                // The byte was already consumed, so the cursor steps back to make it part of the
                // run.
                --scursor;
                appendEightBitRun(scursor, send, result);
            } else {
                result += QLatin1Char(char(ch));
            }
            break;
        }
    }
    // No delimiter was found. `result` keeps the text read so far, which parsePhrase uses for an
    // unclosed quoted string.
    return false;
}

} // namespace

// CFWS = *([FWS] comment) (([FWS] comment) / FWS)   (RFC 2822 section 3.2.3)
void eatCFWS(const char *&scursor, const char *const send, bool isCRLF)
{
    // Comments are searched for encoded-words even though their text is dropped here, so this
    // scope lets a row of comments share one failed scan.
    const EncodedWordScanScope scope(send);
    QString ignored;
    while (scursor != send) {
        const char *const before = scursor;
        const unsigned char ch = static_cast<unsigned char>(*scursor);
        if (isHeaderWhitespace(ch)) {
            ++scursor;
        } else if (ch == '(') {
            ++scursor;
            if (!parseComment(scursor, send, ignored, isCRLF, false)) {
                // An unclosed comment is not skipped: the cursor returns to its "(", so the caller
                // meets it as the next byte. Whitespace and comments before it stay consumed.
                scursor = before;
                return;
            }
        } else {
            return;
        }
    }
}

// comment = "(" *([FWS] ccontent) [FWS] ")"   (RFC 2822 section 3.2.3)
// Nested comments are counted, not recursed into.
bool parseComment(const char *&scursor, const char *const send, QString &result, bool isCRLF, bool reallySave)
{
    const EncodedWordScanScope scope(send);
    const char *const bodyStart = scursor;
    // The position just past the last ")" that closed a comment at any level; a failed parse
    // returns there, or to the start of the body if there was none.
    const char *lastGood = nullptr;
    const char *encodedWordBlockedAt = nullptr;
    // The caller has consumed the outer "(", so the count starts at one.
    int depth = 1;
    QString pending; // text of comments opened but not yet closed
    while (depth > 0) {
        QString piece;
        if (!parseQuotedPiece(scursor, send, piece, isCRLF, '(', ')', true, encodedWordBlockedAt)) {
            scursor = lastGood ? lastGood : bodyStart;
            return false;
        }
        // An escaped parenthesis does not end a piece, so this byte is the real delimiter.
        if (scursor[-1] == '(') {
            if (reallySave) {
                pending += piece;
                pending += QLatin1Char('(');
            }
            ++depth;
        } else {
            // For the body "a(b)c)", the "(" puts "a(" into pending, the first ")" makes the
            // result "a(b)", and the last one adds "c", giving "a(b)c". If the input ended after
            // "c", only "a(b)" would have been saved, which matches lastGood.
            if (reallySave) {
                result += pending;
                result += piece;
                // The depth is tested before it is lowered, so the outermost ")" is left out, just
                // as its "(" was.
                if (depth >= 2) {
                    result += QLatin1Char(')');
                }
                pending.clear();
            }
            --depth;
            lastGood = scursor;
        }
    }
    return true;
}

// quoted-string = [CFWS] DQUOTE *([FWS] qcontent) [FWS] DQUOTE [CFWS]
//                                                  (RFC 2822 section 3.2.5)
bool parseGenericQuotedString(const char *&scursor, const char *const send, QString &result, bool isCRLF,
                              const char openChar, const char closeChar)
{
    // The opening delimiter must already be consumed. Text is appended to `result`, and on false
    // the cursor is at `send` with the partial text kept, so a caller that wants to retry has to
    // restore both.
    const EncodedWordScanScope scope(send);
    const char *encodedWordBlockedAt = nullptr;
    return parseQuotedPiece(scursor, send, result, isCRLF, openChar, closeChar, true, encodedWordBlockedAt);
}

bool parseQuotedStringLiterally(const char *&scursor, const char *const send, QString &result, bool isCRLF,
                                const char openChar, const char closeChar)
{
    // With decoding off the blocked position is neither read nor set, which is also why no scan
    // scope is opened here.
    const char *unused = nullptr;
    return parseQuotedPiece(scursor, send, result, isCRLF, openChar, closeChar, false, unused);
}

// atom = [CFWS] 1*atext [CFWS]   (RFC 2822 section 3.2.4)
bool parseAtom(const char *&scursor, const char *const send, QPair<const char *, int> &result, bool allow8Bit)
{
    // The result is a view into the input, not a copy, so it is valid only as long as that buffer.
    // It is set on failure too, with length zero.
    const char *const start = scursor;
    while (scursor != send) {
        const unsigned char ch = static_cast<unsigned char>(*scursor);
        if (isAtomChar(ch)) {
            ++scursor;
        } else if (ch >= 0x80 && allow8Bit) {
            // Without allow8Bit such a byte ends the atom, and the bytes before it still count as
            // a success.
            warnEightBitInAtom(scursor);
            ++scursor;
        } else {
            break;
        }
    }
    result = qMakePair(start, int(scursor - start));
    return scursor != start;
}

bool parseAtom(const char *&scursor, const char *const send, QByteArray &result, bool allow8Bit)
{
    // This overload copies the bytes, so the result outlives the input; on failure it keeps its
    // old value.
    QPair<const char *, int> view;
    if (!parseAtom(scursor, send, view, allow8Bit)) {
        return false;
    }
    result = QByteArray(view.first, view.second);
    return true;
}

// token = 1*<any (US-ASCII) CHAR except SPACE, CTLs, or tspecials>
//                                                  (RFC 2045 section 5.1)
bool parseToken(const char *&scursor, const char *const send, QPair<const char *, int> &result,
                ParseTokenFlags flags)
{
    const bool acceptEightBit = flags & TokenAcceptEightBit;
    const bool acceptSlash = flags & TokenAcceptSlash;
    const char *const start = scursor;
    while (scursor != send) {
        const unsigned char ch = static_cast<unsigned char>(*scursor);
        // With TokenAcceptSlash, "text/plain" can be read as one token; without it, a slash that
        // isTokenChar refuses ends the token.
        if (isTokenChar(ch) || (ch == '/' && acceptSlash)) {
            ++scursor;
        } else if (ch >= 0x80 && acceptEightBit) {
            warnEightBitInAtom(scursor);
            ++scursor;
        } else {
            break;
        }
    }
    result = qMakePair(start, int(scursor - start));
    return scursor != start;
}

bool parseToken(const char *&scursor, const char *const send, QByteArray &result, ParseTokenFlags flags)
{
    // As with the atom overloads, the bytes are copied and `result` changes only on success.
    QPair<const char *, int> view;
    if (!parseToken(scursor, send, view, flags)) {
        return false;
    }
    result = QByteArray(view.first, view.second);
    return true;
}

// dot-atom = [CFWS] dot-atom-text [CFWS]
// dot-atom-text = 1*atext *("." 1*atext)   (RFC 2822 section 3.2.4)
// No CFWS is taken after the dot-atom-text.
bool parseDotAtom(const char *&scursor, const char *const send, QByteArray &result, bool isCRLF)
{
    // Leading whitespace and comments stay consumed even if no atom follows.
    eatCFWS(scursor, send, isCRLF);
    QPair<const char *, int> atom;
    if (!parseAtom(scursor, send, atom, false)) {
        return false;
    }
    // The text is appended, so whatever the caller already had in `result` stays in front of it.
    result.append(atom.first, atom.second);
    // A dot is taken only when an atom character follows it. "a.b." yields "a.b" with the cursor
    // on the last dot, and "a..b" stops after "a".
    while (send - scursor >= 2 && scursor[0] == '.' && isAtomChar(static_cast<unsigned char>(scursor[1]))) {
        ++scursor;
        // The look-ahead guarantees at least one character, so the return value can be ignored.
        parseAtom(scursor, send, atom, false);
        result += '.';
        result.append(atom.first, atom.second);
    }
    return true;
}

// phrase = 1*word / obs-phrase             (RFC 2822 section 3.2.6)
// obs-phrase = word *(word / "." / CFWS)   (RFC 2822 section 4.1)
// word = atom / quoted-string, and encoded-words (RFC 2047 section 5 (3))
bool parsePhrase(const char *&scursor, const char *const send, QString &result, bool isCRLF)
{
    const EncodedWordScanScope scope(send);
    bool found = false;
    bool lastWasEncodedWord = false;
    // The obsolete phrase of RFC 5322 section 4.1 allows "." between words;
    // a dot is kept as written, spaced from its neighbours only where white
    // space or a comment stood ("Dr. Smith", "John Q.Public").
    bool lastWasDot = false;
    bool spaced = false;
    const char *lastGood = scursor;
    const auto separateWord = [&]() {
        if (found && (!lastWasDot || spaced)) {
            result += QLatin1Char(' ');
        }
    };
    const auto giveUp = [&]() {
        if (found) {
            scursor = lastGood;
        }
        return found;
    };

    if (scursor == send) {
        return false;
    }
    while (scursor != send) {
        const char *const elementStart = scursor;
        switch (*scursor) {
        case '"': {
            ++scursor;
            QString text;
            if (!parseGenericQuotedString(scursor, send, text, isCRLF)) {
                if (!found) {
                    return false;
                }
                result += QLatin1Char(' ');
                result += text;
                return true;
            }
            separateWord();
            result += text;
            found = true;
            lastWasEncodedWord = false;
            lastWasDot = false;
            lastGood = scursor;
            break;
        }
        case '(': {
            ++scursor;
            QString ignored;
            if (!parseComment(scursor, send, ignored, isCRLF, false)) {
                scursor = elementStart;
                return giveUp();
            }
            lastWasEncodedWord = false;
            lastGood = scursor;
            break;
        }
        case '.':
            if (!found) {
                return false;
            }
            ++scursor;
            if (spaced) {
                result += QLatin1Char(' ');
            }
            result += QLatin1Char('.');
            lastWasEncodedWord = false;
            lastWasDot = true;
            lastGood = scursor;
            break;
        default: {
            if (*scursor == '=') {
                ++scursor;
                QString text;
                if (readEncodedWordRun(scursor, send, EncodedWordLimits(), WordSeparation::WhiteSpace, text)
                    == EncodedWordResult::Decoded) {
                    if (!lastWasEncodedWord) {
                        separateWord();
                    }
                    result += text;
                    found = true;
                    lastWasEncodedWord = true;
                    lastWasDot = false;
                    lastGood = scursor;
                    break;
                }
                scursor = elementStart;
            }
            QPair<const char *, int> atom;
            if (!parseAtom(scursor, send, atom, true)) {
                return giveUp();
            }
            separateWord();
            appendHeaderText(result, atom.first, atom.first + atom.second);
            found = true;
            lastWasEncodedWord = false;
            lastWasDot = false;
            lastGood = scursor;
            break;
        }
        }
        const char *const elementEnd = scursor;
        skipHeaderWhitespace(scursor, send);
        // A comment separates like white space (RFC 5322 section 3.2.2).
        spaced = scursor != elementEnd || *elementStart == '(';
    }
    return found;
}

} // namespace HeaderParsing
} // namespace Ostrel
