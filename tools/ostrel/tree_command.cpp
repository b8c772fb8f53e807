// ostrel tree FILE: the message on one line, then one line per part.

#include "commandline.h"
#include "commands.h"
#include "defectreport.h"
#include "displaytext.h"
#include "headerview.h"
#include "inputfile.h"
#include "output.h"
#include "partinfo.h"
#include "partwalk.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>

namespace OstrelTool {

namespace {

// The placeholder is chosen after readableLine(), so a From field that is there but comes out
// empty reads the same as a missing one.
QString senderText(Ostrel::Message *message)
{
    const Ostrel::Headers::From *from = message->from(false);
    const QString text = from ? readableLine(from->asUnicodeString()) : QString();
    return text.isEmpty() ? QStringLiteral("(no sender)") : text;
}

// Tells a missing Date field from one without a valid time, so the two cases print different
// words.
QString dateText(Ostrel::Message *message)
{
    const Ostrel::Headers::Date *date = message->date(false);
    if (!date) {
        return QStringLiteral("(no date)");
    }
    if (!date->dateTime().isValid()) {
        return QStringLiteral("(invalid date)");
    }
    return dateWithOffset(date->dateTime());
}

QString subjectText(Ostrel::Message *message)
{
    const Ostrel::Headers::Subject *subject = message->subject(false);
    const QString text = subject ? readableLine(subject->asUnicodeString()) : QString();
    return text.isEmpty() ? QStringLiteral("(no subject)") : text;
}

// Needs only three header fields, each replaced by words in brackets when it is absent, so the
// line keeps its three places whatever the message lacks.
QString messageLine(Ostrel::Message *message)
{
    return senderText(message) + QStringLiteral(" | ") + dateText(message) + QStringLiteral(" | ")
        + subjectText(message);
}

// Builds the fields from left to right and leaves out those that are empty or do not apply, so the
// position of a field varies from line to line; double quotes set off the file name and square
// brackets the marks.
QString partLine(const PartEntry &entry)
{
    Ostrel::Content *node = entry.node;
    QStringList fields;
    // The indent is part of the first field: depth 0 starts at the margin, depth 2 after four
    // spaces.
    fields << QString(entry.depth * 2, QLatin1Char(' ')) + entry.path;
    fields << readableLine(QString::fromLatin1(mimeTypeOf(node)));
    const QByteArray charset = charsetOf(node);
    if (!charset.isEmpty()) {
        fields << readableLine(QString::fromLatin1(charset));
    }
    // Containers get neither encoding nor size, though their charset, name and marks still show if
    // there are any.
    if (!isContainer(node)) {
        fields << readableLine(encodingOf(node));
        fields << humanSize(node->decodedSize());
    }
    const QString name = fileNameOf(node);
    if (!name.isEmpty()) {
        fields << QLatin1Char('"') + readableLine(name) + QLatin1Char('"');
    }
    for (const QString &mark : markWords(classifyPart(node))) {
        fields << QLatin1Char('[') + mark + QLatin1Char(']');
    }
    return fields.join(QStringLiteral("  "));
}

} // namespace

int runTree(const QStringList &arguments)
{
    CommandLine commandLine(
        QStringLiteral("tree"),
        QStringLiteral("Shows a message: one line with its sender, date and subject, then one line\n"
                       "per part, indented by depth: its path, media type, charset, transfer\n"
                       "encoding, decoded size and file name, and the marks [attachment],\n"
                       "[signed], [encrypted], [crypto] and [invitation]."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    const int status = commandLine.parse(arguments, 1, 1);
    // Zero or more is the exit code to end with, before any input is loaded; below zero the
    // command goes on.
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    // Checked before the first write, so that input without a message gives an error and no
    // partial tree.
    if (holdsNoMessage(message.get())) {
        reportError(noMessageError(input.name));
        return ExitFailure;
    }
    // The message line first: classifying parts may add headers to the tree.
    // Each line goes out as it is made, so that the output is never held whole.
    writeOutput(messageLine(message.get()) + QLatin1Char('\n'));
    forEachPart(message.get(), [](const PartEntry &entry) { writeOutput(partLine(entry) + QLatin1Char('\n')); });
    return ExitSuccess;
}

} // namespace OstrelTool
