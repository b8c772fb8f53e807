// ostrel scan SOURCE...: one line per message of mbox files, Maildir folders and files.

#include "commandline.h"
#include "commands.h"
#include "messagestore.h"
#include "output.h"
#include "progressbar.h"
#include "scanengine.h"
#include "scanlinewriter.h"

#include <QThread>

#include <memory>

namespace OstrelTool {

namespace {

bool parseDateStyle(const QString &name, DateStyle &style)
{
    static const struct {
        const char *name;
        Ostrel::DateFormatter::FormatType format;
        bool shortForm;
        int width;
    } styles[] = {
        {"fancy", Ostrel::DateFormatter::FormatFancy, false, 16},
        {"iso", Ostrel::DateFormatter::FormatIso, false, 19},
        {"rfc", Ostrel::DateFormatter::FormatRfc, false, 31},
        {"ctime", Ostrel::DateFormatter::FormatCTime, false, 24},
        {"localized", Ostrel::DateFormatter::FormatLocalized, false, 24},
        {"short", Ostrel::DateFormatter::FormatLocalized, true, 16},
    };
    for (const auto &entry : styles) {
        if (name == QLatin1String(entry.name)) {
            style.format = entry.format;
            style.shortForm = entry.shortForm;
            style.width = entry.width;
            return true;
        }
    }
    const QString customPrefix = QStringLiteral("custom:");
    if (name.startsWith(customPrefix) && name.size() > customPrefix.size()) {
        style.format = Ostrel::DateFormatter::FormatCustom;
        style.pattern = name.mid(customPrefix.size());
        style.width = 0;
        return true;
    }
    return false;
}

bool parseJobs(const QString &text, int &jobs)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0) {
        return false;
    }
    // More threads than cores only cost memory; a limit keeps a typo from exhausting the system.
    const int maximumJobs = 256;
    jobs = qMin(value == 0 ? QThread::idealThreadCount() : value, maximumJobs);
    return true;
}

// One line writer for each thread that asks, all with the same layout.
ScanLineMakerFactory lineMakersFor(const ScanLineLayout &layout)
{
    return [layout] {
        const std::shared_ptr<const ScanLineWriter> writer(new ScanLineWriter(layout));
        return ScanLineMaker([writer](int index, const ScanRecord &record) { return writer->line(index, record); });
    };
}

} // namespace

int runScan(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("scan"),
                            QStringLiteral("Lists messages, one line each: number, date, sender's name, a + for\n"
                                           "messages with attachments, and subject. A SOURCE is an mbox file\n"
                                           "(mboxrd), a Maildir folder (cur and new), a message file, or - for\n"
                                           "standard input. Messages are read in parallel; the output keeps the\n"
                                           "order of the input."));
    commandLine.addPositional(QStringLiteral("SOURCE"),
                              QStringLiteral("mbox files, Maildir folders and message files."),
                              QStringLiteral("SOURCE..."));
    commandLine.addOption(
        QCommandLineOption(QStringLiteral("date"),
                           QStringLiteral("The date style: fancy (the default), iso, rfc, ctime, localized, "
                                          "short, or custom:PATTERN (a Qt date-time pattern, Z the zone)."),
                           QStringLiteral("STYLE"), QStringLiteral("fancy")));
    commandLine.addOption(QCommandLineOption({QStringLiteral("j"), QStringLiteral("jobs")},
                                             QStringLiteral("Parse on N threads (0, the default: one per core)."),
                                             QStringLiteral("N"), QStringLiteral("0")));
    const int status = commandLine.parse(arguments, 1, -1);
    if (status >= 0) {
        return status;
    }
    DateStyle style;
    if (!parseDateStyle(commandLine.value(QStringLiteral("date")), style)) {
        return usageError(commandLine.command(),
                          QStringLiteral("unknown date style '%1'").arg(commandLine.value(QStringLiteral("date"))));
    }
    int jobs = 1;
    if (!parseJobs(commandLine.value(QStringLiteral("jobs")), jobs)) {
        return usageError(commandLine.command(),
                          QStringLiteral("invalid number of jobs '%1'").arg(commandLine.value(QStringLiteral("jobs"))));
    }
    int result = ExitSuccess;
    MessageStore store;
    QStringList errors;
    if (!store.addSources(commandLine.positional(), jobs, errors)) {
        for (const QString &error : qAsConst(errors)) {
            reportError(error);
        }
        result = ExitFailure;
    }
    const ScanLineLayout layout = scanLineLayout(style, store.count());
    ProgressBar progress(store.count());
    const bool linesShareTheTerminal = isOutputTerminal();
    scanMessages(store, jobs, lineMakersFor(layout), [&](int index, const ScanRecord &record) {
        if (linesShareTheTerminal || !record.readable) {
            progress.clear();
        }
        if (!record.readable) {
            reportError(record.error);
            result = ExitFailure;
        }
        writeOutput(record.line + QLatin1Char('\n'));
        progress.update(index + 1);
    });
    return result;
}

} // namespace OstrelTool
