#include <ostrel/headerparsing.h>

namespace Ostrel {
namespace HeaderParsing {
bool parseDomain(const char *&, const char *const, QString &, bool) { return false; }
bool parseObsRoute(const char *&, const char *const, QStringList &, bool, bool) { return false; }
bool parseAddrSpec(const char *&, const char *const, Types::AddrSpec &, bool) { return false; }
bool parseAngleAddr(const char *&, const char *const, Types::AddrSpec &, bool) { return false; }
bool parseMailbox(const char *&, const char *const, Types::Mailbox &, bool) { return false; }
bool parseGroup(const char *&, const char *const, Types::Address &, bool) { return false; }
bool parseAddress(const char *&, const char *const, Types::Address &, bool) { return false; }
bool parseAddressList(const char *&, const char *const, QVector<Types::Address> &, bool) { return false; }
}
}
