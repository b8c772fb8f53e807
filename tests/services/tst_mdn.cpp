// Message disposition notification blocks (RFC 3798) and their descriptions.
#include <ostrel/mdn.h>

#include "foundation/encoders_p.h"

#include <QLoggingCategory>
#include <QTest>

#include <clocale>
#include <unistd.h>

using namespace Ostrel;
using namespace Ostrel::MDN;

// Checks the text block that dispositionNotificationBodyContent() builds and the sentences that
// descriptionFor() returns. Most block tests vary a few arguments and compare the whole block, or
// one line picked out with linesOf(), with literal text. The order of the fields is therefore part
// of what is tested. The first line depends on the machine, so reportingUaLine() rebuilds it. The
// declarations here let the enums and the modifier list serve as test data columns.
Q_DECLARE_METATYPE(Ostrel::MDN::DispositionType)
Q_DECLARE_METATYPE(Ostrel::MDN::ActionMode)
Q_DECLARE_METATYPE(Ostrel::MDN::SendingMode)
Q_DECLARE_METATYPE(QVector<Ostrel::MDN::DispositionModifier>)

namespace {

// Rebuilds the first line of the block. A host name that is cut short may come without a
// terminating zero, so one byte less than the buffer is offered and the last one stays zero. If
// the call fails, the name is empty.
QByteArray reportingUaLine()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        name[0] = '\0';
    }
#ifdef OSTREL_VERSION_STRING
    return "Reporting-UA: " + QByteArray(name) + "; Ostrel " OSTREL_VERSION_STRING "\n";
#else
    // Must agree with the version text in the block, or the tests that compare the whole block
    // fail.
    return "Reporting-UA: " + QByteArray(name) + "; Ostrel 5.24.3\n";
#endif
}

// Splitting "a\nb\n" gives "a", "b" and an empty item after the last line feed. Only that one item
// is dropped, so an unwanted blank line still shows up in the line counts.
QList<QByteArray> linesOf(const QByteArray &block)
{
    QList<QByteArray> lines = block.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

class MdnTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void minimalBlockHasThreeLines();
    void optionalFields();
    void wireFieldsCannotStartFields_data();
    void wireFieldsCannotStartFields();
    void dispositionLine_data();
    void dispositionLine();
    void explanationLine_data();
    void explanationLine();
    void specialTextLosesOneTrailingLineFeed();
    void nonAsciiTextBecomesEncodedWords();
    void descriptionFor_data();
    void descriptionFor();
    void descriptionForUnknownTypeWarns();
};

void MdnTest::initTestCase()
{
    // No catalogue here: the descriptions come back in English whatever the
    // environment of the developer says.
    qputenv("OSTREL_LOCALEDIR", QByteArrayLiteral(OSTREL_BINARY_DIR "/no-such-locale-directory"));
    qputenv("LANGUAGE", "de");
    setlocale(LC_ALL, "C.UTF-8");
}

void MdnTest::minimalBlockHasThreeLines()
{
    // The empty original recipient and message identifier must leave no trace, not even a field
    // name. The "rfc822; " prefix is added to the final recipient.
    const QByteArray block = dispositionNotificationBodyContent(
        QStringLiteral("joe@example.org"), QByteArray(), QByteArray(), TypeDisplayed, ActionManual,
        SendingManual);
    QCOMPARE(block,
             reportingUaLine() + "Final-Recipient: rfc822; joe@example.org\n"
                 "Disposition: manual-action/MDN-sent-manually; displayed\n");
    QCOMPARE(linesOf(block).size(), 3);
}

void MdnTest::optionalFields()
{
    // The opposite case: without a final recipient its line is left out. The original recipient
    // already brings its address type and is written as given, with no second prefix.
    const QByteArray block = dispositionNotificationBodyContent(
        QString(), "rfc822; orig@example.org", "<1234@example.org>", TypeDeleted, ActionAutomatic,
        SendingAutomatic);
    QCOMPARE(block,
             reportingUaLine() + "Original-Recipient: rfc822; orig@example.org\n"
                 "Original-Message-ID: <1234@example.org>\n"
                 "Disposition: automatic-action/MDN-sent-automatically; deleted\n");
}

// A line break followed by a space continues a mail header field, whereas text directly after a
// break would start a new one. CR LF and a lone LF both become a line feed plus one space. At the
// very end the break is dropped, so no blank continuation line is left.
void MdnTest::wireFieldsCannotStartFields_data()
{
    QTest::addColumn<QByteArray>("recipient");
    QTest::addColumn<QByteArray>("messageId");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("CR LF in the original recipient becomes a fold")
        << QByteArray("rfc822; a@example.org\r\nDisposition: forged") << QByteArray()
        << QByteArray("Original-Recipient: rfc822; a@example.org\n Disposition: forged\n");
    QTest::newRow("LF in the message identifier becomes a fold")
        << QByteArray() << QByteArray("<1@example.org>\nFailure: forged")
        << QByteArray("Original-Message-ID: <1@example.org>\n Failure: forged\n");
    QTest::newRow("a final line break goes")
        << QByteArray() << QByteArray("<1@example.org>\r\n")
        << QByteArray("Original-Message-ID: <1@example.org>\n");
}

// Both values are written as given; a line break in them must not start
// a field of its own in the notification block.
void MdnTest::wireFieldsCannotStartFields()
{
    QFETCH(QByteArray, recipient);
    QFETCH(QByteArray, messageId);
    QFETCH(QByteArray, expected);
    const QByteArray block = dispositionNotificationBodyContent(QString(), recipient, messageId, TypeDisplayed,
                                                                ActionManual, SendingManual);
    QCOMPARE(block, reportingUaLine() + expected + "Disposition: manual-action/MDN-sent-manually; displayed\n");
}

void MdnTest::dispositionLine_data()
{
    QTest::addColumn<DispositionType>("type");
    QTest::addColumn<ActionMode>("action");
    QTest::addColumn<SendingMode>("sending");
    QTest::addColumn<QVector<DispositionModifier>>("modifiers");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("no modifiers") << TypeDispatched << ActionManual << SendingAutomatic
                                  << QVector<DispositionModifier>()
                                  << QByteArray("Disposition: manual-action/MDN-sent-automatically; dispatched");
    // A slash comes before the first modifier and commas between the rest, in the order of the
    // list and not of the enum.
    QTest::newRow("modifiers in their given order, slash then comma")
        << TypeProcessed << ActionAutomatic << SendingManual
        << QVector<DispositionModifier>{ ModifierError, ModifierExpired }
        << QByteArray("Disposition: automatic-action/MDN-sent-manually; processed/error,expired");
    QTest::newRow("every modifier keyword")
        << TypeDenied << ActionManual << SendingManual
        << QVector<DispositionModifier>{ ModifierMailboxTerminated, ModifierSuperseded,
                                         ModifierWarning }
        << QByteArray("Disposition: manual-action/MDN-sent-manually; "
                      "denied/mailbox-terminated,superseded,warning");
    // Only the keyword goes missing; the slash after it stays, so the line starts with
    // "/MDN-sent-manually".
    QTest::newRow("action mode outside the table leaves its keyword out")
        << TypeDisplayed << static_cast<ActionMode>(7) << SendingManual
        << QVector<DispositionModifier>()
        << QByteArray("Disposition: /MDN-sent-manually; displayed");
    // With both keywords empty, the separators are what remains: "; " for the type, "/" before the
    // first modifier and "," before "expired".
    QTest::newRow("type and modifier outside their tables leave their keywords out")
        << static_cast<DispositionType>(6) << ActionManual << SendingManual
        << QVector<DispositionModifier>{ static_cast<DispositionModifier>(9), ModifierExpired }
        << QByteArray("Disposition: manual-action/MDN-sent-manually; /,expired");
}

void MdnTest::dispositionLine()
{
    QFETCH(DispositionType, type);
    QFETCH(ActionMode, action);
    QFETCH(SendingMode, sending);
    QFETCH(QVector<DispositionModifier>, modifiers);
    QFETCH(QByteArray, line);

    const QList<QByteArray> lines = linesOf(dispositionNotificationBodyContent(
        QStringLiteral("joe@example.org"), QByteArray(), QByteArray(), type, action, sending, modifiers));
    // Checked before at(2), which must not be called with an index out of range. With a final
    // recipient and no optional fields, the disposition is the third line.
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.at(2), line);
}

// The rows fix an order of precedence for the single explanation line: a failed type first, then
// the error modifier, then the warning modifier. The position in the list does not matter, as the
// row with the warning listed before the error shows.
void MdnTest::explanationLine_data()
{
    QTest::addColumn<DispositionType>("type");
    QTest::addColumn<QVector<DispositionModifier>>("modifiers");
    QTest::addColumn<QString>("special");
    QTest::addColumn<QByteArray>("line"); // empty: no explanation line

    QTest::newRow("failed writes Failure, not Warning")
        << TypeFailed << QVector<DispositionModifier>{ ModifierWarning }
        << QStringLiteral("disk full") << QByteArray("Failure: disk full");
    QTest::newRow("failed writes Failure, not Error")
        << TypeFailed << QVector<DispositionModifier>{ ModifierError }
        << QStringLiteral("disk full") << QByteArray("Failure: disk full");
    QTest::newRow("error wins over warning")
        << TypeDisplayed << QVector<DispositionModifier>{ ModifierWarning, ModifierError }
        << QStringLiteral("bad") << QByteArray("Error: bad");
    QTest::newRow("warning alone")
        << TypeDisplayed << QVector<DispositionModifier>{ ModifierExpired, ModifierWarning }
        << QStringLiteral("late") << QByteArray("Warning: late");
    // The field name and its trailing space stay even without a text.
    QTest::newRow("written even when the special text is empty")
        << TypeFailed << QVector<DispositionModifier>() << QString() << QByteArray("Failure: ");
    QTest::newRow("no explanation without failure, error or warning")
        << TypeDisplayed << QVector<DispositionModifier>{ ModifierSuperseded }
        << QStringLiteral("ignored") << QByteArray();
}

void MdnTest::explanationLine()
{
    QFETCH(DispositionType, type);
    QFETCH(QVector<DispositionModifier>, modifiers);
    QFETCH(QString, special);
    QFETCH(QByteArray, line);

    const QList<QByteArray> lines = linesOf(dispositionNotificationBodyContent(
        QStringLiteral("joe@example.org"), QByteArray(), QByteArray(), type, ActionManual,
        SendingManual, modifiers, special));
    // An empty expectation means that the block must end with the disposition line. In the other
    // rows exactly one line follows it, so two explanation fields would fail as well.
    if (line.isEmpty()) {
        QCOMPARE(lines.size(), 3);
    } else {
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(3), line);
    }
}

void MdnTest::specialTextLosesOneTrailingLineFeed()
{
    const QByteArray block = dispositionNotificationBodyContent(
        QStringLiteral("joe@example.org"), QByteArray(), QByteArray(), TypeFailed, ActionManual,
        SendingManual, {}, QStringLiteral("mailbox is full\n"));
    // The line feed at the front proves that the field starts its own line; the single one at the
    // end, that the one in the text was not doubled.
    QVERIFY(block.endsWith("\nFailure: mailbox is full\n"));
}

void MdnTest::nonAsciiTextBecomesEncodedWords()
{
    const QString special = QStringLiteral("Postfach \u00fcberf\u00fcllt");
    const QString recipient = QStringLiteral("j\u00f6rg@example.org");
    const QByteArray block = dispositionNotificationBodyContent(
        recipient, QByteArray(), QByteArray(), TypeFailed, ActionManual, SendingManual, {}, special);
    const QList<QByteArray> lines = linesOf(block);
    QCOMPARE(lines.size(), 4);

    // The expected text comes from the encoder itself, so the next check makes sure that it really
    // was encoded. The charset name may be in either case, hence toLower().
    const QByteArray encodedSpecial = toEncodedWords(special, "utf-8");
    QVERIFY(encodedSpecial.toLower().contains("=?utf-8?"));
    QCOMPARE(lines.at(3), "Failure: " + encodedSpecial);
    QCOMPARE(lines.at(1), "Final-Recipient: rfc822; " + toEncodedWords(recipient, "utf-8"));
    for (const char c : block) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass as less than 0x80.
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, block.constData());
    }
}

// ${date}, ${to} and ${subject} stay in the expected texts, because descriptionFor() gets only the
// type and modifiers and has no values to fill in.
void MdnTest::descriptionFor_data()
{
    QTest::addColumn<DispositionType>("type");
    QTest::addColumn<QString>("description");

    QTest::newRow("displayed")
        << TypeDisplayed
        << QStringLiteral("The message sent on ${date} to ${to} with subject \"${subject}\" has been "
                          "displayed. This is no guarantee that the message has been read or understood.");
    QTest::newRow("deleted")
        << TypeDeleted
        << QStringLiteral("The message sent on ${date} to ${to} with subject \"${subject}\" has been "
                          "deleted unseen. This is no guarantee that the message will not be "
                          "\"undeleted\" and nonetheless read later on.");
    QTest::newRow("dispatched")
        << TypeDispatched
        << QStringLiteral("The message sent on ${date} to ${to} with subject \"${subject}\" has been "
                          "dispatched. This is no guarantee that the message will not be read later on.");
    QTest::newRow("processed")
        << TypeProcessed
        << QStringLiteral("The message sent on ${date} to ${to} with subject \"${subject}\" has been "
                          "processed by some automatic means.");
    QTest::newRow("denied")
        << TypeDenied
        << QStringLiteral("The message sent on ${date} to ${to} with subject \"${subject}\" has been "
                          "acted upon. The sender does not wish to disclose more details to you than that.");
    QTest::newRow("failed")
        << TypeFailed
        << QStringLiteral("Generation of a Message Disposition Notification for the message sent on "
                          "${date} to ${to} with subject \"${subject}\" failed. Reason is given in the "
                          "Failure: header field below.");
}

void MdnTest::descriptionFor()
{
    QFETCH(DispositionType, type);
    QFETCH(QString, description);
    QCOMPARE(MDN::descriptionFor(type), description);
    // Passing a modifier must not change the sentence.
    QCOMPARE(MDN::descriptionFor(type, { ModifierError }), description);
}

void MdnTest::descriptionForUnknownTypeWarns()
{
    // Has to come before the call that logs. It keeps the expected warning out of the output and
    // makes the test fail if that exact text never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         "Ostrel::MDN::descriptionFor(): No such disposition type: 6");
    QCOMPARE(MDN::descriptionFor(static_cast<DispositionType>(6)), QString());
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(MdnTest)
#include "tst_mdn.moc"
