#ifndef OSTREL_TOOL_PARTINFO_H
#define OSTREL_TOOL_PARTINFO_H

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Ostrel {
class Content;
class Message;
} // namespace Ostrel

namespace OstrelTool {

// The node as a message (the top level or an encapsulated message/rfc822), or null.
Ostrel::Message *asMessage(Ostrel::Content *node);

// The media type as the library holds it ("text/plain" for a node without Content-Type).
QByteArray mimeTypeOf(Ostrel::Content *node);

// The charset a text node is decoded with; empty for other nodes.
QByteArray charsetOf(Ostrel::Content *node);

// The transfer encoding word in lower case ("7bit" when the header is missing).
QString encodingOf(Ostrel::Content *node);

// The Content-Disposition file name, else the Content-Type name parameter.
QString fileNameOf(Ostrel::Content *node);

// "inline", "attachment" or empty.
QString dispositionOf(Ostrel::Content *node);

// A multipart or message/rfc822 node: its content lives in its sub-nodes.
bool isContainer(Ostrel::Content *node);

// Sizes in B, KiB, MiB, GiB ("512 B", "2.5 KiB").
QString humanSize(qint64 bytes);

// What the library's classification says about a node.
struct PartMarks {
    bool attachment = false;
    bool cryptoPart = false;
    bool invitation = false;
    bool isMessage = false; // signed and encrypted are asked of messages only
    bool isSigned = false;
    bool isEncrypted = false;
};
PartMarks classifyPart(Ostrel::Content *node);

// The marks that are set, as words: attachment, signed, encrypted, crypto, invitation.
QStringList markWords(const PartMarks &marks);

} // namespace OstrelTool

#endif
