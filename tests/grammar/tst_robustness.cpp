// Every production over many generated inputs made of the bytes the
// grammar cares about: each call ends, and its cursor stays inside the
// input. Run under AddressSanitizer, any read past the end is an error.
#include "exactinput.h"

#include <ostrel/headerparsing.h>

#include <QTest>

#include <functional>
#include <random>

using namespace Ostrel;
using namespace Ostrel::HeaderParsing;

namespace {

using Production = std::function<void(const char *&, const char *)>;

// Joins 0 to 24 randomly drawn pieces, so an input may also be empty. The generator is taken by
// reference and each call advances it, which makes the inputs depend on the seed, on the order of
// the calls and on the contents of the table.
QByteArray generatedInput(std::mt19937 &random)
{
    // Whole tokens stand beside single bytes so that random joins get past the first check of a
    // production: "=?utf-8?q?", "a" and "?=" drawn in turn give the complete encoded word
    // "=?utf-8?q?a?=", while a draw that ends early leaves it cut off in the middle.
    static const char *const pieces[] = {
        "(", ")", "\"", "\\", "<", ">", "@", ",", ";", ":", ".", "[", "]", "=", "?", "=?", "?=", "*", "'", "%",
        "=?utf-8?q?", "=?iso-8859-1*de?B?", "a", "john", "host", " ", "\t", "\r", "\n", "\r\n ", "\xe9", "\x80",
        "0", "12", ":", "+", "-", "0200", "Jul", "Tue", "GMT", "name*0*", "utf-8''", "%C3%A9", "\0",
    };
    const int count = std::uniform_int_distribution<int>(0, 24)(random);
    QByteArray input;
    for (int i = 0; i < count; ++i) {
        // The bounds of the distribution are inclusive, so the upper one is the last index, not
        // the size.
        const char *piece = pieces[std::uniform_int_distribution<int>(0, int(std::size(pieces)) - 1)(random)];
        // The "\0" piece is an empty C string, and QByteArray(piece) would stop at its NUL and add
        // nothing. It is recognised by its first byte and added as one real NUL byte instead.
        input += piece[0] ? QByteArray(piece) : QByteArray(1, '\0');
    }
    return input;
}

} // namespace

// Lets the function type be stored as a test table column. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace and before the first use of the column.
Q_DECLARE_METATYPE(Production)

class RobustnessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staysInsideInput_data();
    void staysInsideInput();
};

// Each row wraps one production in a lambda of a common signature. Results and return values are
// dropped, since rejecting an input is fine here and only the cursor is judged. A further
// production is covered by adding a row.
void RobustnessTest::staysInsideInput_data()
{
    QTest::addColumn<Production>("production");

    // The lambda is wrapped in Production explicitly because the table checks the type of the
    // streamed value against the column, and a bare lambda has a type of its own.
    QTest::newRow("eatCFWS") << Production([](const char *&c, const char *e) { eatCFWS(c, e, false); });
    QTest::newRow("parseComment") << Production([](const char *&c, const char *e) {
        QString s;
        parseComment(c, e, s, true, true);
    });
    QTest::newRow("parseGenericQuotedString") << Production([](const char *&c, const char *e) {
        QString s;
        parseGenericQuotedString(c, e, s, false);
    });
    QTest::newRow("parseEncodedWord") << Production([](const char *&c, const char *e) {
        QString s;
        QByteArray language;
        QByteArray charset;
        parseEncodedWord(c, e, s, language, charset);
    });
    QTest::newRow("parseDotAtom") << Production([](const char *&c, const char *e) {
        QByteArray s;
        parseDotAtom(c, e, s);
    });
    QTest::newRow("parsePhrase") << Production([](const char *&c, const char *e) {
        QString s;
        parsePhrase(c, e, s);
    });
    QTest::newRow("parseObsRoute") << Production([](const char *&c, const char *e) {
        QStringList route;
        parseObsRoute(c, e, route, false, true);
    });
    QTest::newRow("parseMailbox") << Production([](const char *&c, const char *e) {
        Types::Mailbox mailbox;
        parseMailbox(c, e, mailbox);
    });
    QTest::newRow("parseAddressList") << Production([](const char *&c, const char *e) {
        QVector<Types::Address> list;
        parseAddressList(c, e, list, true);
    });
    QTest::newRow("parseParameterListWithCharset") << Production([](const char *&c, const char *e) {
        QMap<QString, QString> map;
        QByteArray charset;
        parseParameterListWithCharset(c, e, map, charset);
    });
    QTest::newRow("parseDateTime") << Production([](const char *&c, const char *e) {
        QDateTime dateTime;
        parseDateTime(c, e, dateTime);
    });
    QTest::newRow("parseQDateTime") << Production([](const char *&c, const char *e) {
        QDateTime dateTime;
        parseQDateTime(c, e, dateTime);
    });
}

void RobustnessTest::staysInsideInput()
{
    QFETCH(Production, production);
    // It is also created anew for each row, so all productions get the same 20000 inputs.
    std::mt19937 random(20030701); // fixed: every run sees the same inputs
    for (int i = 0; i < 20000; ++i) {
        const QByteArray input = generatedInput(random);
        ExactInput in(input);
        // Saved before the call because the production moves in.cursor through its reference
        // parameter.
        const char *const begin = in.cursor;
        production(in.cursor, in.end);
        // A cursor equal to the end is allowed: it means that everything was consumed.
        // Percent-encoding keeps control bytes and NULs readable in the failure message, and the
        // first failure ends the row.
        QVERIFY2(in.cursor >= begin && in.cursor <= in.end, input.toPercentEncoding().constData());
    }
}

QTEST_GUILESS_MAIN(RobustnessTest)
#include "tst_robustness.moc"
