// Writers of Unicode text into 7-bit header bytes: RFC 2047 encoded-words
// and RFC 2231 extended parameter values.
#ifndef OSTREL_ENCODERS_P_H
#define OSTREL_ENCODERS_P_H

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace Ostrel {

// The text in `charset` (or UTF-8 when the charset cannot hold it) with the
// part from the first to the last word that cannot go unchanged written as
// an RFC 2047 encoded-word, or as several adjacent ones, cut between whole
// characters, when one would pass 75 characters. CR and LF always go
// encoded. In address mode the RFC 2822 specials count as bytes that need
// encoding. With allow8Bit the converted bytes are returned as they are,
// unless the text holds CR or LF.
QByteArray toEncodedWords(const QString &text, const QByteArray &charset,
                          bool addressHeader = false, bool allow8Bit = false);

// The whole text as encoded-words, Q-encoded ones safe in address headers:
// white space at its ends and in runs, which a phrase reads back as one
// space or none (RFC 5322 section 3.2.2), is kept inside the words.
QByteArray toEncodedWordsWhole(const QString &text, const QByteArray &charset);

// UTF-7 (RFC 2152) writes every character outside its direct set as a
// base64 run in plain ASCII, and Qt's converter leaves the last run of a
// text unfinished ("+AO" for U+00E9): the writers never write in it.
bool isUtf7(const QTextCodec *codec);

// True when `bytes`, `text` converted into some charset, hold only ASCII
// although the text does not (UTF-7 and its kind): such bytes carry no mark
// of the characters they stand for.
bool hidesNonAsciiText(const QString &text, const QByteArray &bytes);

// The longest run of bytes without a space or a tab that a writer leaves
// as it is: folding breaks lines at white space only, and a longer word
// would give a line over 998 octets (RFC 5322 section 2.1.1) once a header
// name stands before it.
constexpr int longestFoldableRun = 998 - 78;

// Whether some run of `written` without a space or a tab is longer than longestFoldableRun.
bool holdsUnfoldableRun(const QByteArray &written);

// toEncodedWords(text, charset), or the whole text as encoded-words when
// that leaves a run folding cannot break (toEncodedWordsWhole cuts it
// into words of at most 75 characters).
QByteArray toFoldableEncodedWords(const QString &text, const QByteArray &charset);

// Address text: the structural characters stay plain bytes, the runs
// between them go through toEncodedWords, except the local parts and
// domains, which go in UTF-8 (RFC 6532 section 3.2).
QByteArray toEncodedAddressText(const QString &text, const QByteArray &charset);

// RFC 2231 section 4 extended value: charset''%XX-escaped bytes, or the
// plain bytes when none needs escaping.
QByteArray toExtendedParameterValue(const QString &value, const QByteArray &charset);

} // namespace Ostrel

#endif
