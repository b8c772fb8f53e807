// ostrel attachments FILE [--save DIR]: list the attachments, or save them.

#include "commandline.h"
#include "commands.h"
#include "displaytext.h"
#include "inputfile.h"
#include "localfiles.h"
#include "localnames.h"
#include "output.h"
#include "partinfo.h"
#include "partselection.h"
#include "partwalk.h"
#include "safefilename.h"

#include <ostrel/content.h>

#include <QHash>

#include <cerrno>
#include <cstring>

namespace OstrelTool {

namespace {

// Builds the line that is printed with or without --save: four fields joined by two spaces. A
// missing name gets a placeholder, so the number of fields stays the same. The media type and the
// name come from the message and go through readableLine() before they are shown.
QString listingLine(const QString &path, Ostrel::Content *node, qint64 size)
{
    const QString name = fileNameOf(node);
    QStringList fields;
    fields << path << readableLine(QString::fromLatin1(mimeTypeOf(node))) << humanSize(size)
           << (name.isEmpty() ? QStringLiteral("(no name)") : readableLine(name));
    return fields.join(QStringLiteral("  "));
}

// The test is on the sanitized name, not the given one: a name of which nothing is left falls back
// just as a missing one does, to a name made from the part's path and media type.
QString safeNameFor(const QString &path, Ostrel::Content *node)
{
    const QString name = sanitizeFileName(fileNameOf(node));
    return name.isEmpty() ? fallbackFileName(path, mimeTypeOf(node)) : name;
}

// Reports its own failure, so the caller only has to return the status.
bool prepareDirectory(const QString &directory)
{
    if (makeDirectories(localNameOf(directory))) {
        return true;
    }
    reportError(QStringLiteral("cannot create the directory '%1': %2")
                    .arg(displayName(directory), QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

} // namespace

int runAttachments(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("attachments"),
                            QStringLiteral("Lists the attachments of the message: path, media type, size and file\n"
                                           "name. With --save, writes each one into DIR under its own file name made\n"
                                           "safe (no directories, no leading dot, no control characters); an existing\n"
                                           "file is never replaced: the name gets -1, -2, ... instead."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("save"), QStringLiteral("Save the attachments into DIR."),
                                             QStringLiteral("DIR")));
    // Exactly one FILE is accepted. Here and for loadInputMessage() below, a negative result means
    // go on, and any other is the exit status.
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    // attachmentParts() returns bare nodes, so their paths are looked up by pointer in this table.
    // The pointers belong to the tree that message owns, which therefore has to live until the
    // loop is done.
    QHash<Ostrel::Content *, QString> paths;
    for (const PartEntry &entry : walkParts(message.get())) {
        paths.insert(entry.node, entry.path);
    }
    const QVector<Ostrel::Content *> attachments = attachmentParts(message.get());
    // This comes before the directory is prepared, so a message without attachments leaves no new
    // directory behind.
    if (attachments.isEmpty()) {
        reportError(QStringLiteral("no attachment in %1").arg(describeInput(input.name)));
        return ExitNotFound;
    }
    const bool save = commandLine.isSet(QStringLiteral("save"));
    const QString directory = commandLine.value(QStringLiteral("save"));
    if (save && !prepareDirectory(directory)) {
        return ExitFailure;
    }
    int result = ExitSuccess;
    // One writer serves the whole loop, but it is called only when --save was given.
    NewFileWriter writer(directory);
    for (Ostrel::Content *node : attachments) {
        const QString path = paths.value(node);
        QString line = listingLine(path, node, partSize(node));
        if (save) {
            QString written;
            QString error;
            // A failed write does not end the loop. With three attachments of which the second
            // fails, all three lines are printed, the second without its "->" part, and the status
            // stays ExitFailure even though the third was saved.
            if (writer.write(safeNameFor(path, node), partBytes(node), written, error)) {
                line += QStringLiteral("  -> ") + readableLine(displayName(written));
            } else {
                reportError(error);
                result = ExitFailure;
            }
        }
        writeOutput(line + QLatin1Char('\n'));
    }
    return result;
}

} // namespace OstrelTool
