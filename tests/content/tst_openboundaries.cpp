// The stack of open boundaries: the outermost that a text begins with, and
// closing a level undoing what opening it did.
#include <QTest>

#include "content/openboundaries_p.h"

using namespace Ostrel;

namespace {

bool acceptsAnyEnd(const char *, const char *)
{
    return true;
}

// A boundary stands only before a space or the end of the text.
bool acceptsSpaceOrEnd(const char *at, const char *end)
{
    return at == end || *at == ' ';
}

} // namespace

class OpenBoundariesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outermostMatch_data();
    void outermostMatch();
    void endTestChoosesAmongPrefixes();
};

// Each step: "+B" opens B, "-" closes the innermost level, "TEXT=LEVEL:LENGTH"
// (or "TEXT=none") matches TEXT against what is open.
void OpenBoundariesTest::outermostMatch_data()
{
    QTest::addColumn<QList<QByteArray>>("steps");
    QTest::newRow("one boundary")
        << QList<QByteArray>{"+abc", "abc=0:3", "abcdef=0:3", "ab=none", "xbc=none", "-", "abc=none"};
    QTest::newRow("the outer of two that both match wins, wherever it ends")
        << QList<QByteArray>{"+ab", "+a", "ab=0:2", "a=1:1", "ax=1:1", "-", "a=none", "ab=0:2"};
    QTest::newRow("an inner boundary that extends an outer one")
        << QList<QByteArray>{"+a", "+ab", "ab=0:1", "-", "ab=0:1"};
    QTest::newRow("two boundaries that part in the middle of an edge")
        << QList<QByteArray>{"+abc", "+abd", "abc=0:3", "abd=1:3", "ab=none", "-", "abd=none", "abc=0:3"};
    QTest::newRow("a boundary that ends in the middle of an edge")
        << QList<QByteArray>{"+abcd", "+ab", "abcd=0:4", "abx=1:2", "-", "abx=none", "abcd=0:4"};
    QTest::newRow("the same boundary on two levels")
        << QList<QByteArray>{"+x", "+x", "x=0:1", "-", "x=0:1", "-", "x=none"};
    QTest::newRow("levels opened after a split close before it")
        << QList<QByteArray>{"+abc", "+abd", "+abe", "+ab", "ab=3:2", "abe=2:3", "-", "-", "abe=none", "abd=1:3",
                       "-", "abd=none", "abc=0:3", "+abd", "abd=1:3"};
    QTest::newRow("many first bytes under one node")
        << QList<QByteArray>{"+pa", "+pb", "+pc", "+pd", "pc=2:2", "pd=3:2", "pa=0:2", "-", "-", "pc=none", "pb=1:2"};
}

void OpenBoundariesTest::outermostMatch()
{
    QFETCH(QList<QByteArray>, steps);
    OpenBoundaries open;
    // The opened boundaries live apart from the texts matched.
    QList<QByteArray> opened;
    for (const QByteArray &step : qAsConst(steps)) {
        if (step.startsWith('+')) {
            opened.append(step.mid(1));
            const int level = open.open(opened.last());
            QCOMPARE(level, open.count() - 1);
            continue;
        }
        if (step == "-") {
            open.close();
            continue;
        }
        const QByteArray text = step.left(step.indexOf('='));
        const QByteArray expected = step.mid(step.indexOf('=') + 1);
        const OpenBoundaries::Match match = open.outermostMatch(text.constData(), text.constData() + text.size(),
                                                                &acceptsAnyEnd);
        const QByteArray found = match.level < 0
            ? QByteArray("none")
            : QByteArray::number(match.level) + ':' + QByteArray::number(match.length);
        QVERIFY2(found == expected, (step + " gave " + found).constData());
    }
}

void OpenBoundariesTest::endTestChoosesAmongPrefixes()
{
    OpenBoundaries open;
    open.open("a b");
    open.open("a");
    const QByteArray text = "a bc";
    // "a b" is followed by "c": only "a" may stand there.
    const OpenBoundaries::Match match =
        open.outermostMatch(text.constData(), text.constData() + text.size(), &acceptsSpaceOrEnd);
    QCOMPARE(match.level, 1);
    QCOMPARE(match.length, 1);
    const QByteArray exact = "a b";
    QCOMPARE(open.outermostMatch(exact.constData(), exact.constData() + exact.size(), &acceptsSpaceOrEnd).level, 0);
}

QTEST_GUILESS_MAIN(OpenBoundariesTest)
#include "tst_openboundaries.moc"
