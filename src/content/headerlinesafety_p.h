// The last guard of a written head: one header's output never starts a new
// header line and never ends the head.
#ifndef OSTREL_HEADERLINESAFETY_P_H
#define OSTREL_HEADERLINESAFETY_P_H

#include <QByteArray>

namespace Ostrel {

/**
 * Returns the folded header line @p folded with every run of CR and LF
 * bytes that is not part of a fold turned into one fold. Every line after
 * the first then starts with a space or a tab (RFC 5322 section 2.2.3) and
 * no line is empty, so a value that holds a line break (for example
 * "\r\nBcc: x") cannot smuggle a header of its own into the head or end
 * the head early. Line breaks at the very start or end of @p folded are
 * dropped.
 */
QByteArray confineToHeaderLines(const QByteArray &folded);

/**
 * Returns @p folded with every line longer than 998 octets (RFC 5322
 * section 2.1.1) broken into lines that are not: before its last space
 * within the limit, else before the last ".", ",", ";" or "@" there, else
 * at the limit. Only a value that offers no white space to fold at, such
 * as a message identifier of a thousand characters, reaches this; text is
 * written in encoded-words short enough to fold between.
 */
QByteArray limitLineLengths(const QByteArray &folded);

/**
 * Whether @p line holds a byte that no header may carry raw: a control
 * character other than the tab and the line feed of a fold, or DEL.
 */
bool holdsRawControlByte(const QByteArray &line);

} // namespace Ostrel

#endif
