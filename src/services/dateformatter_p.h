#ifndef OSTREL_DATEFORMATTER_P_H
#define OSTREL_DATEFORMATTER_P_H

#include <QtGlobal>

namespace Ostrel {

// The clock of the date formatters: time() unless a test has put another in
// its place. Tests set it to move "now" across midnight.
namespace DateFormatterClock {
using NowFunction = qint64 (*)();

// nullptr restores the system clock.
void setNowFunction(NowFunction now);
qint64 now();
} // namespace DateFormatterClock

} // namespace Ostrel

#endif
