// Address headers: mailbox lists, address lists with groups, Return-Path.
#include <QTest>

#include <ostrel/headers.h>
#include <ostrel/util.h>

#include "headers/messagecapture.h"

using namespace Ostrel;
using namespace Ostrel::Headers;

// Checks how address headers read mailbox lists, groups and Return-Path values, what their
// accessors report, and what they write. Raw bytes enter through from7BitString() or parse(),
// single entries through addAddress(), and as7BitString() gives the text back, with the header
// name in front when its argument is true. Several tests read the written text into a second
// header and demand the same entries, which ties parser and writer together. A slot ending in
// _data fills the rows for the slot named without that ending. Tests that expect a diagnostic
// create their MessageCapture before they parse.
class AddressHeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromWithTwoMailboxes();
    void fromWithOneBareAddress();
    void fromFlattensGroupsWithWarning();
    void senderKeepsSeveralMailboxes();
    void toWithGroupAndMailbox();
    void groupsWriteAndReadBack_data();
    void groupsWriteAndReadBack();
    void emptyGroupIsNotEmptyHeader();
    void addAddress();
    void addAddressRejectsNonAddress();
    void failedReparseKeepsEntries();
    void unicodeRoundTrip();
    void internationalAddresses_data();
    void internationalAddresses();
    void displayNamesNeverBreakTheHeader_data();
    void displayNamesNeverBreakTheHeader();
    void namesWithPeriods_data();
    void namesWithPeriods();
    void returnPath_data();
    void returnPath();
    void returnPathTrailingGarbage();
    void returnPathDisplayName();
};

void AddressHeadersTest::fromWithTwoMailboxes()
{
    From h;
    h.from7BitString(QByteArray("Joe Example <joe@example.org>, ann@example.net"));
    QCOMPARE(h.mailboxes().size(), 2);
    // A mailbox without a name shows its address instead, so the list keeps one entry for each
    // mailbox and stays in step with addresses().
    QCOMPARE(h.displayNames(), (QStringList{QStringLiteral("Joe Example"), QStringLiteral("ann@example.net")}));
    QCOMPARE(h.displayString(), QStringLiteral("Joe Example, ann@example.net"));
    QCOMPARE(h.addresses(), (QVector<QByteArray>{"joe@example.org", "ann@example.net"}));
    QCOMPARE(h.as7BitString(true), QByteArray("From: Joe Example <joe@example.org>, ann@example.net"));
    QCOMPARE(h.asUnicodeString(), QStringLiteral("Joe Example <joe@example.org>, ann@example.net"));
}

void AddressHeadersTest::fromWithOneBareAddress()
{
    From h;
    h.from7BitString(QByteArray("ann@example.net"));
    QCOMPARE(h.displayString(), QStringLiteral("ann@example.net"));
    // A header that was never filled writes a null array, not a bare "From: " without a value.
    From none;
    QVERIFY(none.displayString().isEmpty());
    QVERIFY(none.as7BitString(true).isNull());
}

void AddressHeadersTest::fromFlattensGroupsWithWarning()
{
    MessageCapture capture;
    From h;
    // The group's name and semicolon are lost, but its members stay in their order, so what is
    // written is a plain list of two mailboxes.
    h.from7BitString(QByteArray("Team: a@example.org, b@example.org;"));
    QCOMPARE(h.addresses(), (QVector<QByteArray>{"a@example.org", "b@example.org"}));
    QCOMPARE(h.as7BitString(false), QByteArray("a@example.org, b@example.org"));
    QVERIFY(capture.contains(QStringLiteral("debug"),
                             QStringLiteral("mailbox groups in header disallowing them! Name: \" Team \"")));
}

void AddressHeadersTest::senderKeepsSeveralMailboxes()
{
    MessageCapture capture;
    Sender h;
    h.from7BitString(QByteArray("a@example.org, b@example.org"));
    // Both mailboxes survive although the header is meant for one; the debug message is the sign
    // of the excess, so a caller cannot count on a single entry.
    QCOMPARE(h.mailboxes().size(), 2);
    QVERIFY(capture.contains(QStringLiteral("debug"),
                             QStringLiteral("Tokenizer Warning: multiple mailboxes in header allowing only a single one!")));
}

void AddressHeadersTest::toWithGroupAndMailbox()
{
    To h;
    h.from7BitString(QByteArray("Team: a@example.org, b@example.org;, c@example.com"));
    QCOMPARE(h.addresses(), (QVector<QByteArray>{"a@example.org", "b@example.org", "c@example.com"}));
    // Members of a group count as mailboxes of the header: two from Team and the one after it make
    // three.
    QCOMPARE(h.mailboxes().size(), 3);
    QCOMPARE(h.displayString(), QStringLiteral("a@example.org, b@example.org, c@example.com"));
    // RFC 5322 section 3.4: the group keeps its name and punctuation.
    QCOMPARE(h.as7BitString(true), QByteArray("To: Team: a@example.org, b@example.org;, c@example.com"));
    // The Unicode form lists the mailboxes alone, so unlike the 7-bit form it cannot be read back
    // into the same group.
    QCOMPARE(h.asUnicodeString(), QStringLiteral("a@example.org, b@example.org, c@example.com"));
}

void AddressHeadersTest::groupsWriteAndReadBack_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("undisclosed recipients") << QByteArray("undisclosed-recipients:;")
                                            << QByteArray("undisclosed-recipients:;");
    QTest::newRow("a group name that needs quotes") << QByteArray("\"Team, Berlin\": a@example.org;")
                                                    << QByteArray("\"Team, Berlin\": a@example.org;");
    // The comma inside B separates members, the one after each semicolon separates entries: A
    // holds one address, B holds Bob and c, and d stands alone.
    QTest::newRow("two groups and a mailbox")
        << QByteArray("A: a@example.org;, B: Bob <b@example.org>, c@example.org;, d@example.org")
        << QByteArray("A: a@example.org;, B: Bob <b@example.org>, c@example.org;, d@example.org");
    // The empty expected text skips the exact comparison, so this row leaves the spelling of the
    // encoded group name open and checks only that it reads back alike.
    QTest::newRow("a non-ASCII group name") << QByteArray("=?utf-8?q?Gr=C3=BCn?=: a@example.org;") << QByteArray();
    // "@[]" holds no address half: it writes nothing, and no separator.
    QTest::newRow("a group of an empty address") << QByteArray("g: @[] ;") << QByteArray("g:;");
    QTest::newRow("an empty address among members") << QByteArray("g:@[], a@example.org;")
                                                    << QByteArray("g: a@example.org;");
}

// Writes what was read, reads that again and requires a second writing with the same bytes. Equal
// text alone would not show an entry lost in the first writing, so addresses, names and emptiness
// are also compared with those of the first header.
void AddressHeadersTest::groupsWriteAndReadBack()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, written);
    To h;
    h.from7BitString(raw);
    const QByteArray out = h.as7BitString(false);
    if (!written.isEmpty()) {
        QCOMPARE(out, written);
    }
    To back;
    back.from7BitString(out);
    QCOMPARE(back.as7BitString(false), out);
    QCOMPARE(back.addresses(), h.addresses());
    QCOMPARE(back.displayNames(), h.displayNames());
    QCOMPARE(back.isEmpty(), h.isEmpty());
}

void AddressHeadersTest::emptyGroupIsNotEmptyHeader()
{
    To h;
    h.from7BitString(QByteArray("undisclosed-recipients:;"));
    // The group itself counts as content, although it has no members. isEmpty() and
    // mailboxes().isEmpty() therefore give different answers and cannot stand in for each other.
    QVERIFY(!h.isEmpty());
    QVERIFY(h.mailboxes().isEmpty());
    QCOMPARE(h.as7BitString(true), QByteArray("To: undisclosed-recipients:;"));
}

void AddressHeadersTest::addAddress()
{
    Cc h;
    h.addAddress(QByteArray("ann@example.net"), QStringLiteral("Ann"));
    QCOMPARE(h.mailboxes().size(), 1);
    QCOMPARE(h.mailboxes().first().name(), QStringLiteral("Ann"));
    QCOMPARE(h.as7BitString(false), QByteArray("Ann <ann@example.net>"));

    Types::Mailbox mbox;
    mbox.setAddress(QByteArray("bob@example.org"));
    // The overload that takes a mailbox appends to the list; the entry added before it stays in
    // first place.
    h.addAddress(mbox);
    QCOMPARE(h.addresses(), (QVector<QByteArray>{"ann@example.net", "bob@example.org"}));

    From f;
    // The angle brackets around the address are accepted and taken off, so the result has one pair
    // and not two.
    f.addAddress(QByteArray("<carl@example.org>"), QStringLiteral("Carl"));
    QCOMPARE(f.as7BitString(false), QByteArray("Carl <carl@example.org>"));
}

void AddressHeadersTest::addAddressRejectsNonAddress()
{
    MessageCapture capture;
    Cc h;
    // An address that cannot be parsed adds nothing, not even an entry with the name alone. The
    // report is a warning here, where odd but readable headers give a debug message.
    h.addAddress(QByteArray("no address here"), QStringLiteral("Nobody"));
    QVERIFY(h.isEmpty());
    QVERIFY(capture.contains(QStringLiteral("warning"), QStringLiteral("stringToMailbox: Invalid address")));
}

void AddressHeadersTest::failedReparseKeepsEntries()
{
    To h;
    h.from7BitString(QByteArray("a@example.org"));
    // A parse that fails must leave the old list whole. Content after a second from7BitString() is
    // therefore no proof that the second text was accepted.
    h.from7BitString(QByteArray("<<<"));
    QCOMPARE(h.addresses(), (QVector<QByteArray>{"a@example.org"}));
}

void AddressHeadersTest::unicodeRoundTrip()
{
    To h;
    h.fromUnicodeString(QString::fromUtf8("Jürgen Müller <jm@example.org>, x@example.org"), "utf-8");
    QCOMPARE(h.displayNames(), (QStringList{QString::fromUtf8("Jürgen Müller"), QStringLiteral("x@example.org")}));
    const QByteArray out = h.as7BitString(false);
    // fromLatin1() turns each byte into the character of the same value, so a single byte above
    // 0x7F in the output would fail the ASCII test.
    QVERIFY(isUsAscii(QString::fromLatin1(out)));
    To back;
    back.from7BitString(out);
    QCOMPARE(back.displayNames(), h.displayNames());
}

// RFC 6532 section 3.2: an address of UTF-8 text, read as UTF-8 and
// given in Unicode, goes out in A-labels where it can be 7-bit, and in
// UTF-8 as it came where its local part is not ASCII.
void AddressHeadersTest::internationalAddresses_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("unicode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("address");
    // The literal is split after \xbc because the next letter, c, is a hex digit and would
    // otherwise be read as part of the escape.
    QTest::newRow("a non-ASCII domain goes out in A-labels")
        << QByteArray("Ann <ann@b\xc3\xbc" "cher.example>") << QString::fromUtf8("Ann <ann@bücher.example>")
        << QStringLiteral("Ann") << QByteArray("ann@xn--bcher-kva.example");
    // The domain alone could be turned into A-labels, but it stays in UTF-8 because the local part
    // keeps the whole address out of 7-bit form.
    QTest::newRow("a non-ASCII local part keeps the address as it came")
        << QByteArray("\"J\xc3\xb6" "hn Doe\" <j\xc3\xb6" "hn@ex\xc3\xa4" "mple.example>")
        << QString::fromUtf8("Jöhn Doe <jöhn@exämple.example>") << QString::fromUtf8("Jöhn Doe")
        << QByteArray("j\xc3\xb6" "hn@ex\xc3\xa4" "mple.example");
    // A lone word without an at sign is kept as an address with no domain. Its name is empty, so
    // it is written without angle brackets.
    QTest::newRow("a bare local part is written as it came") << QByteArray("root") << QStringLiteral("root")
                                                             << QString() << QByteArray("root");
}

void AddressHeadersTest::internationalAddresses()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, unicode);
    QFETCH(QString, name);
    QFETCH(QByteArray, address);
    To read;
    read.from7BitString(raw);
    To given;
    given.fromUnicodeString(unicode, "utf-8");
    // Raw bytes and Unicode text must lead to the same entry, so one set of checks runs over both
    // headers.
    for (const To *h : {&read, &given}) {
        QCOMPARE(h->addresses(), QVector<QByteArray>{address});
        QCOMPARE(h->mailboxes().value(0).name(), name);
        const QByteArray written = h->as7BitString(false);
        // With a name the address is closed by an angle bracket, without one it ends the text
        // itself. Only the end is compared, which leaves the encoding of the name open.
        QVERIFY2(written.endsWith(address + (name.isEmpty() ? "" : ">")), written.constData());
        To reread;
        reread.from7BitString(written);
        QCOMPARE(reread.addresses(), QVector<QByteArray>{address});
        QCOMPARE(reread.mailboxes().value(0).name(), name);
    }
}

void AddressHeadersTest::displayNamesNeverBreakTheHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("CR LF and a forged header") << QStringLiteral("Eve\r\nBcc: victim@example.org");
    QTest::newRow("a bare LF") << QStringLiteral("Eve\nX: y");
    QTest::newRow("a bare CR") << QStringLiteral("Eve\rX: y");
    QTest::newRow("bidirectional overrides") << QString::fromUtf8("\u202Egro.elpmaxe@eve\u202C");
    QTest::newRow("non-ASCII text with a line break") << QString::fromUtf8("Jürgen\r\nMüller");
}

void AddressHeadersTest::displayNamesNeverBreakTheHeader()
{
    QFETCH(QString, name);
    To to;
    to.addAddress(QByteArray("eve@example.org"), name);
    From from;
    from.addAddress(QByteArray("eve@example.org"), name);
    // A CR or LF left in the output could end the header line, and the rest of the name would then
    // be read as a header such as Bcc. The words themselves may stay, as long as they remain part
    // of the name. The check on the ending shows that the name has not swallowed the address.
    for (const QByteArray &out : {to.as7BitString(true), from.as7BitString(true)}) {
        QVERIFY2(!out.contains('\r') && !out.contains('\n'), out.constData());
        QVERIFY(out.endsWith("<eve@example.org>"));
    }
    To back;
    back.from7BitString(to.as7BitString(false));
    QCOMPARE(back.addresses(), (QVector<QByteArray>{"eve@example.org"}));
    // No override survives to reverse the text shown after the name.
    const QString shown = back.displayNames().first();
    QVERIFY(!shown.contains(QChar(0x202E)));
    QVERIFY(!shown.contains(QChar(0x202D)));
}

void AddressHeadersTest::namesWithPeriods_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("a title") << QByteArray("Dr. Smith <a@example.com>") << QStringLiteral("Dr. Smith")
                             << QByteArray("From: \"Dr. Smith\" <a@example.com>");
    QTest::newRow("initials") << QByteArray("J. R. R. Tolkien <a@example.com>") << QStringLiteral("J. R. R. Tolkien")
                              << QByteArray("From: \"J. R. R. Tolkien\" <a@example.com>");
    QTest::newRow("a trailing dot") << QByteArray("Smith Jr. <a@example.com>") << QStringLiteral("Smith Jr.")
                                    << QByteArray("From: \"Smith Jr.\" <a@example.com>");
    // The dot has no space around it in the input and must not gain one when the phrase is put
    // together again.
    QTest::newRow("a dot between letters") << QByteArray("John Q.Public <a@example.com>")
                                           << QStringLiteral("John Q.Public")
                                           << QByteArray("From: \"John Q.Public\" <a@example.com>");
}

// The obsolete phrase (RFC 5322 section 4.1) keeps its dots as written and is
// quoted when written back.
void AddressHeadersTest::namesWithPeriods()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    From from;
    from.from7BitString(raw);
    QCOMPARE(from.displayNames(), QStringList{name});
    // The name is moved into a fresh header, so the quotes in the output follow from the name
    // itself and not from anything kept of the raw text. They are needed because a period is not
    // allowed in an RFC 5322 atom.
    From copy;
    copy.addAddress(from.addresses().first(), from.displayNames().first());
    QCOMPARE(copy.as7BitString(true), written);
}

void AddressHeadersTest::returnPath_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QByteArray>("written");
    // The null reverse-path of a bounce (RFC 5321 section 4.4) is a value to keep.
    QTest::newRow("the null path") << QByteArray("<>") << false << QByteArray("Return-Path: <>");
    QTest::newRow("the null path with white space") << QByteArray(" < > ") << false << QByteArray("Return-Path: <>");
    QTest::newRow("an angle address") << QByteArray("<bounce@example.org>") << false
                                      << QByteArray("Return-Path: <bounce@example.org>");
    QTest::newRow("a bare address") << QByteArray("bounce@example.org") << false
                                    << QByteArray("Return-Path: <bounce@example.org>");
}

void AddressHeadersTest::returnPath()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, empty);
    QFETCH(QByteArray, written);
    ReturnPath h;
    const char *cursor = raw.constData();
    // The rows go through parse() so that acceptance of the value is itself checked, also for the
    // null path.
    QVERIFY(h.parse(cursor, raw.constData() + raw.size()));
    QCOMPARE(h.isEmpty(), empty);
    QCOMPARE(h.as7BitString(true), written);
    if (empty) {
        QVERIFY(h.as7BitString(true).isNull());
    }
    // A null path is not empty, but a cleared header is, so "<>" and no value at all stay
    // distinct.
    h.clear();
    QVERIFY(h.isEmpty());
}

void AddressHeadersTest::returnPathTrailingGarbage()
{
    MessageCapture capture;
    ReturnPath h;
    // The value ends at the closing angle bracket; the words after it are reported and dropped,
    // and the address is still used.
    h.from7BitString(QByteArray("<bounce@example.org> trailing words"));
    QCOMPARE(h.as7BitString(false), QByteArray("<bounce@example.org>"));
    QVERIFY(capture.contains(QStringLiteral("debug"),
                             QStringLiteral("Tokenizer Warning: trailing garbage after angle-addr in Return-Path!")));
}

void AddressHeadersTest::returnPathDisplayName()
{
    MessageCapture capture;
    ReturnPath h;
    h.from7BitString(QByteArray("Bounce Handler <bounce@example.org>"));
    QVERIFY(capture.contains(QStringLiteral("debug"), QStringLiteral("display-name \" Bounce Handler \" in Return-Path!")));
    // Only the address belongs inside the angle brackets of a path.
    QCOMPARE(h.as7BitString(false), QByteArray("<bounce@example.org>"));
}

// The guiless main needs no display. The class is declared in this source file, so its moc output
// has to be included below; without it the meta-object would be missing at link time.
QTEST_GUILESS_MAIN(AddressHeadersTest)

#include "tst_addressheaders.moc"
