// File names from messages made safe to save: tools/ostrel/safefilename.cpp.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "safefilename.h"

using OstrelTool::NewFileWriter;
using OstrelTool::sanitizeFileName;

// Two kinds of checks: a table of names for sanitizeFileName(), and two runs of NewFileWriter on
// real files in temporary directories. Qt Test calls each private slot as a test and finds the
// table by its suffix: sanitized_data() fills the rows for sanitized(), so the two have to be
// renamed together.
class SafeFileNameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sanitized_data();
    void sanitized();
    void numberedNamesAfterOneAnother();
    void existingFilesAreSkipped();
};

void SafeFileNameTest::sanitized_data()
{
    // The column names and types must match the QFETCH lines in sanitized(); a mismatch shows up
    // only when the test runs.
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("saved");

    QTest::newRow("a plain name stays") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    QTest::newRow("only the last path component") << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("backslash paths too") << QStringLiteral("C:\\Windows\\win.ini") << QStringLiteral("win.ini");

    // Windows reserves these names in any case and with any extension, so the part before the
    // first dot decides: "nul.tar.gz" is judged by "nul". A blank before the dot does not hide the
    // name, yet it stays in the result.
    QTest::newRow("device name") << QStringLiteral("CON") << QStringLiteral("_CON");
    QTest::newRow("device name in lower case") << QStringLiteral("aux") << QStringLiteral("_aux");
    QTest::newRow("device name with an extension") << QStringLiteral("COM1.log") << QStringLiteral("_COM1.log");
    QTest::newRow("device name with two extensions") << QStringLiteral("nul.tar.gz") << QStringLiteral("_nul.tar.gz");
    QTest::newRow("device name, blank before the dot") << QStringLiteral("prn .txt") << QStringLiteral("_prn .txt");
    // Windows takes the superscript digits one to three as port numbers too.
    QTest::newRow("printer with a superscript digit")
        << QStringLiteral("LPT\u00b9.txt") << QStringLiteral("_LPT\u00b9.txt");
    QTest::newRow("console input") << QStringLiteral("CONIN$") << QStringLiteral("_CONIN$");
    // The whole stem has to match: "console" merely begins with a device name, and the reserved
    // ports have a single digit.
    QTest::newRow("a longer word is no device") << QStringLiteral("console.txt") << QStringLiteral("console.txt");
    QTest::newRow("COM10 is no device") << QStringLiteral("COM10.txt") << QStringLiteral("COM10.txt");

    // Windows drops dots and blanks at the end of a name, so without this the file on disk would
    // be called something other than the name reported.
    QTest::newRow("trailing dot") << QStringLiteral("evil.exe.") << QStringLiteral("evil.exe");
    QTest::newRow("trailing dots and blanks") << QStringLiteral("notes.txt . .") << QStringLiteral("notes.txt");
    // There is no separator after the colon, hence no directory to cut off as in the win.ini row;
    // the colon itself is replaced.
    QTest::newRow("drive-relative name") << QStringLiteral("C:evil.txt") << QStringLiteral("C_evil.txt");
    QTest::newRow("alternate data stream") << QStringLiteral("notes.txt:hidden") << QStringLiteral("notes.txt_hidden");
    // Each refused character becomes one underscore, six in this name.
    QTest::newRow("characters Windows refuses")
        << QStringLiteral("a<b>c\"d|e?f*.txt") << QStringLiteral("a_b_c_d_e_f_.txt");

    // Dropping the ESC character alone would leave "[31mred[0m.txt" behind.
    QTest::newRow("colour sequence removed whole")
        << QStringLiteral("\x1b[31mred\x1b[0m.txt") << QStringLiteral("red.txt");
    // Here "1;31" are the parameters, the blank is an intermediate and "q" is the final character
    // that ends the sequence.
    QTest::newRow("sequence with parameters and intermediates")
        << QStringLiteral("a\x1b[1;31 qb.txt") << QStringLiteral("ab.txt");
    QTest::newRow("title string ended by BEL")
        << QStringLiteral("\x1b]0;owned\x07name.txt") << QStringLiteral("name.txt");
    QTest::newRow("title string ended by ESC backslash")
        << QStringLiteral("\x1b]8;;http://x\x1b\\link.txt") << QStringLiteral("link.txt");
    // ESC P opens a device control string. With no terminator it runs to the end of the name, so
    // the extension is lost as well.
    QTest::newRow("unterminated string takes the rest")
        << QStringLiteral("keep\x1bPdevice control.txt") << QStringLiteral("keep");
    // U+009B stands for ESC [ in a single character, so "31m" goes with it.
    QTest::newRow("C1 control sequence introducer")
        << QStringLiteral("\u009b31mcsi.txt") << QStringLiteral("csi.txt");
    QTest::newRow("C1 operating system command")
        << QStringLiteral("\u009d0;x\u009cosc.txt") << QStringLiteral("osc.txt");
    // The literal is split because a \x escape takes in every hex digit that follows: "c" and "b"
    // would become part of the number.
    QTest::newRow("two-character escape") << QStringLiteral("a\x1b" "cb.txt") << QStringLiteral("ab.txt");
    QTest::newRow("a lone escape at the end") << QStringLiteral("a.txt\x1b") << QStringLiteral("a.txt");
    QTest::newRow("other controls dropped") << QStringLiteral("bell\x07.txt") << QStringLiteral("bell.txt");

    // Dots and dashes are stripped in any mixture, so the result is neither a hidden file nor
    // something a command could read as an option.
    QTest::newRow("leading dots and dashes") << QStringLiteral("-.-rf") << QStringLiteral("rf");
    // An empty result means that no name is left; the caller has to supply one.
    QTest::newRow("nothing usable") << QStringLiteral(" . ") << QString();
    QTest::newRow("only an escape sequence") << QStringLiteral("\x1b[2J") << QString();
}

void SafeFileNameTest::sanitized()
{
    QFETCH(QString, proposed);
    QFETCH(QString, saved);
    QCOMPARE(sanitizeFileName(proposed), saved);
}

void SafeFileNameTest::numberedNamesAfterOneAnother()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    NewFileWriter writer(directory.path());
    QString path;
    QString error;
    const QStringList expected = {QStringLiteral("a.txt"), QStringLiteral("a-1.txt"), QStringLiteral("a-2.txt")};
    for (const QString &name : expected) {
        // The same name is proposed three times to one writer; the path it hands back tells which
        // name was really used.
        QVERIFY2(writer.write(QStringLiteral("a.txt"), "x", path, error), qPrintable(error));
        QCOMPARE(path, QDir(directory.path()).filePath(name));
    }
    // A name that another one was numbered into gets a number of its own.
    QVERIFY(writer.write(QStringLiteral("a-1.txt"), "y", path, error));
    // The number goes before the extension and the proposed name is not taken apart: "a-1" plus
    // "-1" plus ".txt".
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("a-1-1.txt"));
}

void SafeFileNameTest::existingFilesAreSkipped()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QDir dir(directory.path());
    // These two files and the link below occupy the first three candidates, which leaves a-3.txt
    // as the first free name.
    for (const char *name : {"a.txt", "a-1.txt"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // A link without a target counts as missing for QFileInfo::exists(), so a check by that call
    // alone would take a-2.txt for a free name.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/target"), dir.filePath(QStringLiteral("a-2.txt"))));
    NewFileWriter writer(directory.path());
    QString path;
    QString error;
    QVERIFY(writer.write(QStringLiteral("a.txt"), "new", path, error));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("a-3.txt"));
    // The old content is read back, since a correct new name does not prove that the existing file
    // was left alone.
    QFile kept(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent/target")));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SafeFileNameTest)
#include "tst_safefilename.moc"
