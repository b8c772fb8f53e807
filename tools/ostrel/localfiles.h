#ifndef OSTREL_TOOL_LOCALFILES_H
#define OSTREL_TOOL_LOCALFILES_H

#include <QByteArray>

namespace OstrelTool {

/**
 * Files and directories named on the command line, by the bytes of their
 * names as the file system holds them (localNameOf()), so that a name in
 * any encoding is the one used: Qt's file classes encode names in the
 * locale's encoding and lose the bytes that are not in it. Each returns
 * false with errno set when the system refuses.
 */

// Writes all bytes, going on after short writes and signals.
bool writeAll(int fd, const char *data, qint64 length);

// Makes the directory and those above it that are missing (as "mkdir -p").
bool makeDirectories(const QByteArray &path);

// Whether the path names a link, or something there that is not a regular file.
bool isLinkOrSpecial(const QByteArray &path);

// Makes a new file with the bytes in it; fails with EEXIST on anything of that name, a dangling link included.
bool createNewFile(const QByteArray &path, const QByteArray &bytes);

// Replaces a regular file, or makes a new one, at once: written beside it and renamed over it, never half written.
bool replaceFile(const QByteArray &path, const QByteArray &bytes);

// Writes into what the path names (a device, a pipe, the target of a link), from its start.
bool writeIntoFile(const QByteArray &path, const QByteArray &bytes);

} // namespace OstrelTool

#endif
