#include <ostrel/headerparsing.h>

namespace Ostrel {
namespace HeaderParsing {

void eatCFWS(const char *&, const char *const, bool) {}
bool parseComment(const char *&, const char *const, QString &, bool, bool) { return false; }
bool parseGenericQuotedString(const char *&, const char *const, QString &, bool, const char, const char) { return false; }
bool parseAtom(const char *&, const char *const, QByteArray &, bool) { return false; }
bool parseAtom(const char *&, const char *const, QPair<const char *, int> &, bool) { return false; }
bool parseToken(const char *&, const char *const, QByteArray &, ParseTokenFlags) { return false; }
bool parseToken(const char *&, const char *const, QPair<const char *, int> &, ParseTokenFlags) { return false; }
bool parseDotAtom(const char *&, const char *const, QByteArray &, bool) { return false; }
bool parsePhrase(const char *&, const char *const, QString &, bool) { return false; }

}
}
