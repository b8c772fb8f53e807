// Guards against unbalanced bidirectional embedding and override controls.
#include <QTest>

#include <ostrel/util.h>

using namespace Ostrel;

namespace {
// LRE, RLE, LRO and RLO each open a level of embedding or override, and PDF closes the latest one.
// They are named here because they are invisible in a literal.
const QString lre(QChar(0x202A));
const QString rle(QChar(0x202B));
const QString pdf(QChar(0x202C));
const QString lro(QChar(0x202D));
const QString rlo(QChar(0x202E));
// Only the beginnings of the warnings; the test compares with startsWith(), so what follows is
// left open.
const char openWarning[] = "Possible Unicode spoofing detected in";
const char unexpectedPdfWarning[] = "Possible Unicode spoofing (unexpected PDF) detected in";

// Global because a Qt message handler is a plain function that carries no context.
QStringList capturedWarnings;

// Keeps warnings in the order they arrive and drops messages of other types while it is installed.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg) {
        capturedWarnings << message;
    }
}
} // namespace

class BidiTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void balanceBidiState_data();
    void balanceBidiState();
    void removeBidiControlChars_data();
    void removeBidiControlChars();
};

void BidiTest::balanceBidiState_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("plain text unchanged") << QStringLiteral("Hello") << QStringLiteral("Hello") << QStringList();
    QTest::newRow("empty string") << QString() << QString() << QStringList();
    // One opening without a PDF: one PDF is appended and one warning given.
    QTest::newRow("open override is closed at the end")
        << QStringLiteral("a") + rlo + QStringLiteral("b") << QStringLiteral("a") + rlo + QStringLiteral("b") + pdf
        << QStringList{QLatin1String(openWarning)};
    // The PDF goes inside the quote, so that the closing quote mark lies outside the override
    // again.
    QTest::newRow("closing goes before a final quote")
        << QStringLiteral("\"a") + rlo + QStringLiteral("b\"") << QStringLiteral("\"a") + rlo + QStringLiteral("b") + pdf + QStringLiteral("\"")
        << QStringList{QLatin1String(openWarning)};
    // The missing closings are added one per opening, but they share a single warning.
    QTest::newRow("two openings get two closings") << lre + rle + QStringLiteral("x") << lre + rle + QStringLiteral("x") + pdf + pdf
                                                   << QStringList{QLatin1String(openWarning)};
    QTest::newRow("two closings before a final quote") << lro + rlo + QStringLiteral("x\"")
                                                       << lro + rlo + QStringLiteral("x") + pdf + pdf + QStringLiteral("\"")
                                                       << QStringList{QLatin1String(openWarning)};
    QTest::newRow("leading PDF is removed") << pdf + QStringLiteral("abc") << QStringLiteral("abc")
                                            << QStringList{QLatin1String(unexpectedPdfWarning)};
    QTest::newRow("well-nested pair left alone") << rle + QStringLiteral("x") + pdf << rle + QStringLiteral("x") + pdf << QStringList();
    // The first PDF has nothing to close and must not be counted against the later RLO. It is
    // removed with its own warning, then the RLO is closed with the second, in that order.
    QTest::newRow("PDF then override") << pdf + rlo + QStringLiteral("x") << rlo + QStringLiteral("x") + pdf
                                       << QStringList{QLatin1String(unexpectedPdfWarning), QLatin1String(openWarning)};
    // Unlike open levels, stray PDFs are reported one by one.
    QTest::newRow("each stray PDF warns") << QStringLiteral("a") + pdf + QStringLiteral("b") + pdf << QStringLiteral("ab")
                                          << QStringList{QLatin1String(unexpectedPdfWarning), QLatin1String(unexpectedPdfWarning)};
}

void BidiTest::balanceBidiState()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QStringList, warnings);

    // The list is shared by all rows, so leftovers of the row before must go first.
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    const QString result = Ostrel::balanceBidiState(input);
    // Restored before the first comparison: a failing QCOMPARE returns from the function at once
    // and would otherwise leave the capturing handler installed for the rest of the run.
    qInstallMessageHandler(previous);

    QCOMPARE(result, expected);
    // Equal sizes are established first, which keeps at(i) in range in the loop.
    QCOMPARE(capturedWarnings.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i) {
        QVERIFY2(capturedWarnings.at(i).startsWith(warnings.at(i)), qPrintable(capturedWarnings.at(i)));
    }
}

void BidiTest::removeBidiControlChars_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Nothing is balanced here: the closing PDF remains although its opening is gone, where
    // balanceBidiState() would remove it.
    QTest::newRow("openings go, PDF stays") << rlo + QStringLiteral("text") + pdf << QStringLiteral("text") + pdf;
    QTest::newRow("all four openings") << lre + QStringLiteral("a") + rle + lro + QStringLiteral("b") + rlo << QStringLiteral("ab");
    QTest::newRow("plain text") << QStringLiteral("plain") << QStringLiteral("plain");
}

void BidiTest::removeBidiControlChars()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Ostrel::removeBidiControlChars(input), expected);
}

QTEST_GUILESS_MAIN(BidiTest)
#include "tst_bidi.moc"
