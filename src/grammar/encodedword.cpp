// RFC 2047 encoded-words in structured header values (RFC 2047 section 5:
// in phrases, comments and, leniently, quoted strings), with the RFC 2231
// section 5 language suffix on the charset.
#include "grammar/encodedword_p.h"

#include "foundation/charclasses_p.h"
#include "foundation/charsetcache_p.h"
#include "foundation/defectsink_p.h"
#include "foundation/logging_p.h"
#include "tamber/encodedwordrun_p.h"
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

#include <ostrel/headerparsing.h>

#include <QTextCodec>


#include <algorithm>
#include <memory>
#include <utility>

namespace Ostrel {
namespace HeaderParsing {

namespace {

struct UnterminatedWordMemo {
    // Positions can only be compared within one buffer, so the memo answers only for the end
    // pointer it was opened with.
    const char *send = nullptr;
    const char *noWordEndFrom = nullptr; // first "?" from which no word can end
    bool active = false;
};

// Asked by every encoded-word and address read: the initial-exec model
// makes that one load instead of a call into the dynamic linker.
#if defined(__GNUC__) || defined(__clang__)
thread_local UnterminatedWordMemo memo __attribute__((tls_model("initial-exec")));
#else
thread_local UnterminatedWordMemo memo;
#endif

// The end pointers are compared first, so the position test is made only for the input the memo
// belongs to. A null noWordEndFrom means that no scan has failed yet.
bool isKnownUnterminated(const char *wordStart, const char *send)
{
    return memo.active && memo.send == send && memo.noWordEndFrom && wordStart >= memo.noWordEndFrom;
}

void rememberUnterminated(const char *wordStart, const char *send)
{
    if (!memo.active || memo.send != send) {
        return;
    }
    // The smallest position covers the most attempts: after failures at offsets 40 and 12 the memo
    // holds 12, and a word at 20 fails without a scan.
    if (!memo.noWordEndFrom || wordStart < memo.noWordEndFrom) {
        memo.noWordEndFrom = wordStart;
    }
}

// Zero stands for "no limit", so a NUL byte in the input must not match it.
bool isLimit(char c, EncodedWordLimits limits)
{
    return c != 0 && (c == limits.open || c == limits.close);
}

// The two failures are kept apart because only running into the end holds for later words whatever
// their limits are.
enum class FieldScan { Found, ReachedEnd, ReachedLimit };

// Moves `scursor` to the next "?" (a field separator).
FieldScan scanToQuestionMark(const char *&scursor, const char *const send, EncodedWordLimits limits)
{
    for (; scursor != send; ++scursor) {
        if (*scursor == '?') {
            return FieldScan::Found;
        }
        if (isLimit(*scursor, limits)) {
            return FieldScan::ReachedLimit;
        }
    }
    return FieldScan::ReachedEnd;
}

// Moves `scursor` to the "?" of the closing "?=". Any other "?" belongs to
// the encoded text.
FieldScan scanToWordEnd(const char *&scursor, const char *const send, EncodedWordLimits limits)
{
    for (; scursor != send; ++scursor) {
        const char c = *scursor;
        if (c == '?') {
            // This test must come before scursor[1] is read. A "?" as the last byte counts as the
            // end of the input, and the cursor stays on it rather than moving to `send`.
            if (scursor + 1 == send) {
                return FieldScan::ReachedEnd;
            }
            if (scursor[1] == '=') {
                return FieldScan::Found;
            }
            OSTREL_TOKENIZER_WARNING << "Stray '?' in q-encoded word, ignoring this.";
        } else if (isLimit(c, limits)) {
            return FieldScan::ReachedLimit;
        }
    }
    return FieldScan::ReachedEnd;
}

EncodedWordResult unterminated(FieldScan scan, const char *wordStart, const char *send)
{
    // A word stopped by a limit is not remembered: read again under other limits, it might still
    // find its "?=".
    if (scan == FieldScan::ReachedEnd) {
        OSTREL_TOKENIZER_WARNING << "Premature end of EncodedWord";
        rememberUnterminated(wordStart, send);
    }
    return EncodedWordResult::Unterminated;
}

// As unterminated(), for a word whose charset field was read: it began as
// an encoded-word, so it is a broken one.
EncodedWordResult brokenOff(FieldScan scan, const char *wordStart, const char *send)
{
    recordBrokenEncodedWord(wordStart - 1, send, Tamber::EncodedWordFault::NotClosed);
    return unterminated(scan, wordStart, send);
}

// The codec of the charset that a word names; ISO-8859-1 for none or an
// unknown one, which is recorded.
QTextCodec *textCodecFor(const QByteArray &charset, const char *wordStart, const char *wordEnd)
{
    QTextCodec *codec = charset.isEmpty() ? nullptr : Tamber::textCodecForName(charset);
    if (!codec && !charset.isEmpty()) {
        recordUnknownWordCharset(wordStart - 1, wordEnd, charset);
    }
    // The fallback lookup can itself yield null as far as this function knows, so readEncodedWord
    // tests the result.
    return codec ? codec : Tamber::textCodecForName(QByteArrayLiteral("ISO-8859-1"));
}

// RFC 2047 sections 2 and 4: a word of at most 75 characters whose text
// its encoding allows.
void checkDecodedWord(const char *wordStart, const char *wordEnd, const QByteArray &encoding,
                      const char *textStart, const char *textEnd)
{
    if (!DefectSink::active()) {
        return;
    }
    const char *const equals = wordStart - 1;
    // The length runs from the "=" through the closing "?=", so "=?utf-8?q?a?=" counts 13. A word
    // of 75 bytes passes and one of 76 is recorded, but it is still decoded.
    if (wordEnd - equals > 75) {
        recordBrokenEncodedWord(equals, wordEnd, Tamber::EncodedWordFault::TooLong);
    }
    // The size test comes first because at(0) needs a character. An encoding name of any other
    // length is recorded even though a codec was found for it.
    if (encoding.size() != 1
        || Tamber::checkEncodedText(encoding.at(0), textStart, textEnd) != Tamber::EncodedWordFault::None) {
        recordBrokenEncodedWord(equals, wordEnd, Tamber::EncodedWordFault::BadEncodedText);
    }
}

// The buffer gets the codec's own upper bound for the input length, so one decode call and one
// finish call should be enough. Both advance dcursor, which then marks how much was really
// written.
QByteArray decodeTransferEncoding(const Tamber::Codec *codec, const char *begin, const char *end)
{
    const int length = int(end - begin);
    QByteArray buffer(codec->maxDecodedSizeFor(length), Qt::Uninitialized);
    const std::unique_ptr<Tamber::Decoder> decoder(codec->makeDecoder());
    char *dcursor = buffer.data();
    char *const dend = dcursor + buffer.size();
    const char *scursor = begin;
    // finish() runs only after a successful decode(). If either fails, the bytes written so far
    // are still returned.
    const bool fitted = decoder->decode(scursor, end, dcursor, dend) && decoder->finish(dcursor, dend);
    if (!fitted) {
        qCDebug(OSTREL_LOG) << codec->name() << "codec lies about its maxDecodedSizeFor(" << length
                            << ")\nresult may be truncated";
    }
    // The buffer was allocated uninitialized, so everything past dcursor has to be cut off.
    buffer.truncate(int(dcursor - buffer.constData()));
    return buffer;
}

} // namespace

// A nested scope leaves the memo alone, even when its `send` differs; lookups for that other end
// then find nothing and scan as usual.
EncodedWordScanScope::EncodedWordScanScope(const char *send)
    : m_isOutermost(!memo.active)
{
    if (m_isOutermost) {
        memo = UnterminatedWordMemo{send, nullptr, true};
    }
}

EncodedWordScanScope::~EncodedWordScanScope()
{
    // Clearing the memo at the end of the outermost scope keeps its pointers from being matched
    // against a later buffer at the same address.
    if (m_isOutermost) {
        memo = UnterminatedWordMemo{};
    }
}

namespace {

// One encoded-word as read, before its bytes become text.
struct WordBytes {
    QByteArray bytes;
    QTextCodec *codec = nullptr;
    QByteArray usedCS;
    QByteArray language;
    const char *begin = nullptr; // the "=" that starts it
    const char *end = nullptr;   // after its "?="
};

// encoded-word = "=?" charset ["*" language] "?" encoding "?" encoded-text "?="
//                                              (RFC 2047 section 2, RFC 2231 section 5)
EncodedWordResult readWordBytes(const char *&scursor, const char *const send, EncodedWordLimits limits,
                                const QByteArray &defaultCS, bool forceCS, WordBytes &word)
{
    if (scursor == send || *scursor != '?') {
        return EncodedWordResult::NotEncodedWord;
    }
    const char *const wordStart = scursor;
    if (isKnownUnterminated(wordStart, send)) {
        scursor = send;
        return EncodedWordResult::Unterminated;
    }

    // charset ["*" language]
    const char *const charsetStart = ++scursor;
    FieldScan scan = scanToQuestionMark(scursor, send, limits);
    if (scan != FieldScan::Found) {
        return unterminated(scan, wordStart, send);
    }
    const char *const charsetEnd = std::find(charsetStart, scursor, '*');
    const QByteArray charset(charsetStart, int(charsetEnd - charsetStart));
    const QByteArray wordLanguage = charsetEnd == scursor
        ? QByteArray() : QByteArray(charsetEnd + 1, int(scursor - charsetEnd - 1));

    // encoding
    const char *const encodingStart = ++scursor;
    scan = scanToQuestionMark(scursor, send, limits);
    if (scan != FieldScan::Found) {
        return brokenOff(scan, wordStart, send);
    }
    const QByteArray encoding(encodingStart, int(scursor - encodingStart));

    // The encoding is checked before the text is scanned, so that a run of
    // words in an unknown encoding costs no scan to the end of each.
    const Tamber::Codec *const codec = Tamber::Codec::codecForName(encoding);
    if (!codec) {
        OSTREL_TOKENIZER_WARNING << "unknown Encoding: \"" << encoding.constData() << "\"";
        recordBrokenEncodedWord(wordStart - 1, send, Tamber::EncodedWordFault::UnknownEncoding);
        return EncodedWordResult::NotEncodedWord;
    }

    // encoded-text
    const char *const textStart = ++scursor;
    scan = scanToWordEnd(scursor, send, limits);
    if (scan != FieldScan::Found) {
        return brokenOff(scan, wordStart, send);
    }
    const char *const textEnd = scursor;
    scursor += 2; // "?="
    checkDecodedWord(wordStart, scursor, encoding, textStart, textEnd);

    const bool useDefault = forceCS || charset.isEmpty();
    const QByteArray &chosenCharset = useDefault ? defaultCS : charset;
    word.codec = textCodecFor(chosenCharset, wordStart, scursor);
    if (!word.codec) {
        OSTREL_TOKENIZER_WARNING << "unknown Charset: \"" << charset.constData() << "\"";
        return EncodedWordResult::NotEncodedWord;
    }
    word.usedCS = internCharsetName(chosenCharset);
    word.bytes = decodeTransferEncoding(codec, textStart, textEnd);
    word.language = wordLanguage;
    word.begin = wordStart - 1;
    word.end = scursor;
    return EncodedWordResult::Decoded;
}

} // namespace

EncodedWordResult readEncodedWord(const char *&scursor, const char *const send, EncodedWordLimits limits,
                                  QString &result, QByteArray &language, QByteArray &usedCS,
                                  const QByteArray &defaultCS, bool forceCS)
{
    WordBytes word;
    const EncodedWordResult read = readWordBytes(scursor, send, limits, defaultCS, forceCS, word);
    if (read == EncodedWordResult::Decoded) {
        result = Tamber::toUnicode(word.codec, word.bytes);
        language = word.language;
        usedCS = word.usedCS;
    }
    return read;
}

EncodedWordResult readEncodedWordRun(const char *&scursor, const char *const send, EncodedWordLimits limits,
                                     WordSeparation separation, QString &result)
{
    WordBytes first;
    const EncodedWordResult read = readWordBytes(scursor, send, limits, QByteArray(), false, first);
    if (read != EncodedWordResult::Decoded) {
        return read;
    }
    QString text;
    Tamber::EncodedWordRun run(headerDefectObserver());
    run.append(text, first.codec, first.bytes, first.begin, first.end);
    while (true) {
        // RFC 2047 section 6.2: white space between adjacent encoded-words
        // is not displayed.
        const char *next = scursor;
        if (separation == WordSeparation::OneSpace) {
            if (send - next < 3 || next[0] != ' ' || next[1] != '=' || next[2] != '?') {
                break;
            }
            scursor = ++next; // the space goes whether a word follows or not
        } else {
            while (next != send && isFoldingWhitespace(*next)) {
                ++next;
            }
            if (send - next < 2 || next[0] != '=' || next[1] != '?') {
                break;
            }
        }
        ++next;
        WordBytes word;
        if (readWordBytes(next, send, limits, QByteArray(), false, word) != EncodedWordResult::Decoded) {
            break;
        }
        run.append(text, word.codec, word.bytes, word.begin, word.end);
        scursor = next;
    }
    run.flush(text);
    result = std::move(text);
    return EncodedWordResult::Decoded;
}

// Reads without limits and folds both kinds of failure into false. The cursor is not put back on
// failure.
bool parseEncodedWord(const char *&scursor, const char *const send, QString &result,
                      QByteArray &language, QByteArray &usedCS, const QByteArray &defaultCS, bool forceCS)
{
    return readEncodedWord(scursor, send, EncodedWordLimits(), result, language, usedCS, defaultCS, forceCS)
        == EncodedWordResult::Decoded;
}

} // namespace HeaderParsing
} // namespace Ostrel
