// ostrel lint FILE: what the library tolerated while reading a message.

#include "commandline.h"
#include "commands.h"
#include "diagnostics.h"
#include "displaytext.h"
#include "headerfields.h"
#include "inputfile.h"
#include "output.h"
#include "partwalk.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>

#include <memory>

namespace OstrelTool {

namespace {

// A diagnostic that reading one header on its own gives, and where that header is.
struct AttributedDiagnostic {
    QString where; // "1.2 Content-Type"
    QString text;
    bool used = false;
};

// Reads the header's line again on its own, to see which diagnostics it causes.
QStringList diagnosticsOfHeader(const HeaderField &field, DiagnosticCapture &capture)
{
    std::unique_ptr<Ostrel::Headers::Base> header(Ostrel::Headers::createHeader(field.name));
    if (!header) {
        header.reset(new Ostrel::Headers::Generic(field.name.constData(), field.name.size()));
    }
    capture.take();
    header->from7BitString(unfoldedValue(field));
    return capture.take();
}

QVector<AttributedDiagnostic> diagnosticsByHeader(Ostrel::Message *message, DiagnosticCapture &capture)
{
    QVector<AttributedDiagnostic> attributed;
    for (const PartEntry &entry : walkParts(message)) {
        for (const HeaderField &field : headerFields(entry.node)) {
            const QString where = entry.path + QLatin1Char(' ') + escapeControls(QString::fromLatin1(field.name));
            for (const QString &text : diagnosticsOfHeader(field, capture)) {
                attributed.append(AttributedDiagnostic{where, text, false});
            }
        }
    }
    return attributed;
}

// The diagnostic with the header it concerns, when reading that header alone gave it as well.
QString located(const QString &text, QVector<AttributedDiagnostic> &attributed)
{
    for (AttributedDiagnostic &candidate : attributed) {
        if (!candidate.used && candidate.text == text) {
            candidate.used = true;
            return candidate.where + QStringLiteral(": ") + text;
        }
    }
    return text;
}

} // namespace

int runLint(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("lint"),
                            QStringLiteral("Lists what the library tolerated while reading the message (its\n"
                                           "diagnostics), one line each, after the part and header concerned\n"
                                           "where known. Exit status 0 when there is nothing, 1 otherwise."));
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    DiagnosticCapture capture;
    const std::unique_ptr<Ostrel::Message> message = parseMessage(input.bytes);
    const QStringList diagnostics = capture.take();
    if (diagnostics.isEmpty()) {
        return ExitSuccess;
    }
    QVector<AttributedDiagnostic> attributed = diagnosticsByHeader(message.get(), capture);
    QString text;
    for (const QString &diagnostic : diagnostics) {
        text += escapeControls(located(diagnostic, attributed)) + QLatin1Char('\n');
    }
    writeOutput(text);
    return ExitNotFound;
}

} // namespace OstrelTool
