#ifndef OSTREL_TOOL_PARTSELECTION_H
#define OSTREL_TOOL_PARTSELECTION_H

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Ostrel {
class Content;
class Message;
} // namespace Ostrel

namespace OstrelTool {

class CommandLine;
struct InputMessage;

/**
 * The part that a path given on the command line names. Returns -1 with
 * node set when it is there; otherwise reports why not and returns the
 * exit status: ExitFailure for a path that is no path, ExitNotFound for a
 * part that is not there.
 */
int selectPart(const CommandLine &commandLine, Ostrel::Content *root, const InputMessage &input, const QString &path,
               Ostrel::Content *&node);

// The plain text to read: the main body part when it is text, else the library's text content.
Ostrel::Content *plainTextPart(Ostrel::Message *message);

// The HTML alternative of the main body when there is one, else the plain text.
Ostrel::Content *htmlTextPart(Ostrel::Message *message);

// The attachments: the library's list, or the message itself when it is nothing but one file.
QVector<Ostrel::Content *> attachmentParts(Ostrel::Message *message);

// The content of a part: decoded for a single part; a whole message (head and body) for a
// multipart message; the body as written for a multipart or message/rfc822 part.
QByteArray partBytes(Ostrel::Content *node);
// The size of partBytes(), measured without decoding or copying a leaf's body where it can be.
qint64 partSize(Ostrel::Content *node);

} // namespace OstrelTool

#endif
