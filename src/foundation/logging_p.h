#ifndef OSTREL_LOGGING_P_H
#define OSTREL_LOGGING_P_H

#include <QLoggingCategory>

namespace Ostrel {
// The library's one logging category, "ostrel": info and above are on;
// the tokenizer's diagnostics are debug messages, off unless asked for.
const QLoggingCategory &logCategory();
}

#define OSTREL_LOG Ostrel::logCategory

// Debug diagnostics of the header grammar: a tolerated violation of the
// rules, not an error. Items follow as further stream insertions.
#define OSTREL_TOKENIZER_WARNING qCDebug(OSTREL_LOG) << "Tokenizer Warning:"

#endif
