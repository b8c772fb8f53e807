#include <ostrel/headerparsing.h>

namespace Ostrel {
namespace HeaderParsing {
int parseDigits(const char *&, const char *const, int &result) { result = 0; return 0; }
bool parseTime(const char *&, const char *const, int &, int &, int &, long &, bool &, bool) { return false; }
bool parseDateTime(const char *&, const char *const, QDateTime &, bool) { return false; }
bool parseQDateTime(const char *&, const char *const, QDateTime &, bool) { return false; }
}
}
