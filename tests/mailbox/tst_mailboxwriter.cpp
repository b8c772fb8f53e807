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
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace Ostrel;

// QTest keeps a data column's values by meta-type, so spoolFolder_data() can have a column of lock
// methods only if the flags type is declared to it.
Q_DECLARE_METATYPE(Ostrel::MboxWriter::LockMethods)

namespace {

// Gives the messages in file order. A message that failed becomes a text beginning with "error: ",
// so that a failed comparison prints the reason. A mailbox that cannot be opened gives an empty
// list, the same as one without messages.
QList<QByteArray> readContents(const QString &path)
{
    QList<QByteArray> contents;
    MailboxReader reader;
    if (!reader.open(path)) {
        return contents;
    }
    MailboxMessage message;
    while (reader.readNext(message)) {
        contents << (message.hasError() ? QByteArray("error: ") + message.errorString().toUtf8() : message.content());
    }
    return contents;
}

// A file that cannot be opened reads as empty, so comparing with empty bytes would not tell an
// absent file from an empty one.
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
    // Check isSet() before relying on the limit. The limit holds for the whole process, so keep
    // the object's scope down to the write that is meant to fail.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write
        // returns EFBIG and the writer gets to handle it.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_saved;
        // Only the soft limit goes down. The hard limit stays, which lets the destructor raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        // The old handler comes back after the old limit, so that no write can meet the low limit
        // with the signal's default action in force.
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool isSet() const { return m_set; }

private:
    struct rlimit m_saved = {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

// Each pair of writer and number gives different bytes: writer 2, number 3 has the subject 2/3 and
// 1000 + 3 * 37 = 1111 times the letter c. Bytes of another writer mixed in would therefore show.
// The two last lines need quoting in an mbox. The letters stay within a to z for writers below 26.
QByteArray numberedMessage(int writer, int number)
{
    return "Subject: " + QByteArray::number(writer) + "/" + QByteArray::number(number) + "\n\n"
        + QByteArray(1000 + number * 37, char('a' + writer)) + "\nFrom the middle\n>From quoted\n";
}

// The process ID of a process that has ended (and been reaped).
qint64 endedProcess()
{
    const pid_t child = ::fork();
    // The child leaves through _exit(), which runs none of the exit handlers and flushes none of
    // the buffers it inherited from the test program.
    if (child == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an ended child remains as a zombie and its process ID still counts
    // as in use.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

QByteArray thisHost()
{
    // The array starts as zeros and its last byte is not offered to gethostname(), which need not
    // end a name it had to cut. The text is thus terminated in either case.
    char name[256] = {};
    ::gethostname(name, sizeof(name) - 1);
    return QByteArray(name);
}

// Runs check in a child process under the user nobody; its exit status, or -1 when it could not run.
int runAsNobody(const std::function<int()> &check)
{
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody) {
        return -1;
    }
    // The IDs are copied out of the record, which belongs to getpwnam() and may be overwritten by
    // its next call.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once setuid() has given up root, the process may no longer change its
        // groups. Status 99 marks a failure here and differs from the 0, 1 and 2 that the check in
        // spoolFolder() returns.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(99);
        }
        ::_exit(check());
    }
    int status = 0;
    // A child ended by a signal has no exit status, so it counts as not having run.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Every message of every writer is there once and whole.
void checkAllWritten(const QList<QByteArray> &contents, int writers, int perWriter)
{
    // The numbered messages are all different, so the right total together with the presence of
    // each one rules out duplicates and strangers. With 4 writers of 40 messages the total is 160.
    // A failed check returns from this helper only, so call it as the last step of a test.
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

class MailboxWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs the private slots as tests. A slot whose name ends in _data is not a test: it
    // supplies the rows for the slot with the same name without that ending.
    void roundTrip_data();
    void roundTrip();
    void envelopeLine_data();
    void envelopeLine();
    void appendsAfterAnyEnd_data();
    void appendsAfterAnyEnd();
    void interruptedWriteLeavesNothing();
    void lockedByAnother();
    void staleDotLockIsRemoved();
    void lockOfAnEndedWriter_data();
    void lockOfAnEndedWriter();
    void spoolFolder_data();
    void spoolFolder();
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

    // Has lines with no, one and two marks, a bare ">From", an indented "From" and a last line of
    // just "From". Lines that need no quoting must come back unchanged as well.
    const QByteArray quoted = "Subject: q\n\nFrom start\n>From one\n>>From two\n>From\n From not\nFrom\n";
    QTest::newRow("From lines in every quoting") << quoted << quoted;
    QTest::newRow("CR LF") << QByteArray("Subject: c\r\n\r\nFrom x\r\n") << QByteArray("Subject: c\r\n\r\nFrom x\r\n");
    // The next envelope line has to begin on a line of its own, so a last line without an end
    // cannot be stored as it is.
    QTest::newRow("no line end at the end gets one") << QByteArray("Subject: n\n\nlast") << QByteArray("Subject: n\n\nlast\n");
    QTest::newRow("empty lines at the end are kept") << QByteArray("Subject: e\n\nx\n\n\n") << QByteArray("Subject: e\n\nx\n\n\n");
    // Here the message's own first line looks like an envelope line. It has to come back as
    // content and not as the start of another message.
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
    // The second message shows whether the first was closed properly: without a correct separator
    // the two would be read as one, or the first would gain or lose an empty line.
    QVERIFY(writer.append("Subject: after\n\nbody\n"));
    QCOMPARE(readContents(path), (QList<QByteArray>{readBack, "Subject: after\n\nbody\n"}));
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

void MailboxWriterTest::envelopeLine_data()
{
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("a sender") << QByteArray("alice@example.org")
                              << QByteArray("From alice@example.org Tue Dec  1 08:00:00 2026");
    QTest::newRow("none") << QByteArray() << QByteArray("From MAILER-DAEMON Tue Dec  1 08:00:00 2026");
    // Each blank, CR and LF becomes one underscore, so "b\r\nFrom:" turns into "b__From:". A
    // sender can then neither end the envelope line early nor put a line of its own into the mbox.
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
    // The last line feed is not the message's: it is the empty line the writer puts after a
    // message.
    QCOMPARE(fileBytes(path), line + "\nSubject: x\n\n\n");
    MailboxReader reader;
    QVERIFY(reader.open(path));
    MailboxMessage message;
    QVERIFY(reader.readNext(message));
    QCOMPARE(message.fromLine(), line);
    // The envelope line names no zone, so the reader has to take its time as UTC for the instant
    // to survive the round trip.
    QCOMPARE(message.envelopeDate(), QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
}

void MailboxWriterTest::appendsAfterAnyEnd_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("firstReadBack");

    // The rows differ in how much the writer has to add before its envelope: nothing here, an
    // empty line in the second row, a line end and an empty line in the third.
    QTest::newRow("with the empty line") << QByteArray("From a x\nA: 1\n\na\n\n") << QByteArray("A: 1\n\na\n");
    QTest::newRow("without the empty line") << QByteArray("From a x\nA: 1\n\na\n") << QByteArray("A: 1\n\na\n");
    QTest::newRow("without a line end") << QByteArray("From a x\nA: 1\n\na") << QByteArray("A: 1\n\na\n");
    // An end of CR LF CR LF already is an empty line. If the writer added another, the first
    // message would read back with one empty line too many.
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
    // Taken after a successful append, so the bytes include a whole message and the empty line
    // that follows it.
    const QByteArray before = fileBytes(path);
    {
        // The message is about 300000 bytes long and there is room for 100000, so part of it
        // reaches the file before a write fails. The writer then really has something to cut away.
        FileSizeLimit limit(before.size() + 100000);
        QVERIFY(limit.isSet());
        // Written in several pieces, the last of which passes the limit.
        QVERIFY(!writer.append("Subject: too big\n\n" + QByteArray(300000, 'z') + "\n"));
    }
    QVERIFY2(writer.errorString().contains(QStringLiteral("File too large")), qPrintable(writer.errorString()));
    QCOMPARE(fileBytes(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    // With the limit lifted, the same writer object must work again without being reopened.
    QVERIFY(writer.append("Subject: third\n\nfits again\n"));
    QCOMPARE(readContents(path), (QList<QByteArray>{"Subject: first\n\nfits\n", "Subject: third\n\nfits again\n"}));
}

void MailboxWriterTest::lockedByAnother()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    MboxWriter writer;
    QVERIFY(writer.open(path));
    // Keeps the wait short in the appends that are expected to fail.
    writer.setLockTimeout(150);
    QCOMPARE(writer.lockTimeout(), 150);

    // Another program's dot-lock.
    QFile lock(path + QStringLiteral(".lock"));
    // The file is empty and new: it names no ended writer and is not old, so there is no ground
    // for the writer to take it over. Compare staleDotLockIsRemoved().
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QVERIFY(!writer.append("Subject: x\n\n"));
    QVERIFY(writer.errorString().contains(QStringLiteral("locked")));
    // A writer that gave up must leave a lock it did not make where it is.
    QVERIFY(lock.exists());
    QVERIFY(lock.remove());

    // Another program's fcntl() lock, taken through a descriptor of its own.
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR);
    QVERIFY(other >= 0);
    // The zeros matter: with a start and a length of 0 the lock covers the whole file however far
    // it grows, and a lock of an open file description requires a process ID of 0.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    // An ordinary fcntl() lock belongs to the process and would not conflict with a writer in the
    // same process. A lock of the open file description does.
    QVERIFY(::fcntl(other, F_OFD_SETLK, &fl) == 0);
#else
    QSKIP("no open file description locks to hold against a writer of this process");
#endif
    writer.setLockMethods(MboxWriter::FcntlLock);
    QVERIFY(!writer.append("Subject: x\n\n"));
    // With the dot-lock as its one method, the writer does not look at the fcntl() lock, which is
    // still held here.
    writer.setLockMethods(MboxWriter::DotLock);
    QVERIFY(writer.append("Subject: dot-lock only\n\n"));
    ::close(other);
    // Closing the descriptor gave up its lock, so now both methods can be had.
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
    // The two entries are the access and the modification time, each set an hour back.
    const struct timespec longAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    QVERIFY(::utimensat(AT_FDCWD, lockPath.constData(), longAgo, 0) == 0);
    MboxWriter writer;
    QVERIFY(writer.open(path));
    writer.setLockTimeout(150);
    // The short timeout makes sure that the append succeeds because the old lock was removed, not
    // because something released it during a long wait.
    QVERIFY2(writer.append("Subject: x\n\n"), qPrintable(writer.errorString()));
    QVERIFY(!lock.exists());
}

// A writer killed in its append left its dot-lock, naming it and the length
// the mbox had before, and half a message after that length.
void MailboxWriterTest::lockOfAnEndedWriter_data()
{
    QTest::addColumn<QByteArray>("lockContent");
    QTest::addColumn<bool>("takenOver");
    QTest::addColumn<bool>("cutBack");

    // A lock file has up to three lines: process ID, host name and the length of the mbox before
    // the append. The length is not known until the test has made its mbox, so @LENGTH@ stands in
    // the rows for it.
    const QByteArray ended = QByteArray::number(endedProcess());
    QTest::newRow("ended writer, half a message after the length it recorded")
        << QByteArray(ended + "\n" + thisHost() + "\n@LENGTH@\n") << true << true;
    // The lock may be taken over, but without a recorded length nothing says where the half
    // message begins, so it has to stay.
    QTest::newRow("ended writer that had recorded no length yet") << QByteArray(ended + "\n" + thisHost() + "\n")
                                                                   << true << false;
    QTest::newRow("live writer (this process)")
        << QByteArray::number(qint64(::getpid())) + "\n" + thisHost() + "\n@LENGTH@\n" << false << false;
    // A process ID means something on its own host only, so the writer must not conclude from it
    // that the owner is gone.
    QTest::newRow("ended process of another host") << QByteArray(ended + "\nelsewhere.invalid\n@LENGTH@\n") << false
                                                   << false;
    QTest::newRow("another program's lock, naming no host") << QByteArray(ended + "\n") << false << false;
}

void MailboxWriterTest::lockOfAnEndedWriter()
{
    QFETCH(QByteArray, lockContent);
    QFETCH(bool, takenOver);
    QFETCH(bool, cutBack);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mbox"));
    MboxWriter writer;
    QVERIFY(writer.open(path));
    QVERIFY(writer.append("Subject: first\n\nwhole\n"));
    const QByteArray whole = fileBytes(path);
    // The envelope line has 49 bytes with its line end and the head 15, so the half message has
    // 5064 bytes. The pattern 5\d{3} in the expected warning below matches that number.
    const QByteArray half = "From killed@example.org Tue Dec  1 08:00:00 2026\nSubject: half\n\n"
        + QByteArray(5000, 'h');
    {
        QFile mbox(path);
        QVERIFY(mbox.open(QIODevice::Append));
        QVERIFY(mbox.write(half) == half.size());
    }
    QFile lock(path + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray(lockContent).replace("@LENGTH@", QByteArray::number(whole.size())));
    lock.close();

    // No wait at all: a lock taken over is had at the first try.
    writer.setLockTimeout(0);
    if (takenOver) {
        // Has to be set before the append. It keeps the warning out of the log and also makes the
        // test fail if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(cutBack ? QStringLiteral("which is gone.*5\\d{3} bytes "
                                                                                        "of its unfinished append cut away")
                                                                      : QStringLiteral("which is gone.*nothing was left")));
    }
    QCOMPARE(writer.append("Subject: next\n\nafter\n"), takenOver);
    if (!takenOver) {
        QVERIFY2(writer.errorString().contains(QStringLiteral("stayed locked")), qPrintable(writer.errorString()));
        QVERIFY(lock.exists());
        // A refused append must not touch the mbox, the unfinished message at its end included.
        QCOMPARE(fileBytes(path), whole + half);
        return;
    }
    QVERIFY(!lock.exists());
    if (cutBack) {
        QCOMPARE(readContents(path), (QList<QByteArray>{"Subject: first\n\nwhole\n", "Subject: next\n\nafter\n"}));
    } else {
        // The three are the first message, the half one that nothing could cut away, and the new
        // one.
        QCOMPARE(readContents(path).size(), 3);
    }
}

// A mail spool: the mbox is the user's, the folder is not.
void MailboxWriterTest::spoolFolder_data()
{
    QTest::addColumn<MboxWriter::LockMethods>("methods");
    QTest::addColumn<bool>("appends");
    // The dot-lock is asked for but not required, so a folder that does not let the lock file be
    // made costs a warning and not the append.
    QTest::newRow("fcntl() alone, with a warning")
        << MboxWriter::LockMethods(MboxWriter::FcntlLock | MboxWriter::DotLock) << true;
    QTest::newRow("dot-lock required") << (MboxWriter::FcntlLock | MboxWriter::DotLock | MboxWriter::RequireDotLock)
                                      << false;
    // Without the dot-lock no lock at all would be left, so the append has to fail even though the
    // dot-lock is not marked as required.
    QTest::newRow("dot-lock the only method") << MboxWriter::LockMethods(MboxWriter::DotLock) << false;
}

void MailboxWriterTest::spoolFolder()
{
    QFETCH(MboxWriter::LockMethods, methods);
    QFETCH(bool, appends);
    QTemporaryDir dir;
    const QString spool = dir.filePath(QStringLiteral("spool"));
    QVERIFY(QDir().mkdir(spool));
    const QString path = spool + QStringLiteral("/user");
    // The temporary QFile closes at the end of the statement and leaves an empty mbox, which the
    // writer can open without creating anything in the folder.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    const QByteArray localPath = QFile::encodeName(path);
    // QTemporaryDir makes its folder for the owner alone, and the user nobody could not pass
    // through it to the mbox.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);

    // Two appends. Exit status: 0 as expected, 1 an append went otherwise,
    // 2 no warning (once) or error said why.
    const auto appendTwice = [&]() {
        MboxWriter writer;
        writer.setLockMethods(methods);
        writer.setLockTimeout(150);
        // Static, because a message handler is a plain function pointer: the lambda may capture
        // nothing, but it can reach a static variable.
        static QStringList warnings;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings << text; });
        const bool asExpected = writer.openLocalPath(localPath) && writer.append("Subject: spool\n\n") == appends
            && writer.append("Subject: again\n\n") == appends;
        qInstallMessageHandler(previous);
        if (!asExpected) {
            return 1;
        }
        // Two appends must give exactly one warning. With any other number the writer's error text
        // is looked at instead.
        const QString said = appends && warnings.size() == 1 ? warnings.first() : writer.errorString();
        return said.contains(QStringLiteral("cannot make the lock file")) ? 0 : 2;
    };
    int status = -1;
    // Permission bits do not hold root back, so the check has to run as another user. Everyone
    // else can take the write permission away from their own folder.
    if (::geteuid() == 0) {
        const struct passwd *nobody = ::getpwnam("nobody");
        if (!nobody) {
            QSKIP("running as root, with no user nobody to run the writer as");
        }
        QVERIFY(::chown(localPath.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        QVERIFY(::chmod(QFile::encodeName(spool).constData(), 0755) == 0); // root's, and not nobody's to write
        status = runAsNobody(appendTwice);
    } else {
        // The mode is set back after the check, so that the temporary folder can be cleaned up.
        QVERIFY(::chmod(QFile::encodeName(spool).constData(), 0555) == 0);
        status = appendTwice();
        ::chmod(QFile::encodeName(spool).constData(), 0755);
    }
    QCOMPARE(status, 0);
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    const QList<QByteArray> both = {"Subject: spool\n\n", "Subject: again\n\n"};
    QCOMPARE(readContents(path), appends ? both : QList<QByteArray>());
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
        // Each child makes its own writer after the fork, so that the processes share neither an
        // open file nor its locks. It leaves through _exit() and so does not go on with the rest
        // of the test.
        if (child == 0) {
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
        threads.emplace_back([&, w] {
            MboxWriter writer;
            // The writers share one process, where ordinary fcntl() locks would not hold them
            // apart. The test passes only if the lock belongs to the open file.
            writer.setLockMethods(MboxWriter::FcntlLock); // the lock that has to work between threads
            bool ok = writer.open(path);
            for (int n = 0; ok && n < perWriter; ++n) {
                ok = writer.append(numberedMessage(w, n));
            }
            // The threads count their failures, since a QTest check would return from the lambda
            // alone. The number is read after all of them have been joined.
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
    QVERIFY(!writer.append("Subject: x\n\n"));
    QTemporaryDir dir;
    // The writer may create the mbox, but not the folder it is to lie in.
    QVERIFY(!writer.open(dir.filePath(QStringLiteral("missing/mbox"))));
    QCOMPARE(writer.errorString(), QStringLiteral("No such file or directory"));
}

void MailboxWriterTest::maildirDelivery()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Maildir"));
    MaildirWriter writer;
    // The path does not exist yet: open() makes the Maildir and its subfolders.
    QVERIFY2(writer.open(path), qPrintable(writer.errorString()));
    QVERIFY(writer.isOpen());
    QByteArrayList names;
    for (int i = 0; i < 3; ++i) {
        QByteArray name;
        QVERIFY2(writer.deliver("Subject: " + QByteArray::number(i) + "\n\nFrom x\n", &name), qPrintable(writer.errorString()));
        names << name;
    }
    // The part after the last dot of the pattern may hold neither a slash, which would make the
    // name a path, nor a colon, which in a Maildir sets off the flags.
    const QRegularExpression convention(QStringLiteral("^\\d+\\.M\\d+P\\d+Q\\d+R[0-9a-f]{16}\\.[^/:]+$"));
    for (const QByteArray &name : qAsConst(names)) {
        QVERIFY2(convention.match(QString::fromLatin1(name)).hasMatch(), name.constData());
    }
    QCOMPARE(QSet<QByteArray>(names.begin(), names.end()).size(), 3);
    // A message is written in tmp and then moved to new, so nothing may remain in tmp after a
    // delivery.
    QVERIFY(QDir(path + QStringLiteral("/tmp")).isEmpty());
    QVERIFY(QDir(path + QStringLiteral("/cur")).exists());
    QCOMPARE(QDir(path + QStringLiteral("/new")).entryList(QDir::Files).size(), 3);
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
        FileSizeLimit limit(1000);
        QVERIFY(limit.isSet());
        // The message has 5014 bytes and the limit is 1000, so the file in tmp is begun but cannot
        // be finished. It must neither stay there nor reach new.
        QVERIFY(!writer.deliver("Subject: big\n\n" + QByteArray(5000, 'x')));
    }
    QVERIFY(writer.errorString().contains(QStringLiteral("File too large")));
    QVERIFY(QDir(path + QStringLiteral("/tmp")).isEmpty());
    QVERIFY(QDir(path + QStringLiteral("/new")).isEmpty());
    MaildirWriter unopened;
    QVERIFY(!unopened.deliver("x"));
}

// Runs the tests with no GUI. The .moc file included below holds the meta-object of the class,
// which is needed because the class is declared in a .cpp file.
QTEST_GUILESS_MAIN(MailboxWriterTest)

#include "tst_mailboxwriter.moc"
