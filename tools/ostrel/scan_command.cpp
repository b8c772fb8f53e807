// ostrel scan SOURCE...: one line per message of mbox files, Maildir folders and files.

#include "commandline.h"
#include "commands.h"
#include "inputfile.h"
#include "output.h"
#include "progressbar.h"
#include "scanengine.h"
#include "scanfeed.h"
#include "scanjson.h"
#include "scanlinewriter.h"

#include <QThread>

#include <memory>

namespace OstrelTool {

namespace {

// Names match exactly and case-sensitively, first against the table, then as "custom:" with a
// pattern. When it returns false, style is untouched.
bool parseDateStyle(const QString &name, DateStyle &style)
{
    // "localized" and "short" share one format and differ only in shortForm and width, so a new
    // style needs all three values set together.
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
    // "custom:" alone is refused, because nothing follows the prefix; "custom:yyyy" gives the
    // pattern "yyyy". The pattern itself is not checked here.
    if (name.startsWith(customPrefix) && name.size() > customPrefix.size()) {
        style.format = Ostrel::DateFormatter::FormatCustom;
        style.pattern = name.mid(customPrefix.size());
        // How long a date gets depends on the pattern, so there is no fixed width to give.
        style.width = 0;
        return true;
    }
    return false;
}

// Takes a whole decimal number of 0 or more. Empty text, "4x", "-1" and a number too large for an
// int all return false and leave jobs as it was.
bool parseJobs(const QString &text, int &jobs)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0) {
        return false;
    }
    // More threads than cores only cost memory; a limit keeps a typo from exhausting the system.
    const int maximumJobs = 256;
    // The limit applies after 0 is resolved: on eight cores "0" gives 8, while "1000" gives 256.
    jobs = qMin(value == 0 ? QThread::idealThreadCount() : value, maximumJobs);
    return true;
}

// A formatter for each thread that asks, all making the same kind of lines.
ScanFormatterFactory formattersFor(bool json, const ScanLineLayout &layout)
{
    if (json) {
        return [] { return std::unique_ptr<ScanFormatter>(new ScanJsonWriter); };
    }
    // The layout is captured by value, so the factory does not depend on how long the caller's
    // object lives.
    return [layout] { return std::unique_ptr<ScanFormatter>(new ScanLineWriter(layout)); };
}

} // namespace

// All options are checked before the feed is asked for anything, so a wrong one ends the command
// before a source is opened. A source that fails later does not stop the scan; it only changes the
// exit status.
int runScan(const QStringList &arguments)
{
    CommandLine commandLine(QStringLiteral("scan"),
                            QStringLiteral("Lists messages, one line each: number, date, sender's name, a + for\n"
                                           "messages with attachments, and subject; a * after the date says that the\n"
                                           "message has no Date and the date is that of its mbox From line. A SOURCE\n"
                                           "is an mbox file, a Maildir folder (cur and new), a message file, or - for\n"
                                           "standard input. Messages are numbered across the sources in their order;\n"
                                           "the other commands take the number of a message in its source with -m.\n"
                                           "Messages are parsed in parallel; the output keeps the order of the input."));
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
    commandLine.addOption(QCommandLineOption(
        QStringLiteral("json"), QStringLiteral("One JSON object per message and line (NDJSON, see docs/json.md).")));
    commandLine.addOption(QCommandLineOption(QStringLiteral("mbox"),
                                             QStringLiteral("How mbox files quote From lines: mboxrd (the default), "
                                                            "mboxo or mboxcl2 (Content-Length)."),
                                             QStringLiteral("VARIANT"), QStringLiteral("mboxrd")));
    const int status = commandLine.parse(arguments, 1, -1);
    // A status of 0 or more is returned as the exit status; a negative one lets the scan go on.
    if (status >= 0) {
        return status;
    }
    DateStyle style;
    // The style is checked with --json too, although only the text lines use it.
    if (!parseDateStyle(commandLine.value(QStringLiteral("date")), style)) {
        return usageError(commandLine.command(),
                          QStringLiteral("unknown date style '%1'").arg(commandLine.value(QStringLiteral("date"))));
    }
    int jobs = 1;
    if (!parseJobs(commandLine.value(QStringLiteral("jobs")), jobs)) {
        return usageError(commandLine.command(),
                          QStringLiteral("invalid number of jobs '%1'").arg(commandLine.value(QStringLiteral("jobs"))));
    }
    Ostrel::MailboxReader::MboxVariant variant = Ostrel::MailboxReader::Mboxrd;
    if (!parseMboxVariant(commandLine.value(QStringLiteral("mbox")), variant)) {
        return usageError(commandLine.command(),
                          QStringLiteral("unknown mbox variant '%1'").arg(commandLine.value(QStringLiteral("mbox"))));
    }
    const bool json = commandLine.isSet(QStringLiteral("json"));
    // On more than one thread, a large mbox file is read in parts of half a
    // MiB by the threads themselves rather than by one thread for all: the
    // larger the parts, the more memory each thread holds, the smaller, the
    // more often the threads wait for each other's numbers.
    const qint64 partSize = 512 * 1024;
    // A part size of 0 makes the feed read every message itself. With 512 KiB, an mbox is cut into
    // parts from 1 MiB on, and smaller regular files go to the threads in groups.
    ScanFeed feed(commandLine.positional(), variant, jobs > 1 ? partSize : 0);
    const int progressSteps = 1000;
    ProgressBar progress(progressSteps);
    const bool linesShareTheTerminal = isOutputTerminal();
    int result = ExitSuccess;
    // The sink may run on other threads, but for one output at a time, and scanFeed() joins its
    // threads before it returns. So the captured locals need no lock, and result is final when it
    // is read below.
    scanFeed(feed, jobs, formattersFor(json, scanLineLayout(style)), [&](const ScanOutput &output) {
        // The bar is cleared before anything is written over it. Lines that go to a file or pipe
        // leave it standing, but an error clears it in either case.
        if (linesShareTheTerminal || !output.error.isEmpty()) {
            progress.clear();
        }
        if (!output.error.isEmpty()) {
            reportError(output.error);
            // Never set back, so one failure decides the exit status even when later messages
            // succeed.
            result = ExitFailure;
        }
        if (!output.line.isEmpty()) {
            writeOutput(output.line + QLatin1Char('\n'));
        }
        // Comes after the writing, so that a cleared bar can return below the new text. The
        // fraction becomes whole steps, rounded down: 0.5 gives 500 of 1000.
        progress.update(qint64(output.progress * progressSteps));
    });
    return result;
}

} // namespace OstrelTool
