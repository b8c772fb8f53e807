#include <ostrel/headerparsing.h>

namespace Ostrel {
namespace HeaderParsing {
bool parseParameterList(const char *&, const char *const, QMap<QString, QString> &, bool) { return false; }
bool parseParameterListWithCharset(const char *&, const char *const, QMap<QString, QString> &, QByteArray &, bool) { return false; }
}
}
