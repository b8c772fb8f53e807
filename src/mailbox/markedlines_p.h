#ifndef OSTREL_MARKEDLINES_P_H
#define OSTREL_MARKEDLINES_P_H

#include <QtGlobal>

namespace Ostrel {
namespace MailboxInternal {

/**
 * Returns the count of bytes of data up to and including the first line
 * feed after which a line begins that an mbox reader must look at: one
 * that begins with "F" (a "From " separator, perhaps) or ">" (a quoted
 * one), or after which data ends (the next line's first byte is not yet
 * known). Returns -1 when there is no such line feed. The lines in between
 * cannot start or quote a message, so a reader passes over them in one go;
 * 32 bytes a step where the processor has AVX2.
 */
qint64 endOfLineBeforeMarkedLine(const char *data, qint64 length);

} // namespace MailboxInternal
} // namespace Ostrel

#endif
