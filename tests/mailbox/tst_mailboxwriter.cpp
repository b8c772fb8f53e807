// MboxWriter and MaildirWriter: what they write reads back the same;
// a write that fails leaves nothing behind; writers at once take turns.
#include <QTest>

#include <ostrel/mailbox.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace Ostrel;

namespace {

// Writes messages through MboxWriter and MaildirWriter and checks the result from the reader's
// side with readContents() or as raw bytes with fileBytes(). A writer must be opened before it can
// append or deliver. Locks of other programs, a file size limit, processes and threads then
// disturb the writing, and the mailbox must hold complete messages afterwards. FileSizeLimit makes
// a write fail midway, and numberedMessage() with checkAllWritten() proves that concurrent writers
// lost nothing.
QList<QByteArray> readContents(const QString &path)
{
    QList<QByteArray> contents;
    MailboxReader reader;
    // A mailbox that cannot be opened gives an empty list, which fails the comparison of a caller
    // that expects messages.
    if (!reader.open(path)) {
        return contents;
    }
    MailboxMessage message;
    while (reader.readNext(message)) {
        // A message with an error stays in the list as text, so the count and order hold and a
        // failed comparison shows the reason.
        contents << (message.hasError() ? QByteArray("error: ") + message.errorString().toUtf8() : message.content());
    }
    return contents;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// While it lives, files of this process may grow to the given size at most,
// and a write past it fails with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignored before the limit is lowered, so that there is no moment in which a long write
        // would raise the signal with its default action.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_saved;
        // Lowering the soft limit alone leaves the hard one in place, so the destructor may raise
        // the soft limit again without privileges.
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        // Put back after the limit, the reverse of the constructor, for the same reason.
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool isSet() const { return m_set; }

private:
    struct rlimit m_saved = {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

QByteArray numberedMessage(int writer, int number)
{
    // Length and filler letter depend on the arguments, so two messages mixed together match
    // neither. Number 0 has 1000 filler bytes and number 39 has 1000 + 39 * 37 = 2443; writer 2
    // fills with 'c'. The last lines add From quoting, and the final line end lets the text read
    // back unchanged.
    return "Subject: " + QByteArray::number(writer) + "/" + QByteArray::number(number) + "\n\n"
        + QByteArray(1000 + number * 37, char('a' + writer)) + "\nFrom the middle\n>From quoted\n";
}

// Every message of every writer is there once and whole.
void checkAllWritten(const QList<QByteArray> &contents, int writers, int perWriter)
{
    // The count rules out extra copies and the set below rules out missing or damaged ones. With 4
    // writers of 40 messages, 160 entries must cover 160 different texts. A failed check returns
    // from this function alone, which is why both callers run it last.
    QCOMPARE(contents.size(), writers * perWriter);
    QSet<QByteArray> seen;
    for (const QByteArray &content : contents) {
        seen.insert(content);
    }
    for (int w = 0; w < writers; ++w) {
        for (int n = 0; n < perWriter; ++n) {
            QVERIFY2(seen.contains(numberedMessage(w, n)), qPrintable(QStringLiteral("%1/%2").arg(w).arg(n)));
        }
    }
}

} // namespace

// Files are made in a QTemporaryDir local to the test, so no mailbox is shared between tests and
// the directory goes when the function returns.
class MailboxWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void envelopeLine_data();
    void envelopeLine();
    void appendsAfterAnyEnd_data();
    void appendsAfterAnyEnd();
    void interruptedWriteLeavesNothing();
    void lockedByAnother();
    void staleDotLockIsRemoved();
    void processesAtOnce();
    void threadsAtOnce();
    void notARegularFile();
    void maildirDelivery();
    void maildirFailedDeliveryLeavesNothing();
};

void MailboxWriterTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("readBack");

    // Stored as they are, the lines that begin with "From " could be taken for the start of
    // another message. Lines that already carry '>' must also come back with the same number of
    // them.
    const QByteArray quoted = "Subject: q\n\nFrom start\n>From one\n>>From two\n>From\n From not\nFrom\n";
    QTest::newRow("From lines in every quoting") << quoted << quoted;
    QTest::newRow("CR LF") << QByteArray("Subject: c\r\n\r\nFrom x\r\n") << QByteArray("Subject: c\r\n\r\nFrom x\r\n");
    // This is the row where the text read back differs: the added line end stays, because the
    // separator must begin on a line of its own.
    QTest::newRow("no line end at the end gets one") << QByteArray("Subject: n\n\nlast") << QByteArray("Subject: n\n\nlast\n");
    // The reader may take away the one separating line that the writer adds and nothing more, or
    // the message would lose its own empty lines.
    QTest::newRow("empty lines at the end are kept") << QByteArray("Subject: e\n\nx\n\n\n") << QByteArray("Subject: e\n\nx\n\n\n");
    QTest::newRow("a message that begins with From ") << QByteArray("From x\n") << QByteArray("From x\n");
}

void MailboxWriterTest::roundTrip()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, readBack);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    MboxWriter writer;
    QVERIFY(writer.open(path));
    QVERIFY2(writer.append(message), qPrintable(writer.errorString()));
    // A second message shows that the first ended at the right place and did not swallow what
    // follows.
    QVERIFY(writer.append("Subject: after\n\nbody\n"));
    QCOMPARE(readContents(path), (QList<QByteArray>{readBack, "Subject: after\n\nbody\n"}));
    // The writer is still open here, so the dot-lock is held for an append and not for the life of
    // the writer.
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

void MailboxWriterTest::envelopeLine_data()
{
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QByteArray>("line");

    // The day is padded with a blank to two places, hence the two spaces before the 1.
    QTest::newRow("a sender") << QByteArray("alice@example.org")
                              << QByteArray("From alice@example.org Tue Dec  1 08:00:00 2026");
    QTest::newRow("none") << QByteArray() << QByteArray("From MAILER-DAEMON Tue Dec  1 08:00:00 2026");
    // The blank, the CR and the LF are each replaced by one underscore, so "b\r\nFrom:" becomes
    // "b__From:". A line break let through would end the envelope line early and put the rest of
    // the sender into the message.
    QTest::newRow("line breaks and blanks stay in the word")
        << QByteArray("a b\r\nFrom: forged\n@x") << QByteArray("From a_b__From:_forged_@x Tue Dec  1 08:00:00 2026");
}

void MailboxWriterTest::envelopeLine()
{
    QFETCH(QByteArray, sender);
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    MboxWriter writer;
    QVERIFY(writer.open(path));
    // 09:00 at +01:00 is written as 08:00 UTC.
    QVERIFY(writer.append("Subject: x\n\n", sender, QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::OffsetFromUTC, 3600)));
    // The raw bytes show the layout: envelope line, the message as given, then one more line end
    // as the separating empty line.
    QCOMPARE(fileBytes(path), line + "\nSubject: x\n\n\n");
    MailboxReader reader;
    QVERIFY(reader.open(path));
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.fromLine(), line);
    QCOMPARE(message.envelopeDate(), QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
}

void MailboxWriterTest::appendsAfterAnyEnd_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("firstReadBack");

    // The rows leave two, one or no line ends after "a", and in each case the first message reads
    // back with exactly one. The writer therefore has to look at the end of the file and add just
    // what is missing: none, one or two.
    QTest::newRow("with the empty line") << QByteArray("From a x\nA: 1\n\na\n\n") << QByteArray("A: 1\n\na\n");
    QTest::newRow("without the empty line") << QByteArray("From a x\nA: 1\n\na\n") << QByteArray("A: 1\n\na\n");
    QTest::newRow("without a line end") << QByteArray("From a x\nA: 1\n\na") << QByteArray("A: 1\n\na\n");
    // The empty line counts in its CR LF form too, and the line ends of the old message are not
    // converted.
    QTest::newRow("CR LF") << QByteArray("From a x\r\nA: 1\r\n\r\na\r\n\r\n") << QByteArray("A: 1\r\n\r\na\r\n");
}

// The next envelope always follows an empty line, whatever the last writer left.
void MailboxWriterTest::appendsAfterAnyEnd()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, firstReadBack);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(existing) == existing.size());
    // Closing flushes the buffered bytes, so that the writer finds the complete file.
    file.close();
    MboxWriter writer;
    QVERIFY(writer.open(path));
    QVERIFY(writer.append("B: 2\n\nb\n"));
    QCOMPARE(readContents(path), (QList<QByteArray>{firstReadBack, "B: 2\n\nb\n"}));
}

void MailboxWriterTest::interruptedWriteLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    MboxWriter writer;
    QVERIFY(writer.open(path));
    QVERIFY(writer.append("Subject: first\n\nfits\n"));
    const QByteArray before = fileBytes(path);
    {
        // The limit leaves room for about a third of the message. Part of it reaches the file
        // before the failure, so the writer has something to take back.
        FileSizeLimit limit(before.size() + 100000);
        QVERIFY(limit.isSet());
        // Written in several pieces, the last of which passes the limit.
        QVERIFY(!writer.append("Subject: too big\n\n" + QByteArray(300000, 'z') + "\n"));
    }
    QVERIFY2(writer.errorString().contains(QStringLiteral("File too large")), qPrintable(writer.errorString()));
    // Byte for byte the old content: neither an envelope line nor a separator of the failed
    // message may remain.
    QCOMPARE(fileBytes(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    // The same writer goes on without being opened again, so a failed append does not end its use.
    QVERIFY(writer.append("Subject: third\n\nfits again\n"));
    QCOMPARE(readContents(path), (QList<QByteArray>{"Subject: first\n\nfits\n", "Subject: third\n\nfits again\n"}));
}

void MailboxWriterTest::lockedByAnother()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    MboxWriter writer;
    QVERIFY(writer.open(path));
    // A short timeout keeps the refused appends below from holding up the test.
    writer.setLockTimeout(150);
    QCOMPARE(writer.lockTimeout(), 150);

    // Another program's dot-lock.
    QFile lock(path + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QVERIFY(!writer.append("Subject: x\n\n"));
    QVERIFY(writer.errorString().contains(QStringLiteral("locked")));
    // A lock file made by someone else must still be there after the writer has given up.
    QVERIFY(lock.exists());
    QVERIFY(lock.remove());

    // Another program's fcntl() lock, taken through a descriptor of its own.
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR);
    QVERIFY(other >= 0);
    // With zero for start and length the lock covers the file from its beginning to any future
    // end. The zeroed l_pid is also what the open file description commands require.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    // Such a lock belongs to the open file description and not to the process, so it stands
    // against the writer although both are in this process. A classic fcntl() lock of the same
    // process would not conflict with itself.
    QVERIFY(::fcntl(other, F_OFD_SETLK, &fl) == 0);
#else
    QSKIP("no open file description locks to hold against a writer of this process");
#endif
    writer.setLockMethods(MboxWriter::FcntlLock);
    QVERIFY(!writer.append("Subject: x\n\n"));
    // The other lock is still held. The append goes through because fcntl() locks are not
    // consulted when the dot-lock is the chosen method.
    writer.setLockMethods(MboxWriter::DotLock);
    QVERIFY(writer.append("Subject: dot-lock only\n\n"));
    ::close(other);
    // Closing the descriptor released its lock, so an append that takes both locks succeeds now.
    writer.setLockMethods(MboxWriter::FcntlLock | MboxWriter::DotLock);
    QVERIFY(writer.append("Subject: both\n\n"));
    QCOMPARE(readContents(path), (QList<QByteArray>{"Subject: dot-lock only\n\n", "Subject: both\n\n"}));
}

void MailboxWriterTest::staleDotLockIsRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    const QByteArray lockPath = QFile::encodeName(path) + ".lock";
    QFile lock(QFile::decodeName(lockPath));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    // Access and modification time are set one hour back, so the lock file looks abandoned
    // although it was made just now.
    const struct timespec longAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    QVERIFY(::utimensat(AT_FDCWD, lockPath.constData(), longAgo, 0) == 0);
    MboxWriter writer;
    QVERIFY(writer.open(path));
    // Nobody removes the file meanwhile, so an append that succeeds with this short timeout did so
    // by clearing the old lock.
    writer.setLockTimeout(150);
    QVERIFY2(writer.append("Subject: x\n\n"), qPrintable(writer.errorString()));
    QVERIFY(!lock.exists());
}

// Processes appending to one mbox at once take turns: no message is lost or mixed.
void MailboxWriterTest::processesAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    const int writers = 4;
    const int perWriter = 40;
    QVector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves through _exit(), which runs no destructors and no exit handlers.
        // Otherwise its copy of the QTemporaryDir would delete the directory that the other
        // processes are using.
        if (child == 0) {
            // Made after the fork, so each process opens the file for itself and shares no
            // descriptor with the others.
            MboxWriter writer;
            bool ok = writer.open(path);
            for (int n = 0; ok && n < perWriter; ++n) {
                ok = writer.append(numberedMessage(w, n));
            }
            ::_exit(ok ? 0 : 1);
        }
        children << child;
    }
    for (pid_t child : qAsConst(children)) {
        int status = 0;
        QVERIFY(::waitpid(child, &status, 0) == child);
        // A child ended by a signal has no valid exit status, so the way it ended is checked
        // first.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    checkAllWritten(readContents(path), writers, perWriter);
}

void MailboxWriterTest::threadsAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    const int writers = 4;
    const int perWriter = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures(0);
    for (int w = 0; w < writers; ++w) {
        // w is copied because the loop changes it while the threads run. The rest is captured by
        // reference and stays valid, as the threads are joined before the function ends.
        threads.emplace_back([&, w] {
            MboxWriter writer;
            writer.setLockMethods(MboxWriter::FcntlLock); // the lock that has to work between threads
            bool ok = writer.open(path);
            for (int n = 0; ok && n < perWriter; ++n) {
                ok = writer.append(numberedMessage(w, n));
            }
            // Failures are counted here and checked after the join, which keeps the Qt Test macros
            // in the main thread.
            failures += ok ? 0 : 1;
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    QCOMPARE(failures.load(), 0);
    checkAllWritten(readContents(path), writers, perWriter);
}

void MailboxWriterTest::notARegularFile()
{
    MboxWriter writer;
    QVERIFY(!writer.open(QStringLiteral("/dev/null")));
    QCOMPARE(writer.errorString(), QStringLiteral("not a regular file"));
    QVERIFY(!writer.isOpen());
    // The failed open() leaves the writer closed, and appending to it reports failure instead of
    // writing anywhere.
    QVERIFY(!writer.append("Subject: x\n\n"));
    QTemporaryDir dir;
    // The file itself may be missing, as in the other tests, but its directory has to exist.
    QVERIFY(!writer.open(dir.filePath(QStringLiteral("missing/mbox"))));
    QCOMPARE(writer.errorString(), QStringLiteral("No such file or directory"));
}

void MailboxWriterTest::maildirDelivery()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Maildir"));
    MaildirWriter writer;
    QVERIFY2(writer.open(path), qPrintable(writer.errorString()));
    QVERIFY(writer.isOpen());
    QByteArrayList names;
    for (int i = 0; i < 3; ++i) {
        QByteArray name;
        QVERIFY2(writer.deliver("Subject: " + QByteArray::number(i) + "\n\nFrom x\n", &name), qPrintable(writer.errorString()));
        names << name;
    }
    // Seconds-like digits come first, then M, P and Q with digits, R with 16 hex digits, and a
    // last part of at least one character. That part may hold neither '/', which would change the
    // path, nor ':', which begins the flags in a Maildir name.
    const QRegularExpression convention(QStringLiteral("^\\d+\\.M\\d+P\\d+Q\\d+R[0-9a-f]{16}\\.[^/:]+$"));
    for (const QByteArray &name : qAsConst(names)) {
        QVERIFY2(convention.match(QString::fromLatin1(name)).hasMatch(), name.constData());
    }
    QCOMPARE(QSet<QByteArray>(names.begin(), names.end()).size(), 3);
    // Nothing may stay in tmp after delivery, while cur exists though no message went there:
    // open() was given a path that did not exist and set up the directories.
    QVERIFY(QDir(path + QStringLiteral("/tmp")).isEmpty());
    QVERIFY(QDir(path + QStringLiteral("/cur")).exists());
    QCOMPARE(QDir(path + QStringLiteral("/new")).entryList(QDir::Files).size(), 3);
    // The From line is stored as given. A Maildir has one file per message, so nothing needs
    // quoting, unlike in an mbox.
    QCOMPARE(fileBytes(path + QStringLiteral("/new/") + QString::fromLatin1(names.at(1))),
             QByteArray("Subject: 1\n\nFrom x\n"));

    MailboxReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.knownCount(), qint64(3));
}

void MailboxWriterTest::maildirFailedDeliveryLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Maildir"));
    MaildirWriter writer;
    QVERIFY(writer.open(path));
    {
        // The message has more than 5000 bytes, so the file is begun and then fails partway.
        // Neither tmp nor new may keep the fragment.
        FileSizeLimit limit(1000);
        QVERIFY(limit.isSet());
        QVERIFY(!writer.deliver("Subject: big\n\n" + QByteArray(5000, 'x')));
    }
    QVERIFY(writer.errorString().contains(QStringLiteral("File too large")));
    QVERIFY(QDir(path + QStringLiteral("/tmp")).isEmpty());
    QVERIFY(QDir(path + QStringLiteral("/new")).isEmpty());
    MaildirWriter unopened;
    QVERIFY(!unopened.deliver("x"));
}

QTEST_GUILESS_MAIN(MailboxWriterTest)

#include "tst_mailboxwriter.moc"
