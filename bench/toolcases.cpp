// Worst cases of the ostrel command's own work, beside the library's: the
// JSON of a message of many tiny parts, saving many attachments of one
// name, and the lint of a message of many defects. Each runs the code of the command in this process.
#include "toolcases.h"

#include "checksupport_p.h"

#include "defectreport.h"
#include "jsonexport.h"
#include "jsonwriter.h"
#include "safefilename.h"

#include <ostrel/content.h>

#include <QDir>
#include <QTemporaryDir>

namespace OstrelBench {
namespace {

using OstrelFuzz::WorstCase;

QByteArray tinyParts(int n)
{
    QByteArray s = "Content-Type: multipart/mixed; boundary=\"b\"\n\n";
    s.reserve(s.size() + 5 * n + 8);
    for (int i = 0; i < n; ++i) {
        s += "--b\n\n";
    }
    return s + "--b--\n";
}

QByteArray sameNamedAttachments(int n)
{
    QByteArray s = "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n\nThe body.\n";
    for (int i = 0; i < n; ++i) {
        s += "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"a.txt\"\n\nx\n";
    }
    return s + "--b--\n";
}

// A head of n lines whose names hold a space, each name its own: n defects
// of one kind at n places.
QByteArray badHeaderNames(int n)
{
    QByteArray s = "From: a@example.org\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n";
    s.reserve(s.size() + 24 * n + 8);
    for (int i = 0; i < n; ++i) {
        s += "X Bad " + QByteArray::number(i) + ": value\n";
    }
    return s + "\nbody\n";
}

void parse(Ostrel::Message &message, const QByteArray &input)
{
    message.setContent(input);
    message.parse();
}

// "ostrel json": the document goes to a sink that only counts it.
void runJson(const QByteArray &input, int n)
{
    Ostrel::Message message;
    parse(message, input);
    FUZZ_REQUIRE(message.contents().size() == n, QByteArray::number(message.contents().size()));
    qint64 written = 0;
    QByteArray last;
    {
        OstrelTool::JsonWriter writer(
            [&](const QByteArray &bytes) {
                written += bytes.size();
                last = bytes.right(2);
            },
            OstrelTool::JsonWriter::Layout::Indented);
        OstrelTool::writeMessageJson(&message, QStringList(), writer);
    }
    FUZZ_REQUIRE(last == "}\n" && written > qint64(n) * 100, QByteArray::number(written));
}

// "ostrel attachments --save": every file of the same name saved into a fresh directory.
void runSave(const QByteArray &input, int n)
{
    Ostrel::Message message;
    parse(message, input);
    const QVector<Ostrel::Content *> attachments = message.attachments();
    FUZZ_REQUIRE(attachments.size() == n, QByteArray::number(attachments.size()));
    QTemporaryDir directory;
    FUZZ_REQUIRE(directory.isValid(), "a temporary directory");
    OstrelTool::NewFileWriter writer(directory.path());
    QString path;
    QString error;
    for (Ostrel::Content *attachment : attachments) {
        const QString name = OstrelTool::sanitizeFileName(attachment->contentDisposition()->filename());
        FUZZ_REQUIRE(writer.write(name, attachment->decodedContent(), path, error), error.toUtf8());
    }
    FUZZ_REQUIRE(path.endsWith(QStringLiteral("/a-%1.txt").arg(n - 1)), path.toUtf8());
}

// "ostrel lint": one report for each kind and place, each written as its line.
void runLint(const QByteArray &input, int n)
{
    Ostrel::Message message;
    parse(message, input);
    const QVector<OstrelTool::DefectReport> reports = OstrelTool::reportDefects(&message);
    qint64 written = 0;
    for (const OstrelTool::DefectReport &report : reports) {
        written += OstrelTool::defectLine(report).size();
    }
    FUZZ_REQUIRE(reports.size() >= n && written > qint64(n) * 20, QByteArray::number(reports.size()));
}

} // namespace

QVector<WorstCase> toolWorstCases()
{
    return {
        { "tool-json-tiny-parts", 400000, &tinyParts, &runJson },
        { "tool-save-same-name", 16000, &sameNamedAttachments, &runSave },
        { "tool-lint-many-defects", 320000, &badHeaderNames, &runLint },
    };
}

} // namespace OstrelBench
