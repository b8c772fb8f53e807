// The productions of the structured header grammar (RFC 2822, RFC 2045,
// RFC 2231), over byte ranges.
//
// Every production takes `scursor` (the next unread byte) and `send` (one
// past the last byte) first, its results by reference after them and
// `isCRLF` (line ends in the input are CR LF) last. It returns true when it
// recognised its construct and then leaves `scursor` just after it; callers
// that try alternatives save and restore the cursor themselves. No
// production reads at or past `send`. Tolerated violations are debug
// messages on the "ostrel" logging category.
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

namespace HeaderParsing {

enum ParseTokenFlag {
    TokenPlain = 0,          // only RFC 2045 token characters
    TokenAcceptEightBit = 1, // bytes 0x80-0xFF too
    TokenAcceptSlash = 2     // "/" too, so "text/plain" is one token
};
Q_DECLARE_FLAGS(ParseTokenFlags, ParseTokenFlag)

// Lexical layer (RFC 2822 section 3.2)
OSTREL_EXPORT void eatCFWS(const char *&scursor, const char *const send, bool isCRLF);
OSTREL_EXPORT bool parseComment(const char *&scursor, const char *const send, QString &result,
                                bool isCRLF = false, bool reallySave = true);
OSTREL_EXPORT bool parseGenericQuotedString(const char *&scursor, const char *const send,
                                            QString &result, bool isCRLF,
                                            const char openChar = '"', const char closeChar = '"');
OSTREL_EXPORT bool parseEncodedWord(const char *&scursor, const char *const send, QString &result,
                                    QByteArray &language, QByteArray &usedCS,
                                    const QByteArray &defaultCS = QByteArray(), bool forceCS = false);
OSTREL_EXPORT bool parseAtom(const char *&scursor, const char *const send, QByteArray &result,
                             bool allow8Bit = false);
OSTREL_EXPORT bool parseAtom(const char *&scursor, const char *const send,
                             QPair<const char *, int> &result, bool allow8Bit = false);
OSTREL_EXPORT bool parseToken(const char *&scursor, const char *const send, QByteArray &result,
                              ParseTokenFlags flags = TokenPlain);
OSTREL_EXPORT bool parseToken(const char *&scursor, const char *const send,
                              QPair<const char *, int> &result, ParseTokenFlags flags = TokenPlain);
OSTREL_EXPORT bool parseDotAtom(const char *&scursor, const char *const send, QByteArray &result,
                                bool isCRLF = false);
OSTREL_EXPORT bool parsePhrase(const char *&scursor, const char *const send, QString &result,
                               bool isCRLF = false);

// Addresses (RFC 2822 section 3.4)
OSTREL_EXPORT bool parseDomain(const char *&scursor, const char *const send, QString &result,
                               bool isCRLF = false);
OSTREL_EXPORT bool parseObsRoute(const char *&scursor, const char *const send, QStringList &result,
                                 bool isCRLF = false, bool save = false);
OSTREL_EXPORT bool parseAddrSpec(const char *&scursor, const char *const send,
                                 Types::AddrSpec &result, bool isCRLF = false);
OSTREL_EXPORT bool parseAngleAddr(const char *&scursor, const char *const send,
                                  Types::AddrSpec &result, bool isCRLF = false);
OSTREL_EXPORT bool parseMailbox(const char *&scursor, const char *const send,
                                Types::Mailbox &result, bool isCRLF = false);
OSTREL_EXPORT bool parseGroup(const char *&scursor, const char *const send,
                              Types::Address &result, bool isCRLF = false);
OSTREL_EXPORT bool parseAddress(const char *&scursor, const char *const send,
                                Types::Address &result, bool isCRLF = false);
OSTREL_EXPORT bool parseAddressList(const char *&scursor, const char *const send,
                                    QVector<Types::Address> &result, bool isCRLF = false);

// Parameter lists (RFC 2045 section 5.1, RFC 2231)
OSTREL_EXPORT bool parseParameterList(const char *&scursor, const char *const send,
                                      QMap<QString, QString> &result, bool isCRLF = false);
OSTREL_EXPORT bool parseParameterListWithCharset(const char *&scursor, const char *const send,
                                                 QMap<QString, QString> &result,
                                                 QByteArray &charset, bool isCRLF = false);

// Dates (RFC 2822 section 3.3 and obsolete forms)
OSTREL_EXPORT int parseDigits(const char *&scursor, const char *const send, int &result);
OSTREL_EXPORT bool parseTime(const char *&scursor, const char *const send, int &hour, int &min,
                             int &sec, long &secsEastOfGMT, bool &timeZoneKnown,
                             bool isCRLF = false);
OSTREL_EXPORT bool parseDateTime(const char *&scursor, const char *const send, QDateTime &result,
                                 bool isCRLF = false);
OSTREL_EXPORT bool parseQDateTime(const char *&scursor, const char *const send, QDateTime &result,
                                  bool isCRLF = false);

// Header blocks (RFC 822 section 3.1)
OSTREL_EXPORT void extractHeaderAndBody(const QByteArray &content, QByteArray &header,
                                        QByteArray &body);
OSTREL_EXPORT Headers::Base *extractFirstHeader(QByteArray &head);

} // namespace HeaderParsing
} // namespace Ostrel

Q_DECLARE_OPERATORS_FOR_FLAGS(Ostrel::HeaderParsing::ParseTokenFlags)

#endif
