#include <ostrel/headerparsing.h>

namespace Ostrel {
namespace HeaderParsing {
bool parseEncodedWord(const char *&, const char *const, QString &, QByteArray &, QByteArray &, const QByteArray &, bool) { return false; }
}
}
