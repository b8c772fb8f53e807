#ifndef OSTREL_TOOL_INPUTFILE_H
#define OSTREL_TOOL_INPUTFILE_H

#include <QByteArray>
#include <QString>

class QFile;

#include <memory>

namespace Ostrel {
class Message;
}

namespace OstrelTool {

// "'x.eml'" for a file, "standard input" for "-": how messages name an input.
QString describeInput(const QString &name);

// "cannot open 'x.eml': No such file or directory", for a file that open() refused.
QString openErrorMessage(const QString &name, const QFile &file);

// The bytes of a file, or of standard input for "-". On failure error says why.
bool readWholeFile(const QString &name, QByteArray &bytes, QString &error);

/**
 * The message of one input, ready for parsing: line ends CR LF converted
 * to LF, and, when the input is an mbox (it starts with a "From " line),
 * its first message unquoted.
 */
struct InputMessage {
    QString name;
    QByteArray bytes;
    int messagesInInput = 1;
};

// Reads the input; on failure reports "cannot open ..." and returns false.
bool loadInputMessage(const QString &name, InputMessage &message);

// A parsed message tree of the bytes (LF line ends).
std::unique_ptr<Ostrel::Message> parseMessage(const QByteArray &bytes);

} // namespace OstrelTool

#endif
