// Hostile input kept forever: every input that ever broke a fuzz target,
// the generated worst cases, and the real messages of the corpus, all run
// through the same property checks as the fuzz targets.
#include "checks.h"
#include "worstcases.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace OstrelFuzz;

class HostileInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void regressions_data();
    void regressions();
    void worstCases_data();
    void worstCases();
    void corpusMessages_data();
    void corpusMessages();

private:
    static QByteArray readFile(const QString &path);
};

void HostileInputTest::initTestCase()
{
    // Qt Test calls initTestCase() once before the other slots, so logging is already quiet when
    // the first hostile input runs.
    quietLogging();
}

// A file that cannot be opened gives an empty array, just like an empty file. regressions()
// therefore opens its files itself and reports a failed open.
QByteArray HostileInputTest::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

void HostileInputTest::regressions_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    const QString root = QStringLiteral(OSTREL_FUZZ_DIR "/regressions");
    // An empty target name marks the row that feeds an empty input to the check of every target,
    // and needs no file on disk.
    QTest::newRow("empty input") << QString() << QString();
    for (const QString &target : targetNames()) {
        QDirIterator it(root + QLatin1Char('/') + target, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            // The target in front keeps files with equal names in different target directories
            // apart.
            const QByteArray row = (target + QLatin1Char('/') + it.fileName()).toUtf8();
            QTest::newRow(row.constData()) << target << path;
        }
    }
}

void HostileInputTest::regressions()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    if (target.isEmpty()) {
        for (const QString &name : targetNames()) {
            checkForTarget(name)(QByteArray());
        }
        return;
    }
    const Check check = checkForTarget(target);
    // Tested before the call, so a target without a check fails this row and not the whole
    // process.
    QVERIFY(check);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    check(file.readAll()); // aborts with the broken property
}

void HostileInputTest::worstCases_data()
{
    QTest::addColumn<int>("which");
    const QVector<WorstCase> cases = OstrelFuzz::worstCases();
    for (int i = 0; i < cases.size(); ++i) {
        // The row carries just an index. The test function builds the list again and picks by
        // position, so worstCases() must return the same order on both calls.
        QTest::newRow(cases.at(i).name) << i;
    }
}

void HostileInputTest::worstCases()
{
    QFETCH(int, which);
    const WorstCase worst = OstrelFuzz::worstCases().at(which);
    // The same size goes to make() and run(), because the expected result is judged against the
    // size the input was built for.
    const QByteArray input = worst.make(worst.fullSize);
    worst.run(input, worst.fullSize); // aborts when the result is not the defined one
}

void HostileInputTest::corpusMessages_data()
{
    QTest::addColumn<QString>("path");
    const QString root = QStringLiteral(OSTREL_CORPUS_DIR);
    if (!QDir(root).exists()) {
        // A skip in the data function skips the test function too, so a checkout without the
        // corpus still passes.
        QSKIP("no corpus of real messages beside the project");
    }
    const QStringList patterns{ QStringLiteral("*.eml"), QStringLiteral("*.msg"), QStringLiteral("*.mbox"),
                                QStringLiteral("*.txt") };
    QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to the root keeps files of the same name in different subdirectories
        // apart in the output.
        const QByteArray row = QDir(root).relativeFilePath(path).toUtf8();
        QTest::newRow(row.constData()) << path;
    }
}

void HostileInputTest::corpusMessages()
{
    QFETCH(QString, path);
    const QByteArray raw = readFile(path);
    checkMessage(raw);
    checkFinders(raw);
}

QTEST_GUILESS_MAIN(HostileInputTest)
#include "tst_hostile.moc"
