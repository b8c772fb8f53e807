// A scan that reads large mbox files in parts on several threads lists what
// a scan on one thread does: tools/ostrel/scanparts.cpp, scanfeed.cpp and
// scanengine.cpp.
#include <QTest>

#include "scanengine.h"
#include "scanfeed.h"
#include "scanjson.h"
#include "scanlinewriter.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace OstrelTool;

Q_DECLARE_METATYPE(Ostrel::MailboxReader::MboxVariant)

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Messages of many sizes, some larger than a part, with the lines that an
// mbox reader looks at: quoted "From " lines, header fields that begin with
// "From", lines that begin with ">"; the last one ends without a line end.
QByteArray sampleMbox(bool crlf)
{
    QByteArray mbox;
    for (int i = 0; i < 120; ++i) {
        mbox += "From sender" + QByteArray::number(i % 7) + "@example.org Tue Dec  1 08:00:00 2026\n";
        if (i % 11 != 3) {
            mbox += "Date: Tue, " + QByteArray::number(1 + i % 28) + " Dec 2026 08:00:00 +0100\n";
        }
        mbox += "From: Sender " + QByteArray::number(i) + " <s" + QByteArray::number(i) + "@example.org>\n";
        mbox += "Subject: message " + QByteArray::number(i) + "\n\n";
        for (int line = 0; line < (i * 37) % 300; ++line) {
            mbox += line % 17 == 5 ? ">From a quoted line\n" : line % 13 == 2 ? "> a reply\n" : "some text of a line\n";
        }
        if (i % 5 == 1) {
            // Unquoted "From " lines after an empty line that start no message.
            mbox += "\nFrom here on, text\n\nFrom  :<x@y>\n";
        }
        mbox += "\n";
    }
    mbox += "From last@example.org Tue Dec  1 08:00:00 2026\nSubject: last\n\nno line end";
    if (crlf) {
        mbox.replace("\n", "\r\n");
    }
    return mbox;
}

QStringList scanOutputs(const QStringList &sources, Ostrel::MailboxReader::MboxVariant variant, int jobs,
                        qint64 partSize, bool json)
{
    ScanFeed feed(sources, variant, partSize);
    DateStyle style;
    style.format = Ostrel::DateFormatter::FormatIso;
    style.width = 19;
    const ScanLineLayout layout = scanLineLayout(style);
    const ScanFormatterFactory formatters = [json, layout] {
        return json ? std::unique_ptr<ScanFormatter>(new ScanJsonWriter)
                    : std::unique_ptr<ScanFormatter>(new ScanLineWriter(layout));
    };
    QStringList outputs;
    scanFeed(feed, jobs, formatters, [&outputs](const ScanOutput &output) {
        outputs << output.line << output.error;
    });
    return outputs;
}

} // namespace

class ScanPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partsListAsAWhole_data();
    void partsListAsAWhole();
    void nextMessageStart_data();
    void nextMessageStart();
    void partOfAShrunkFile();
};

void ScanPartsTest::partsListAsAWhole_data()
{
    QTest::addColumn<Ostrel::MailboxReader::MboxVariant>("variant");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<qint64>("partSize");
    QTest::addColumn<bool>("json");

    QTest::newRow("mboxrd, parts of a byte") << Ostrel::MailboxReader::Mboxrd << false << 3 << qint64(1) << false;
    QTest::newRow("mboxrd, parts of a few messages") << Ostrel::MailboxReader::Mboxrd << false << 4 << qint64(9000)
                                                     << false;
    QTest::newRow("mboxrd, parts of a few messages, JSON")
        << Ostrel::MailboxReader::Mboxrd << false << 4 << qint64(9000) << true;
    QTest::newRow("mboxo, CR LF") << Ostrel::MailboxReader::Mboxo << true << 2 << qint64(3000) << false;
    QTest::newRow("mboxrd, parts on one thread") << Ostrel::MailboxReader::Mboxrd << false << 1 << qint64(5000)
                                                 << true;
    QTest::newRow("mboxcl2 is read at once") << Ostrel::MailboxReader::Mboxcl2 << false << 4 << qint64(3000) << true;
    QTest::newRow("every file smaller than a part") << Ostrel::MailboxReader::Mboxrd << false << 4
                                                    << qint64(1 << 20) << true;
}

// The same lines, numbers, offsets and errors, in the same order: mbox
// files cut into parts, small files read whole by the threads, a Maildir
// folder and sources that fail between them.
void ScanPartsTest::partsListAsAWhole()
{
    QFETCH(Ostrel::MailboxReader::MboxVariant, variant);
    QFETCH(bool, crlf);
    QFETCH(int, jobs);
    QFETCH(qint64, partSize);
    QFETCH(bool, json);
    QTemporaryDir dir;
    const QString mbox = dir.filePath(QStringLiteral("a.mbox"));
    const QString single = dir.filePath(QStringLiteral("one.eml"));
    QVERIFY(writeFile(mbox, sampleMbox(crlf)));
    QVERIFY(writeFile(single, "Subject: alone\n\nbody\n"));
    const QString empty = dir.filePath(QStringLiteral("empty.eml"));
    QVERIFY(writeFile(empty, QByteArray()));
    const QString maildir = dir.filePath(QStringLiteral("Maildir"));
    QVERIFY(QDir().mkpath(maildir + QStringLiteral("/cur")) && QDir().mkpath(maildir + QStringLiteral("/new")));
    QVERIFY(writeFile(maildir + QStringLiteral("/cur/1:2,S"), "Subject: in a folder\n\nbody\n"));
    const QStringList sources
        = {mbox, dir.filePath(QStringLiteral("missing")), single, empty, maildir, single, mbox, dir.path()};
    const QStringList whole = scanOutputs(sources, variant, 1, 0, json);
    QVERIFY(whole.size() > 2 * 242);
    QCOMPARE(scanOutputs(sources, variant, jobs, partSize, json), whole);
}

void ScanPartsTest::nextMessageStart_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("at"); // where the line begins, after an empty line
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected"); // -1: the size of the file

    const QByteArray envelope = "From a@b Tue Dec  1 08:00:00 2026\n";
    QTest::newRow("right at the start asked for") << envelope << 5000 << 5000 << 5000;
    QTest::newRow("after it") << envelope << 5000 << 100 << 5000;
    QTest::newRow("before it: none after") << envelope << 5000 << 5001 << -1;
    QTest::newRow("in a later window") << envelope << 40000 << 1 << 40000;
    QTest::newRow("last byte of the first window") << envelope << 16384 << 1 << 16384;
    QTest::newRow("first byte of the second window") << envelope << 16385 << 1 << 16385;
    QTest::newRow("at the end of the file") << envelope << 60000 - envelope.size() << 1 << 60000 - envelope.size();
    QTest::newRow("a \"From \" line of text") << QByteArray("From here on\n") << 5000 << 1 << -1;
}

// The first envelope line after an empty line, in whichever window of the
// search it falls, counted from where the mbox begins in its file.
void ScanPartsTest::nextMessageStart()
{
    QFETCH(QByteArray, line);
    QFETCH(int, at);
    QFETCH(int, from);
    QFETCH(int, expected);
    QByteArray bytes(60000, 'x');
    for (int i = 79; i < bytes.size(); i += 80) {
        bytes[i] = '\n';
    }
    bytes.replace(at - 2, line.size() + 2, "\n\n" + line);
    bytes.replace(200, 7, "\n\nFrom:"); // a header field, no envelope line
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    const QByteArray before = "From start Tue Dec  1 08:00:00 2026\n";
    QVERIFY(writeFile(path, before + bytes));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    const qint64 base = before.size();
    const qint64 size = bytes.size();
    QCOMPARE(OstrelTool::nextMessageStart(fd, base, from, size), expected < 0 ? size : qint64(expected));
}

// A part that the file no longer holds ends its source with the failure.
void ScanPartsTest::partOfAShrunkFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    const QByteArray mbox = sampleMbox(false);
    QVERIFY(writeFile(path, mbox));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    ScanPart part;
    part.file = std::make_shared<const SourceFile>(fd, true);
    part.source = path;
    part.length = mbox.size();
    part.sourceSize = mbox.size();
    QVERIFY(::truncate(QFile::encodeName(path).constData(), mbox.size() / 2) == 0);
    bool endsSource = false;
    const std::vector<ScanItem> items = readPart(part, endsSource);
    QVERIFY(endsSource);
    QVERIFY(items.size() > 1);
    QCOMPARE(items.back().message.error(), Ostrel::MailboxMessage::SourceChanged);
    QCOMPARE(items.front().message.error(), Ostrel::MailboxMessage::NoError);
    part.offset = mbox.size() / 2 + 10;
    part.length = 100;
    const std::vector<ScanItem> beyond = readPart(part, endsSource);
    QVERIFY(endsSource);
    QCOMPARE(beyond.size(), size_t(1));
}

QTEST_GUILESS_MAIN(ScanPartsTest)
#include "tst_scanparts.moc"
