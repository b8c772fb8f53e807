// ostrel lint FILE: what is wrong with a message, one line per defect.

#include "commandline.h"
#include "commands.h"
#include "defectreport.h"
#include "inputfile.h"
#include "jsonwriter.h"
#include "output.h"

#include <ostrel/content.h>

#include <QJsonObject>

namespace OstrelTool {

namespace {

// Written as it goes, through the writer that escapes every control character.
void writeLintJson(const QVector<DefectReport> &reports)
{
    JsonWriter writer(&writeOutputBytes, JsonWriter::Layout::Indented);
    writer.beginObject();
    // The three names are written in alphabetical order, the order in which a QJsonObject would
    // give them.
    writer.writeName(QStringLiteral("defects"));
    writer.beginArray();
    for (const DefectReport &report : reports) {
        // One report at a time is turned into JSON, so the array is never built as a whole; with
        // no reports it is written empty.
        writer.writeValue(defectReportToJson(report));
    }
    writer.endArray();
    writer.writeName(QStringLiteral("format"));
    writer.writeValue(QStringLiteral("ostrel-lint"));
    writer.writeName(QStringLiteral("version"));
    writer.writeValue(1);
    writer.endObject();
    writer.finish();
}

} // namespace

// Loads the message, gathers its defects and writes them as text or JSON. The exit status depends
// on the defects alone, not on the format.
int runLint(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("lint"),
                            QStringLiteral("Lists what is wrong with the message, one line for each kind of\n"
                                           "defect at each place: the part, the kind, the header or the\n"
                                           "offset in the part's head or body, and what was found.\n"
                                           "Exit status 0 when the message has no defect, 1 when it has some."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("json"),
                                             QStringLiteral("Write the defects as JSON (see docs/json.md).")));
    const int status = commandLine.parse(arguments, 1, 1);
    // A status of zero or more ends the command here; a negative one means go on.
    // loadInputMessage() below is read the same way.
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    // Checked before the defects are gathered, so that input without a message ends as a failure
    // and not as a lint result.
    if (holdsNoMessage(message.get())) {
        reportError(noMessageError(input.name));
        return ExitFailure;
    }
    // Defects found while reading the mailbox are passed along, as the parsed message alone does
    // not carry them here.
    const QVector<DefectReport> reports = reportDefects(message.get(), input.mailboxDefects);
    if (commandLine.isSet(QStringLiteral("json"))) {
        writeLintJson(reports);
    } else {
        QString text;
        for (const DefectReport &report : reports) {
            text += defectLine(report) + QLatin1Char('\n');
        }
        writeOutput(text);
    }
    // Defects give ExitNotFound, not ExitFailure: runTool() discards the held output on
    // ExitFailure, and the list would be lost.
    return reports.isEmpty() ? ExitSuccess : ExitNotFound;
}

} // namespace OstrelTool
