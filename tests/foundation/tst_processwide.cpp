// Charset-name cache, unique tokens and the Outlook switch.
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <ostrel/util.h>

#include "foundation/charsetcache_p.h"
#include "foundation/uniquetoken_p.h"

#include <memory>
#include <vector>

using namespace Ostrel;

namespace {

// Interns its own names and a set shared with the other threads, and
// records what it got back.
class InterningThread : public QThread
{
public:
    // The id becomes part of the thread's own names, so threads with different ids do not ask for
    // each other's names.
    explicit InterningThread(int id)
        : m_id(id)
    {
    }

    // Filled in round 0 in index order, so shared.at(3) belongs to "x-shared-3". The test reads it
    // after wait(), which is why no lock guards it.
    QVector<QByteArray> shared;
    // Also turns false when a shared name comes back as another entry in a later round. The thread
    // just records the result; the main thread asserts it after the join.
    bool ownNamesRight = true;

protected:
    void run() override
    {
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 10; ++i) {
                const QByteArray name = "x-shared-" + QByteArray::number(i);
                // Round 0 asks for "X-SHARED-3" and round 1 for "x-shared-3", so the pointer check
                // below also proves that case does not split an entry.
                const QByteArray entry = internCharsetName(round % 2 ? name : name.toUpper());
                if (round == 0) {
                    shared.append(entry);
                } else if (entry.constData() != shared.at(i).constData()) {
                    ownNamesRight = false;
                }
            }
            // Twenty names per thread, asked for ten times each: thread 3 uses "x-thread-3-5" in
            // rounds 5, 25, 45 and so on.
            const QByteArray own = "x-thread-" + QByteArray::number(m_id) + '-' + QByteArray::number(round % 20);
            if (internCharsetName(own) != own.toUpper()) {
                ownNamesRight = false;
            }
        }
    }

private:
    int m_id;
};

} // namespace

class ProcessWideTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void internCharsetName_data();
    void internCharsetName();
    void defaultCharset();
    void concurrentInterning();
    // Keep this after the slots that compare entry pointers. Slots run in declaration order within
    // one process, and once the cache is full a new name is checked by value alone.
    void cacheStopsGrowing();
    void uniqueTokenFormat();
    void tokensDiffer();
    void multiPartBoundary();
    void outlookSwitch();
};

void ProcessWideTest::internCharsetName_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("utf-8 then Utf-8") << QByteArray("utf-8") << QByteArray("Utf-8") << QByteArray("UTF-8");
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << QByteArray("KOI8-r") << QByteArray("KOI8-R");
    QTest::newRow("Latin-1 letters fold like Qt 5's QByteArray::toUpper")
        << QByteArray("x-\xe9t\xe9") << QByteArray("X-\xc9T\xc9") << QByteArray("X-\xc9T\xc9");
}

void ProcessWideTest::internCharsetName()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, expected);
    // The slot has the same name as the library function and hides it inside the class, hence the
    // qualifier.
    const QByteArray a = Ostrel::internCharsetName(first);
    const QByteArray b = Ostrel::internCharsetName(second);
    QCOMPARE(a, expected);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCOMPARE(a, first.toUpper()); // Qt 6's folds ASCII letters only
#endif
    QCOMPARE(b, expected);
    QCOMPARE(a.constData(), b.constData()); // the very same entry
}

void ProcessWideTest::defaultCharset()
{
    QCOMPARE(defaultCharsetName(), QByteArray("ISO-8859-1"));
    QCOMPARE(defaultCharsetName().constData(), Ostrel::internCharsetName("iso-8859-1").constData());
}

void ProcessWideTest::concurrentInterning()
{
    std::vector<std::unique_ptr<InterningThread>> threads;
    for (int i = 0; i < 8; ++i) {
        threads.push_back(std::make_unique<InterningThread>(i));
    }
    // Starting in a second loop, after all threads exist, makes their first lookups of the shared
    // names more likely to collide.
    for (auto &thread : threads) {
        thread->start();
    }
    for (auto &thread : threads) {
        // wait() gives up after 60000 ms and returns false, so a deadlock is reported. A
        // successful wait also makes the thread's members readable from here.
        QVERIFY(thread->wait(60000));
    }
    for (auto &thread : threads) {
        QVERIFY(thread->ownNamesRight);
        for (int i = 0; i < 10; ++i) {
            // every thread got the one entry of each shared name
            QCOMPARE(thread->shared.at(i).constData(), threads.front()->shared.at(i).constData());
            QCOMPARE(thread->shared.at(i), "X-SHARED-" + QByteArray::number(i));
        }
    }
}

void ProcessWideTest::cacheStopsGrowing()
{
    const QByteArray stored = Ostrel::internCharsetName("x-stored-before-flood");
    for (int i = 0; i < 5000; ++i) {
        const QByteArray name = "x-flood-" + QByteArray::number(i);
        QCOMPARE(Ostrel::internCharsetName(name), name.toUpper());
    }
    // names past the cap still come back right, and earlier entries stay
    const QByteArray late = Ostrel::internCharsetName("x-late-name");
    QCOMPARE(late, QByteArray("X-LATE-NAME"));
    QCOMPARE(Ostrel::internCharsetName("X-Stored-Before-Flood").constData(), stored.constData());
}

void ProcessWideTest::uniqueTokenFormat()
{
    // Digits, one dot, then exactly ten letters or digits. The class skips from v to x, so a
    // lower-case w is refused while an upper-case W passes.
    static const QRegularExpression format(QStringLiteral("^[0-9]+\\.[0-9a-vx-zA-Z]{10}$"));
    for (int i = 0; i < 50; ++i) {
        const QByteArray token = makeUniqueToken();
        QVERIFY2(format.match(QString::fromLatin1(token)).hasMatch(), token.constData());
    }
}

void ProcessWideTest::tokensDiffer()
{
    QVERIFY(makeUniqueToken() != makeUniqueToken());
}

void ProcessWideTest::multiPartBoundary()
{
    const QByteArray boundary = Ostrel::multiPartBoundary();
    QVERIFY(boundary.startsWith("nextPart"));
    QCOMPARE(boundary.count('.'), 1);
    const QByteArray tail = boundary.right(10);
    QVERIFY(!tail.contains('w'));
    // The dot sits right before the ten-character tail: "nextPart12.abcdefghij" has 21 bytes and
    // its dot at index 10, which is 21 - 11.
    QCOMPARE(boundary.indexOf('.'), boundary.size() - 11);
    QVERIFY(Ostrel::multiPartBoundary() != boundary);
}

void ProcessWideTest::outlookSwitch()
{
    // The switch is process-wide and must be off at the start. The test turns it off again, so
    // code that runs later sees the default.
    QVERIFY(!useOutlookAttachmentEncoding());
    setUseOutlookAttachmentEncoding(true);
    QVERIFY(useOutlookAttachmentEncoding());
    setUseOutlookAttachmentEncoding(false);
    QVERIFY(!useOutlookAttachmentEncoding());
}

QTEST_GUILESS_MAIN(ProcessWideTest)
#include "tst_processwide.moc"
