// MailboxReader on Maildir folders: order, flags, names of any encoding,
// files that go away, folders that are no Maildir.
#include <QTest>

#include <ostrel/mailbox.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Ostrel;

namespace {

// Writes a file under the folder, its name given as raw bytes.
bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return false;
    }
    // A short write counts as a failure. The next line calls close before it looks at this result,
    // so the descriptor is closed either way.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Returns the folder as raw bytes, so that a test can append a name that is not valid UTF-8. The
// empty suffix comes first because mkdir makes one level at a time: the root has to exist before
// cur, new and tmp.
QByteArray makeMaildir(const QTemporaryDir &dir)
{
    const QByteArray root = QFile::encodeName(dir.path()) + "/Maildir";
    for (const char *sub : {"", "/cur", "/new", "/tmp"}) {
        ::mkdir((root + sub).constData(), 0700);
    }
    return root;
}

QByteArray message(const char *subject)
{
    return QByteArray("Subject: ") + subject + "\n\nbody\n";
}

} // namespace

class MaildirReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderAndFlags();
    void namesOfAnyEncoding();
    void fileGoneSinceListed();
    void envelopeLineInAFile();
    void notAMaildir();
    void tooLarge();
};

void MaildirReaderTest::orderAndFlags()
{
    QTemporaryDir dir;
    const QByteArray root = makeMaildir(dir);
    // The newest name is written first, so a reader that followed the order of creation would fail
    // the comparison below.
    QVERIFY(writeRaw(root + "/cur/1796544000.M3P100.host:2,RS", message("third")));
    QVERIFY(writeRaw(root + "/new/1796457600.M2P100.host", message("second")));
    QVERIFY(writeRaw(root + "/cur/1796371200.M1P100.host:2,S", message("first")));
    // The next three entries must not be counted: a name with a leading dot, a file still in tmp,
    // and a directory inside cur.
    QVERIFY(writeRaw(root + "/cur/.hidden", message("hidden")));
    QVERIFY(writeRaw(root + "/tmp/1796000000.M0P100.host", message("in delivery")));
    QVERIFY(::mkdir((root + "/cur/folder").constData(), 0700) == 0);
    // The target is relative to new, where the link lies, and leads to the file of "first". The
    // link counts as a message of its own, with the subfolder and flags of its own name: new, and
    // none.
    QVERIFY(::symlink("../cur/1796371200.M1P100.host:2,S", (root + "/new/1796999999.M9P100.host").constData()) == 0);

    MailboxReader reader;
    QVERIFY(reader.openLocalPath(root));
    QCOMPARE(reader.format(), MailboxReader::MaildirFormat);
    QCOMPARE(reader.knownCount(), qint64(4));
    // Order goes by the number across both subfolders, not by folder: 1796371200 in cur,
    // 1796457600 in new, 1796544000 in cur, then the link's 1796999999 in new.
    const struct {
        const char *subject;
        const char *subfolder;
        const char *flags;
    } expected[] = {
        {"first", "cur", "S"}, {"second", "new", ""}, {"third", "cur", "RS"}, {"first", "new", ""}};
    MailboxMessage read;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!reader.atEnd());
        QVERIFY(reader.readNext(read));
        QCOMPARE(read.index(), qint64(i));
        QCOMPARE(read.content(), message(expected[i].subject));
        QCOMPARE(read.subfolder(), QByteArray(expected[i].subfolder));
        QCOMPARE(read.maildirFlags(), QByteArray(expected[i].flags));
        // Each message has its own file, so the offset stays 0 instead of growing as in an mbox.
        QCOMPARE(read.offset(), qint64(0));
        QVERIFY(read.fromLine().isEmpty());
    }
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.readNext(read));

    // Opening the folder again starts from the first message; the two skips pass "first" and
    // "second".
    QVERIFY(reader.openLocalPath(root));
    QVERIFY(reader.skipNext());
    QVERIFY(reader.skipNext());
    QVERIFY(reader.readNext(read));
    QCOMPARE(read.content(), message("third"));
}

void MaildirReaderTest::namesOfAnyEncoding()
{
    QTemporaryDir dir;
    const QByteArray root = makeMaildir(dir);
    // The byte 0xE9 followed by "t" is not valid UTF-8, so the name survives only if it is kept as
    // bytes.
    const QByteArray latin1Name = "1796371200.M1P100.h\xe9te:2,S";
    QVERIFY(writeRaw(root + "/cur/" + latin1Name, message("caf\xc3\xa9")));
    MailboxReader reader;
    QVERIFY(reader.openLocalPath(root));
    MailboxMessage read;
    QVERIFY(reader.readNext(read));
    QCOMPARE(read.error(), MailboxMessage::NoError);
    QCOMPARE(read.fileName(), latin1Name);
    QCOMPARE(read.content(), message("caf\xc3\xa9"));
    QCOMPARE(read.maildirFlags(), QByteArray("S"));
    // QDir cannot remove what it cannot name.
    QVERIFY(::unlink((root + "/cur/" + latin1Name).constData()) == 0);
}

void MaildirReaderTest::fileGoneSinceListed()
{
    QTemporaryDir dir;
    const QByteArray root = makeMaildir(dir);
    QVERIFY(writeRaw(root + "/new/1", message("one")));
    QVERIFY(writeRaw(root + "/new/2", message("two")));
    MailboxReader reader;
    QVERIFY(reader.openLocalPath(root));
    // The file goes after open has listed the folder, so the reader still holds its name and finds
    // it missing only when it reads.
    QVERIFY(::unlink((root + "/new/1").constData()) == 0);
    MailboxMessage read;
    // A message that cannot be read still makes readNext return true, with the failure in the
    // message, so a loop on readNext goes on to the next file.
    QVERIFY(reader.readNext(read));
    QCOMPARE(read.error(), MailboxMessage::ReadError);
    QCOMPARE(read.fileName(), QByteArray("1"));
    QVERIFY(read.errorString().contains(QStringLiteral("gone")));
    QVERIFY(reader.readNext(read));
    QCOMPARE(read.content(), message("two"));
}

// Some programs keep the mbox envelope line at the start of a Maildir file.
void MaildirReaderTest::envelopeLineInAFile()
{
    QTemporaryDir dir;
    const QByteArray root = makeMaildir(dir);
    // The name ends in ":2,", an info part without letters, which must give empty flags.
    QVERIFY(writeRaw(root + "/cur/1:2,", "From a@example.org Tue Dec  1 08:00:00 2026\r\n" + message("x")));
    MailboxReader reader;
    QVERIFY(reader.openLocalPath(root));
    MailboxMessage read;
    QVERIFY(reader.readNext(read));
    QCOMPARE(read.content(), message("x"));
    QCOMPARE(read.envelopeSender(), QByteArray("a@example.org"));
    QCOMPARE(read.envelopeDate(), QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
    QCOMPARE(read.maildirFlags(), QByteArray());
}

void MaildirReaderTest::notAMaildir()
{
    QTemporaryDir dir;
    MailboxReader reader;
    QVERIFY(!reader.open(dir.path()));
    QCOMPARE(reader.error(), MailboxReader::NotAMaildir);
    QVERIFY(!reader.isOpen());

    // Either folder makes a Maildir; an empty one holds no message.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("new")));
    // The same reader is used again, so the error of the failed attempt has to be cleared.
    QVERIFY(reader.open(dir.path()));
    QCOMPARE(reader.error(), MailboxReader::NoError);
    QVERIFY(reader.atEnd());
    MailboxMessage read;
    QVERIFY(!reader.readNext(read));
}

void MaildirReaderTest::tooLarge()
{
    QTemporaryDir dir;
    const QByteArray root = makeMaildir(dir);
    // message("large") has 21 bytes, which makes 5021 for this file, over the limit of 1000; the
    // 21 bytes of "small" stay under it.
    QVERIFY(writeRaw(root + "/new/1", message("large") + QByteArray(5000, 'x')));
    QVERIFY(writeRaw(root + "/new/2", message("small")));
    MailboxReader reader;
    reader.setMaximumMessageSize(1000);
    QVERIFY(reader.openLocalPath(root));
    MailboxMessage read;
    QVERIFY(reader.readNext(read));
    QCOMPARE(read.error(), MailboxMessage::MessageTooLarge);
    QCOMPARE(read.size(), qint64(message("large").size() + 5000));
    QVERIFY(reader.readNext(read));
    QCOMPARE(read.error(), MailboxMessage::NoError);
}

QTEST_GUILESS_MAIN(MaildirReaderTest)

#include "tst_maildirreader.moc"
