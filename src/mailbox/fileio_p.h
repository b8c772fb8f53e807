#ifndef OSTREL_FILEIO_P_H
#define OSTREL_FILEIO_P_H

#include <QByteArray>
#include <QString>

namespace Ostrel {
namespace MailboxInternal {

// The operating system's sentence for an errno value ("No such file or directory").
QString systemErrorString(int errorNumber);

// Writes all bytes, going on after short writes and signals; false with errno set otherwise.
bool writeAll(int fd, const char *data, qint64 length);

// Closes the descriptor when it is open and marks it closed.
void closeDescriptor(int &fd);

} // namespace MailboxInternal
} // namespace Ostrel

#endif
