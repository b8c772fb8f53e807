// The productions of the structured header grammar (RFC 5322, RFC 2045,
// RFC 2231), over byte ranges.
#ifndef OSTREL_HEADERPARSING_H
#define OSTREL_HEADERPARSING_H

#include <ostrel/ostrel_export.h>
#include <ostrel/types.h>

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Ostrel {
namespace Headers {
class Base;
}

/**
 * The productions of the structured header grammar (RFC 5322, RFC 2045,
 * RFC 2047, RFC 2231), over byte ranges, for header classes of a
 * program's own.
 *
 * Every production takes \c scursor (the next unread byte) and \c send
 * (one past the last byte) first, its results by reference after them and
 * \c isCRLF (line ends in the input are CR LF) last. It returns true when
 * it recognised its construct and then leaves \c scursor just after it;
 * on false the cursor may have moved, so callers that try alternatives
 * save and restore it themselves. No production reads at or past \c send,
 * and none needs a NUL. Tolerated violations of the grammar are debug
 * messages on the "ostrel" logging category. Bytes 0x80 to 0xFF that a
 * production takes into text read as ISO-8859-1.
 *
 * \reentrantfn
 */
namespace HeaderParsing {

/** What parseToken() accepts besides the token characters. */
enum ParseTokenFlag {
    TokenPlain = 0,          ///< only the token characters of RFC 2045 section 5.1
    TokenAcceptEightBit = 1, ///< bytes 0x80 to 0xFF too (each a debug message)
    TokenAcceptSlash = 2     ///< "/" too, so that "text/plain" is one token
};
/** A combination of ParseTokenFlag values. */
Q_DECLARE_FLAGS(ParseTokenFlags, ParseTokenFlag)

/**
 * Skips CFWS (RFC 5322 section 3.2.2): white space (SP, HT, CR, LF) and
 * comments, nested ones included. A comment that does not end stops the
 * skip at its "(".
 */
OSTREL_EXPORT void eatCFWS(const char *&scursor, const char *const send, bool isCRLF);
/**
 * Reads the rest of a comment (RFC 5322 section 3.2.2) whose "(" the
 * caller has taken, up to and including its ")": \a scursor stands just
 * after the "(". With \a reallySave the text of the comment, nested
 * parentheses and decoded encoded-words included, is appended to
 * \a result. False when the comment does not end before \a send.
 */
OSTREL_EXPORT bool parseComment(const char *&scursor, const char *const send, QString &result,
                                bool isCRLF = false, bool reallySave = true);
/**
 * Reads the rest of a quoted string (RFC 5322 section 3.2.4) whose
 * opening \a openChar the caller has taken, up to and including the next
 * \a closeChar (or another \a openChar), and appends its text to
 * \a result: quoted-pairs unescaped, folds unfolded, encoded-words
 * decoded (leniently: RFC 2047 section 5 allows none there). False when
 * it does not end before \a send.
 */
OSTREL_EXPORT bool parseGenericQuotedString(const char *&scursor, const char *const send,
                                            QString &result, bool isCRLF,
                                            const char openChar = '"', const char closeChar = '"');
/**
 * Reads one RFC 2047 encoded-word, "=?" charset ["*" language] "?"
 * encoding "?" encoded-text "?=" (with the RFC 2231 section 5 language),
 * whose "=" the caller has taken: \a scursor stands on the "?". Sets
 * \a result to the decoded text, \a language to the language tag (empty
 * when there is none) and \a usedCS to the charset used: the word's, or
 * \a defaultCS when the word names none or \a forceCS is true. A charset
 * that Qt does not know decodes as ISO-8859-1. False for an unknown
 * encoding or a word that does not end.
 */
OSTREL_EXPORT bool parseEncodedWord(const char *&scursor, const char *const send, QString &result,
                                    QByteArray &language, QByteArray &usedCS,
                                    const QByteArray &defaultCS = QByteArray(), bool forceCS = false);
/**
 * Reads 1*atext (RFC 5322 section 3.2.3) into \a result, with bytes 0x80
 * to 0xFF too when \a allow8Bit is true; no CFWS is skipped. False when no
 * atext byte stands at \a scursor.
 */
OSTREL_EXPORT bool parseAtom(const char *&scursor, const char *const send, QByteArray &result,
                             bool allow8Bit = false);
/** As the QByteArray overload, with \a result a pointer into the input and a length, without a copy; \a allow8Bit likewise. */
OSTREL_EXPORT bool parseAtom(const char *&scursor, const char *const send,
                             QPair<const char *, int> &result, bool allow8Bit = false);
/**
 * Reads a token (RFC 2045 section 5.1: printable US-ASCII but SPACE and
 * tspecials) into \a result, with what \a flags adds; no CFWS is skipped.
 * False when no token byte stands at \a scursor.
 */
OSTREL_EXPORT bool parseToken(const char *&scursor, const char *const send, QByteArray &result,
                              ParseTokenFlags flags = TokenPlain);
/** As the QByteArray overload, with \a result a pointer into the input and a length, without a copy; \a flags likewise. */
OSTREL_EXPORT bool parseToken(const char *&scursor, const char *const send,
                              QPair<const char *, int> &result, ParseTokenFlags flags = TokenPlain);
/**
 * Reads a dot-atom (RFC 5322 section 3.2.3): CFWS, then atoms joined by
 * single dots, appended to \a result. No CFWS is taken after it. False
 * when no atom follows the CFWS.
 */
OSTREL_EXPORT bool parseDotAtom(const char *&scursor, const char *const send, QByteArray &result,
                                bool isCRLF = false);
/**
 * Reads a phrase (RFC 5322 section 3.2.5, with obs-phrase of section 4.1):
 * atoms, quoted strings and RFC 2047 encoded-words, appended to \a result
 * with one space between words (none between adjacent encoded-words,
 * RFC 2047 section 6.2); comments are skipped. False when no word stands
 * at \a scursor.
 */
OSTREL_EXPORT bool parsePhrase(const char *&scursor, const char *const send, QString &result,
                               bool isCRLF = false);

/**
 * Reads a domain (RFC 5322 section 3.4.1): a dot-atom, with CFWS around
 * the dots (obs-domain, section 4.4) and a trailing dot kept ("host."), or
 * a domain literal, whose text between the brackets is stored. UTF-8 is
 * atext (RFC 6532 section 3.2). Sets \a result. False when neither stands
 * there.
 */
OSTREL_EXPORT bool parseDomain(const char *&scursor, const char *const send, QString &result,
                               bool isCRLF = false);
/**
 * Reads an obsolete route (RFC 5322 section 4.4, obs-route): "@" domain
 * entries separated by commas, up to and including the ":". With \a save
 * the domains are appended to \a result (with empty entries where
 * elements are empty). False when the route does not end in ":".
 */
OSTREL_EXPORT bool parseObsRoute(const char *&scursor, const char *const send, QStringList &result,
                                 bool isCRLF = false, bool save = false);
/**
 * Reads an addr-spec (RFC 5322 section 3.4.1, with obs-local-part of
 * section 4.4: CFWS around the dots; two words need a dot between them)
 * into \a result, unquoted. Encoded-words in it are taken as they stand
 * (RFC 2047 section 5); UTF-8 is atext (RFC 6532 section 3.2). False when
 * no "@" and domain follow the local part.
 */
OSTREL_EXPORT bool parseAddrSpec(const char *&scursor, const char *const send,
                                 Types::AddrSpec &result, bool isCRLF = false);
/**
 * Reads an angle-addr (RFC 5322 section 3.4): "<" addr-spec ">", with an
 * obsolete route before the addr-spec skipped (a debug message); a local
 * part alone ("<root>") gives an address without a domain. Sets \a result
 * only on success.
 */
OSTREL_EXPORT bool parseAngleAddr(const char *&scursor, const char *const send,
                                  Types::AddrSpec &result, bool isCRLF = false);
/**
 * Reads a mailbox (RFC 5322 section 3.4) into \a result: a display name
 * and an angle-addr, or a bare addr-spec; a comment after a bare address,
 * as RFC 822 wrote "a@example.org (Name)", becomes the display name. A
 * local part that stands alone as an entry ("root") is a mailbox without a
 * domain. Words before an address without angle brackets make no mailbox.
 */
OSTREL_EXPORT bool parseMailbox(const char *&scursor, const char *const send,
                                Types::Mailbox &result, bool isCRLF = false);
/**
 * Reads a group (RFC 5322 section 3.4): display name ":" members ";".
 * Sets the group name of \a result (without bidirectional embedding and
 * override characters) and appends the members; a member that is no
 * mailbox is dropped, and a group that the end of the input cuts short
 * keeps the members read. False when no display name and ":" stand there.
 */
OSTREL_EXPORT bool parseGroup(const char *&scursor, const char *const send,
                              Types::Address &result, bool isCRLF = false);
/**
 * Reads an address (RFC 5322 section 3.4): a mailbox, appended to the
 * members of \a result with a null group name, or else a group.
 */
OSTREL_EXPORT bool parseAddress(const char *&scursor, const char *const send,
                                Types::Address &result, bool isCRLF = false);
/**
 * Reads an address list (RFC 5322 section 3.4, with obs-addr-list of
 * section 4.4: empty elements and missing commas tolerated) to \a send,
 * appending each address to \a result. True for an empty list. An entry
 * that is no address is passed over up to the next comma and the list goes
 * on; the result is then false, with every address that could be read
 * appended.
 */
OSTREL_EXPORT bool parseAddressList(const char *&scursor, const char *const send,
                                    QVector<Types::Address> &result, bool isCRLF = false);

/**
 * Reads a parameter list (RFC 2045 section 5.1): *(";" attribute "="
 * value) to \a send, and inserts each parameter into \a result under
 * its lower-case name, RFC 2231 continuations joined and extended values
 * decoded, encoded-words in quoted values decoded (leniently). A value
 * that cannot be read is skipped to the next ";". False, with nothing
 * inserted, when an attribute or its "=" is missing.
 */
OSTREL_EXPORT bool parseParameterList(const char *&scursor, const char *const send,
                                      QMap<QString, QString> &result, bool isCRLF = false);
/**
 * As parseParameterList(), for \a scursor, \a send, \a result and
 * \a isCRLF; \a charset receives the charset of the last RFC 2231
 * extended value (section 4) or encoded-word decoded, or stays as it was
 * when there is none.
 */
OSTREL_EXPORT bool parseParameterListWithCharset(const char *&scursor, const char *const send,
                                                 QMap<QString, QString> &result,
                                                 QByteArray &charset, bool isCRLF = false);

/**
 * Reads decimal digits into \a result (saturating at INT_MAX) and
 * returns how many there were; 0 and \a result 0 when none stands at
 * \a scursor.
 */
OSTREL_EXPORT int parseDigits(const char *&scursor, const char *const send, int &result);
/**
 * Reads a time (RFC 5322 section 3.3): hour ":" minute [":" second] and a
 * zone, "+hhmm", "+hh:mm", a named or military zone (RFC 5322 section
 * 4.3) or none. Sets \a hour, \a min and \a sec, \a secsEastOfGMT and
 * \a timeZoneKnown (false for "-0000", an unknown name or no zone, with
 * an offset of 0). The values are not range-checked.
 */
OSTREL_EXPORT bool parseTime(const char *&scursor, const char *const send, int &hour, int &min,
                             int &sec, long &secsEastOfGMT, bool &timeZoneKnown,
                             bool isCRLF = false);
/**
 * Reads a date-time (RFC 5322 section 3.3, with the obsolete forms of
 * section 4.3: two-digit years 00-49 as 20yy and 50-99 as 19yy,
 * three-digit years from 1900), the layout of asctime(), or a date
 * without a time (midnight UTC), into \a result in the value's offset.
 * \a result is invalid on false, also for a date that does not exist.
 */
OSTREL_EXPORT bool parseDateTime(const char *&scursor, const char *const send, QDateTime &result,
                                 bool isCRLF = false);
/**
 * Reads "dd/MM/yy HH:mm:ss" (a layout some programs write) into \a result,
 * in local time, the year as 20yy, and moves \a scursor past it.
 */
OSTREL_EXPORT bool parseQDateTime(const char *&scursor, const char *const send, QDateTime &result,
                                  bool isCRLF = false);

/**
 * Splits the raw entity \a content (lines ended by "\n") at its first
 * empty line: \a header receives the header lines with the last line
 * end, \a body every byte after the empty line, further empty lines
 * included (RFC 5322 section 2.1). Without an empty line all is head; an
 * entity that starts with an empty line has no head.
 */
OSTREL_EXPORT void extractHeaderAndBody(const QByteArray &content, QByteArray &header,
                                        QByteArray &body);
/**
 * Removes the first header field (with its continuation lines) from the
 * raw head \a head and returns it as a new header of its class (a
 * Headers::Generic for a name without one), value read. Lines before it
 * that are no field (they have no colon, RFC 5322 section 2.2) are removed
 * with it. The caller owns it. Returns null, and empties \a head, when no
 * field is left.
 */
OSTREL_EXPORT Headers::Base *extractFirstHeader(QByteArray &head);

} // namespace HeaderParsing
} // namespace Ostrel

Q_DECLARE_OPERATORS_FOR_FLAGS(Ostrel::HeaderParsing::ParseTokenFlags)

#endif
