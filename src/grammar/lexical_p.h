// Pieces shared by the productions of the header grammar.
#ifndef OSTREL_LEXICAL_P_H
#define OSTREL_LEXICAL_P_H

#include <QByteArray>
#include <QString>

namespace Ostrel {
namespace HeaderParsing {

// Skips HT, LF, CR and SP (no comments).
void skipHeaderWhitespace(const char *&scursor, const char *const send);

// The 8-bit byte at `at` taken into an atom or a token.
void warnEightBitInAtom(const char *at);

// The 8-bit byte at `at` taken into a quoted string or a comment.
void warnEightBitInQuotedText(const char *at);

// As parseGenericQuotedString, with "=?" read as plain text: RFC 2047
// section 5 allows no encoded-word in any portion of an addr-spec, so a
// quoted local part or a domain literal is taken as it stands.
bool parseQuotedStringLiterally(const char *&scursor, const char *const send, QString &result, bool isCRLF,
                                const char openChar = '"', const char closeChar = '"');

inline QString latin1(const char *begin, int length)
{
    return QString::fromLatin1(begin, length);
}

// Raw header bytes as text. RFC 6532 section 3.2 lets header values carry
// UTF-8: a well-formed UTF-8 character is read as such, any other 8-bit
// byte keeps the ISO-8859-1 reading (byte value = code point).
void appendHeaderText(QString &result, const char *begin, const char *end);
QString headerText(const char *begin, int length);

// The end of the run of 8-bit bytes that starts at `begin`.
const char *endOfEightBitRun(const char *begin, const char *const send);

} // namespace HeaderParsing
} // namespace Ostrel

#endif
