// The address grammar and the address values.
#include "diagnostics.h"
#include "exactinput.h"

#include "grammar/types_p.h"

#include <ostrel/headerparsing.h>

#include <QTest>

using namespace Ostrel;
using namespace Ostrel::HeaderParsing;

namespace {

// Flattens a parsed list into one string, so a test row can state the whole expected result as
// text. Members are joined with ", ", addresses with " | ", and a group is closed with ";". A
// mailbox a@b followed by a group Team holding c@d gives "a@b | Team: c@d;".
QString describe(const QVector<Types::Address> &addresses)
{
    QStringList parts;
    for (const Types::Address &address : addresses) {
        QStringList members;
        for (const Types::Mailbox &mailbox : address.members) {
            // NameQuotedIfNeeded keeps the output unambiguous: a comma inside a display name shows
            // up in quotes and can't be taken for the separator that join() puts between members.
            members.append(mailbox.prettyAddress(Types::Mailbox::NameQuotedIfNeeded));
        }
        const QString list = members.join(QLatin1String(", "));
        // Only a null group name means "no group". A group whose name is empty but not null would
        // still be written in group form, as ": ...;". The semicolon is added here, whether or not
        // the parsed input had one.
        parts.append(address.groupName.isNull() ? list : address.groupName + QLatin1String(": ") + list + QLatin1Char(';'));
    }
    return parts.join(QLatin1String(" | "));
}

} // namespace

// Qt Test runs the private slots as test functions. Where a slot has a partner ending in _data,
// that one runs first to fill the table, and the test then runs once for each row. QFETCH finds a
// column by name and type, so both must match the addColumn call. The class has no fields: every
// test builds its own input and result.
class AddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void domain_data();
    void domain();
    void obsRoute();
    void addrSpec_data();
    void addrSpec();
    void angleAddr_data();
    void angleAddr();
    void mailbox_data();
    void mailbox();
    void group_data();
    void group();
    void addressList_data();
    void addressList();
    void hostileAddressLists_data();
    void hostileAddressLists();
    void addrSpecAsString_data();
    void addrSpecAsString();
    void prettyAddress_data();
    void prettyAddress();
    void as7BitString_data();
    void as7BitString();
    void as7BitStringKeepsNamesThatCannotStandAsThey_data();
    void as7BitStringKeepsNamesThatCannotStandAsThey();
    void listFrom7BitString_data();
    void listFrom7BitString();
    void unicodeRoundTrip();
    void addrSpecRoundTrip_data();
    void addrSpecRoundTrip();
    void setNameDropsBidiControls();
    void setAddressFromBytes_data();
    void setAddressFromBytes();
    void stringToMailboxKeepsName();
};

// In a failing row an empty remainder means that the cursor position is not checked, not that the
// input was used up; see the condition in domain().
void AddressTest::domain_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QByteArray>("remainder");

    // The brackets are consumed but not stored, so the result is only the text between them. The
    // writing side has to decide again from that text whether brackets are needed.
    QTest::newRow("domain literal without brackets") << QByteArray("[192.0.2.1]>") << true
                                                     << QStringLiteral("192.0.2.1") << QByteArray(">");
    QTest::newRow("trailing dot kept") << QByteArray("host.") << true << QStringLiteral("host.") << QByteArray();
    // Comments and white space before the domain are skipped, but those after it stay unread. The
    // caller needs them: a comment after an address can become the display name, as the mailbox
    // rows expect.
    QTest::newRow("CFWS before, none taken after") << QByteArray(" (c) a.example (d)") << true
                                                   << QStringLiteral("a.example") << QByteArray(" (d)");
    QTest::newRow("encoded-word in a literal stays as it is")
        << QByteArray("[=?utf-8?q?x?=]") << true << QStringLiteral("=?utf-8?q?x?=") << QByteArray();
    QTest::newRow("unclosed literal fails") << QByteArray("[1.2.3.4") << false << QString() << QByteArray();
    QTest::newRow("nothing after the comment") << QByteArray(" (c)") << false << QString() << QByteArray();
    // A failing row with a remainder pins the cursor: the parser must stop on the special
    // character and not step over it.
    QTest::newRow("special instead of a domain") << QByteArray(">") << false << QString() << QByteArray(">");
}

void AddressTest::domain()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, domain);
    QFETCH(QByteArray, remainder);
    // The parser advances in.cursor itself, so remainder() afterwards returns exactly what was
    // left unread.
    ExactInput in(input);
    QString result;
    QCOMPARE(parseDomain(in.cursor, in.end, result), ok);
    QCOMPARE(result, domain);
    // After a failure the position matters only where the row names a non-empty remainder. After a
    // success it is compared in each case, including the empty remainder, which then means the end
    // of the input.
    if (ok || !remainder.isEmpty()) {
        QCOMPARE(in.remainder(), remainder);
    }
}

void AddressTest::obsRoute()
{
    // The blank between the two commas is a null member of the list and is kept as an empty entry,
    // so three entries come back for two domains. The colon is consumed as the end of the route,
    // and the space after it is left for the addr-spec.
    ExactInput in(QByteArray("@relay, ,@other : john@host"));
    QStringList route;
    QVERIFY(parseObsRoute(in.cursor, in.end, route, false, true));
    QCOMPARE(route, QStringList({QStringLiteral("relay"), QString(), QStringLiteral("other")}));
    QCOMPARE(in.remainder(), QByteArray(" john@host"));

    // Without the closing colon this is no route, even though both domains are well formed.
    ExactInput unterminated(QByteArray("@relay,@other"));
    // The list still holds the three entries of the first call and must be emptied, or the
    // isEmpty() check below would fail whatever the parser did.
    route.clear();
    QVERIFY(!parseObsRoute(unterminated.cursor, unterminated.end, route, false, false));
    QVERIFY(route.isEmpty());
}

void AddressTest::addrSpec_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QByteArray>("remainder");

    // White space around the dots and the at sign is dropped, so the parts join to "john.smith"
    // and "host". The space after "host" is not followed by a dot, so it does not belong to the
    // domain and stays in the remainder.
    QTest::newRow("spaces and comments around the dots")
        << QByteArray("john . smith @ host rest") << true << QStringLiteral("john.smith") << QStringLiteral("host")
        << QByteArray(" rest");
    QTest::newRow("empty local part") << QByteArray("@host") << true << QString() << QStringLiteral("host") << QByteArray();
    QTest::newRow("quoted local part") << QByteArray("\"john smith\"@host") << true << QStringLiteral("john smith")
                                       << QStringLiteral("host") << QByteArray();
    // RFC 2047 section 5: no encoded-word in any portion of an addr-spec.
    QTest::newRow("encoded-word in quoted local part stays as it is")
        << QByteArray("\"=?windows-1251?B?wPLo6u7iYQ==?=\"@host") << true
        << QStringLiteral("=?windows-1251?B?wPLo6u7iYQ==?=") << QStringLiteral("host") << QByteArray();
    // The local part is kept as written: neither the leading dot nor the double one is dropped or
    // merged.
    QTest::newRow("leading and double dots accepted") << QByteArray(".a..b@host") << true << QStringLiteral(".a..b")
                                                      << QStringLiteral("host") << QByteArray();
    QTest::newRow("no at sign") << QByteArray("john") << false << QString() << QString() << QByteArray();
    // The byte 0xF6 followed by "r" is not valid UTF-8, so it is no atext. The "j" before it has
    // been read, and the cursor stops on the offending byte.
    QTest::newRow("eight-bit local part fails") << QByteArray("j\xf6rg@host") << false << QString() << QString()
                                                << QByteArray("\xf6rg@host");
    QTest::newRow("unterminated quoted local part") << QByteArray("\"john@host") << false << QString() << QString()
                                                    << QByteArray();
    // The local part was readable here, yet the row expects it empty: a failed parse must not hand
    // out half an address.
    QTest::newRow("no domain") << QByteArray("john@") << false << QString() << QString() << QByteArray();
    // RFC 5322 section 4.4: obs-domain, with CFWS around the dots.
    QTest::newRow("spaces and comments around the dots of the domain")
        << QByteArray("jdoe@test   . (c) example rest") << true << QStringLiteral("jdoe")
        << QStringLiteral("test.example") << QByteArray(" rest");
    // After "Big" only a dot or the at sign may follow. Another word makes the whole thing fail,
    // so the parser neither joins the words nor picks the last one.
    QTest::newRow("words without a dot between them are no local part")
        << QByteArray("Big Bug bb@bug.example") << false << QString() << QString() << QByteArray();
    // RFC 6532 section 3.2: UTF-8 is atext.
    QTest::newRow("UTF-8 local part and domain") << QByteArray("jd\xc3\xb6" "e@m\xc3\xa4" "chine.example") << true
                                                 << QStringLiteral("jdöe") << QStringLiteral("mächine.example")
                                                 << QByteArray();
    // A hex escape in C++ takes in as many hex digits as follow it. The space ends it here, while
    // the row above has to split its literals before "e" and "c", which would otherwise be read as
    // part of the escape.
    QTest::newRow("UTF-8 in a quoted local part") << QByteArray("\"j\xc3\xb6 e\"@host") << true
                                                  << QStringLiteral("jö e") << QStringLiteral("host") << QByteArray();
    // The plain form, and what looks like it but is read otherwise.
    QTest::newRow("a plain address before an angle bracket") << QByteArray("a.b@c.example>") << true
                                                              << QStringLiteral("a.b") << QStringLiteral("c.example")
                                                              << QByteArray(">");
    // One dot after a label is taken as a trailing dot. The second has no label before it, so the
    // domain ends as "b." and ".c," stays unread.
    QTest::newRow("an empty label ends the domain") << QByteArray("a@b..c,") << true << QStringLiteral("a")
                                                    << QStringLiteral("b.") << QByteArray(".c,");
    QTest::newRow("a trailing dot stays in the domain") << QByteArray("a@host.;") << true << QStringLiteral("a")
                                                        << QStringLiteral("host.") << QByteArray(";");
    // A domain must begin with a label. A single trailing dot is tolerated, a leading one is not,
    // unlike in the local part.
    QTest::newRow("a dot after the at sign") << QByteArray("a@.host") << false << QString() << QString()
                                             << QByteArray();
    // The parser has to look past the space to see whether a dot follows. Here one does, so the
    // space is dropped and the domain goes on; with "host rest" above it does not, and the space
    // is given back.
    QTest::newRow("white space before a dot of the domain") << QByteArray("a@b .c") << true << QStringLiteral("a")
                                                            << QStringLiteral("b.c") << QByteArray();
}

void AddressTest::addrSpec()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, local);
    QFETCH(QString, domain);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    Types::AddrSpec result;
    QCOMPARE(parseAddrSpec(in.cursor, in.end, result), ok);
    // Both fields are compared after a failure too, which holds the parser to writing its result
    // only once the whole addr-spec has been read.
    QCOMPARE(result.local, local);
    QCOMPARE(result.domain, domain);
    if (ok || !remainder.isEmpty()) {
        QCOMPARE(in.remainder(), remainder);
    }
}

void AddressTest::angleAddr_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("remainder");
    QTest::addColumn<int>("routeMessages");

    // The route holds two domains but causes a single message: it is reported per route, not per
    // domain. None of it gets into the address.
    QTest::newRow("obsolete route is skipped and reported")
        << QByteArray("<@relay,@other:john@host>") << true << QStringLiteral("john@host") << QByteArray() << 1;
    QTest::newRow("spaces inside the brackets") << QByteArray(" < john@host > x") << true << QStringLiteral("john@host")
                                                << QByteArray(" x") << 0;
    QTest::newRow("missing closing bracket") << QByteArray("<john@host") << false << QString() << QByteArray() << 0;
    // The message is expected although the parse fails, so the route is reported even when its
    // colon never comes.
    QTest::newRow("route without its colon") << QByteArray("<@relay john@host>") << false << QString() << QByteArray()
                                             << 1;
    QTest::newRow("empty brackets") << QByteArray("<>") << false << QString() << QByteArray() << 0;
}

void AddressTest::angleAddr()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, address);
    QFETCH(QByteArray, remainder);
    QFETCH(int, routeMessages);
    // The capture has to exist before the parser runs, or the messages would be gone by the time
    // they are counted below.
    const DiagnosticsCapture diagnostics;
    ExactInput in(input);
    Types::AddrSpec result;
    QCOMPARE(parseAngleAddr(in.cursor, in.end, result), ok);
    QCOMPARE(result.asString(), address);
    if (ok) {
        QCOMPARE(in.remainder(), remainder);
    }
    // The count depends on the exact wording of the parser's message. Rewording it there turns the
    // rows that expect 1 into failures here.
    QCOMPARE(diagnostics.matching(QStringLiteral("obsolete source route found! ignoring.")).size(), routeMessages);
}

// A name can come from a phrase or quoted string before the angle bracket, or from a comment after
// the address. The rows fix which source wins and what happens to the one not used.
void AddressTest::mailbox_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("remainder");

    QTest::newRow("comment after a bare address names it")
        << QByteArray("john@host (John Doe)") << true << QStringLiteral("John Doe") << QByteArray("john@host")
        << QByteArray();
    QTest::newRow("quoted display name") << QByteArray("\"Doe, John\" <john@host>") << true
                                         << QStringLiteral("Doe, John") << QByteArray("john@host") << QByteArray();
    QTest::newRow("comment after an angle address names it")
        << QByteArray("<john@host> (John)") << true << QStringLiteral("John") << QByteArray("john@host") << QByteArray();
    // The mailbox has a name already, so the comment is not read at all and stays in the remainder
    // together with the space before it.
    QTest::newRow("comment after a named mailbox is left")
        << QByteArray("John <john@host> (comment)") << true << QStringLiteral("John") << QByteArray("john@host")
        << QByteArray(" (comment)");
    // A bare local part, as "To: root" from cron and other local senders.
    QTest::newRow("a single word is a mailbox without a domain") << QByteArray("root, x@y") << true << QString()
                                                                 << QByteArray("root") << QByteArray(", x@y");
    QTest::newRow("a bare local part named by a comment") << QByteArray("root (Charlie Root)") << true
                                                          << QStringLiteral("Charlie Root") << QByteArray("root")
                                                          << QByteArray();
    QTest::newRow("a local part alone in angle brackets") << QByteArray("Moderator-Address <moderator>") << true
                                                          << QStringLiteral("Moderator-Address")
                                                          << QByteArray("moderator") << QByteArray();
    QTest::newRow("a phrase alone is no mailbox") << QByteArray("John Smith") << false << QString() << QByteArray()
                                                  << QByteArray();
    // A lone word may stand for a local part, but only if it has some text. The comment does not
    // help: a name without an address is no mailbox.
    QTest::newRow("an empty quoted string alone is no mailbox") << QByteArray("\"\" (name)") << false << QString()
                                                                << QByteArray() << QByteArray();
    QTest::newRow("nor in angle brackets") << QByteArray("Name <\"\">") << false << QString() << QByteArray()
                                           << QByteArray();
    QTest::newRow("no address is made up from a phrase before it")
        << QByteArray("Big Bug bb@bug.example") << false << QString() << QByteArray() << QByteArray();
    QTest::newRow("nor from one word before it") << QByteArray("John john@host") << false << QString() << QByteArray()
                                                 << QByteArray();
    // RFC 6532 section 3.2: written back as it came, in UTF-8.
    QTest::newRow("UTF-8 display name, local part and domain")
        << QByteArray("\"J\xc3\xb6" "hn Doe\" <jd\xc3\xb6" "e@m\xc3\xa4" "chine.example>") << true << QStringLiteral("Jöhn Doe")
        << QByteArray("jd\xc3\xb6" "e@m\xc3\xa4" "chine.example") << QByteArray();
    // With an ASCII local part the address goes out in A-labels.
    QTest::newRow("UTF-8 domain") << QByteArray("<j@m\xc3\xa4" "chine.example>") << true << QString()
                                  << QByteArray("j@xn--mchine-bua.example") << QByteArray();
    QTest::newRow("UTF-8 phrase and comment") << QByteArray("J\xc3\xb6rg <j@host>") << true << QStringLiteral("Jörg")
                                              << QByteArray("j@host") << QByteArray();
    QTest::newRow("UTF-8 comment names an address") << QByteArray("j@host (J\xc3\xb6rg)") << true
                                                    << QStringLiteral("Jörg") << QByteArray("j@host") << QByteArray();
    // Encoded-words are decoded in display names, and in the next row even inside quotes. In a
    // local part or a domain literal the same text must stay as it is.
    QTest::newRow("encoded-word display name") << QByteArray("=?utf-8?q?J=C3=B6rg?= <j@host>") << true
                                               << QStringLiteral("Jörg") << QByteArray("j@host") << QByteArray();
    QTest::newRow("encoded-word in a quoted display name")
        << QByteArray("\"=?utf-8?q?J=C3=B6rg?= M.\" <j@host>") << true << QStringLiteral("Jörg M.")
        << QByteArray("j@host") << QByteArray();
    // The byte 0xF6 is not valid UTF-8 here, so the name falls back to ISO-8859-1, where it is
    // "ö". In an addr-spec the same byte makes the parse fail, as there is no such fallback for
    // addresses.
    QTest::newRow("eight-bit display name read as ISO-8859-1") << QByteArray("J\xf6rg <j@host>") << true
                                                               << QStringLiteral("Jörg") << QByteArray("j@host")
                                                               << QByteArray();
    QTest::newRow("quoted comment loses its quotes") << QByteArray("j@host (\"John\")") << true << QStringLiteral("John")
                                                     << QByteArray("j@host") << QByteArray();
    // The address is stored before the comment is read, so it survives the failure. A caller that
    // ignores the return value still finds j@host in the result, but no name.
    QTest::newRow("unclosed comment after an address fails but keeps the address")
        << QByteArray("j@host (John") << false << QString() << QByteArray("j@host") << QByteArray();
    QTest::newRow("unclosed angle bracket") << QByteArray("John <j@host") << false << QString() << QByteArray()
                                            << QByteArray();
    QTest::newRow("address with a trailing comma") << QByteArray("a@b, c@d") << true << QString() << QByteArray("a@b")
                                                   << QByteArray(", c@d");
}

void AddressTest::mailbox()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    Types::Mailbox result;
    QCOMPARE(parseMailbox(in.cursor, in.end, result), ok);
    // Name and address are compared whether or not the parse succeeded, since some failing rows
    // state what the result must still hold. The cursor position is only defined for a success.
    QCOMPARE(result.name(), name);
    QCOMPARE(result.address(), address);
    if (ok) {
        QCOMPARE(in.remainder(), remainder);
    }
}

// Members that can't be read do not make a group fail; they are just left out. The top-level list
// differs: there a dropped entry turns the return value to false.
void AddressTest::group_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QByteArrayList>("members");
    QTest::addColumn<QByteArray>("remainder");

    QTest::newRow("two members") << QByteArray("Team: a@b, c@d; x") << true << QStringLiteral("Team")
                                 << QByteArrayList({"a@b", "c@d"}) << QByteArray(" x");
    QTest::newRow("cut short by the end, the group keeps its members") << QByteArray("Team: a@b") << true
                                                                       << QStringLiteral("Team")
                                                                       << QByteArrayList({"a@b"}) << QByteArray();
    // Two entries are skipped. "two words" is a phrase without an address, and in the other the
    // comma inside the quotes does not end the entry, so skipping goes on to the comma after "z".
    // Reading resumes at c@d.
    QTest::newRow("a member that is no address is dropped")
        << QByteArray("Team: a@b, two words, \"x, y\" z, c@d; x") << true << QStringLiteral("Team")
        << QByteArrayList({"a@b", "c@d"}) << QByteArray(" x");
    QTest::newRow("empty group") << QByteArray("Team:;") << true << QStringLiteral("Team") << QByteArrayList()
                                 << QByteArray();
    QTest::newRow("undisclosed recipients") << QByteArray("undisclosed-recipients:;") << true
                                            << QStringLiteral("undisclosed-recipients") << QByteArrayList() << QByteArray();
    // The space after a@b ends that address, and the next member may begin without a comma.
    QTest::newRow("members without commas") << QByteArray("Team: a@b c@d;") << true << QStringLiteral("Team")
                                            << QByteArrayList({"a@b", "c@d"}) << QByteArray();
    QTest::newRow("colon at the very end") << QByteArray("Team:") << true << QStringLiteral("Team") << QByteArrayList()
                                           << QByteArray();
    // The colon is what makes a group. Without it the name read so far is not stored either.
    QTest::newRow("no colon") << QByteArray("Team a@b;") << false << QString() << QByteArrayList() << QByteArray();
}

void AddressTest::group()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, groupName);
    QFETCH(QByteArrayList, members);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    Types::Address result;
    QCOMPARE(parseGroup(in.cursor, in.end, result), ok);
    QCOMPARE(result.groupName, groupName);
    QByteArrayList actual;
    for (const Types::Mailbox &m : qAsConst(result.members)) {
        actual.append(m.address());
    }
    QCOMPARE(actual, members);
    if (ok) {
        QCOMPARE(in.remainder(), remainder);
    }
}

// A false result does not mean an empty list: it says that some part of the input was unreadable,
// while the addresses around it are still delivered.
void AddressTest::addressList_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("addresses");

    QTest::newRow("empty input") << QByteArray() << true << QString();
    // Semicolons count as separators between entries, just like commas, and empty entries are no
    // error.
    QTest::newRow("only separators") << QByteArray(" , ; ") << true << QString();
    QTest::newRow("missing comma between addresses") << QByteArray("a@b c@d") << true << QStringLiteral("a@b | c@d");
    QTest::newRow("a bare word is a mailbox without a domain") << QByteArray("a@b, root") << true
                                                               << QStringLiteral("a@b | root");
    QTest::newRow("an entry that is no address is dropped, the others stay")
        << QByteArray("a@b, two words, c@d") << false << QStringLiteral("a@b | c@d");
    // The first word makes the entry invalid, so it is skipped up to its end. The commas in the
    // quoted string, the comment and the literal are passed over, and the one after "y" ends it.
    // Splitting at the first comma would produce false addresses from the pieces.
    QTest::newRow("a dropped entry ends at a comma outside quotes, comments and literals")
        << QByteArray("a@b, x \"q, q\" (c, c) [l, l] y, c@d") << false << QStringLiteral("a@b | c@d");
    QTest::newRow("no address is made up from a phrase") << QByteArray("Big Bug bb@bug.example, c@d") << false
                                                         << QStringLiteral("c@d");
    // RFC 5322 section 4.4: obs-route, null members, CFWS around dots.
    QTest::newRow("obsolete syntax that receivers must accept")
        << QByteArray("Mary Smith <@machine.tld:mary@example.net>, , jdoe@test   . example") << true
        << QStringLiteral("Mary Smith <mary@example.net> | jdoe@test.example");
    QTest::newRow("group and mailboxes") << QByteArray("Team: a@b, c@d;, \"Doe, J\" <e@f>") << true
                                         << QStringLiteral("Team: a@b, c@d; | \"Doe, J\" <e@f>");
    QTest::newRow("trailing separators") << QByteArray("a@b,,;") << true << QStringLiteral("a@b");
    // The semicolon in the expected text comes from describe(). The end of the input closes the
    // group, and that is no error.
    QTest::newRow("group without semicolon at the end") << QByteArray("a@b, Team: c@d") << true
                                                        << QStringLiteral("a@b | Team: c@d;");
    QTest::newRow("obsolete route in a list") << QByteArray("<@r:a@b>, c@d") << true << QStringLiteral("a@b | c@d");
    // The quote never closes, so the commas and the address after it all belong to the quoted
    // string and nothing can be recovered.
    QTest::newRow("unbalanced quote") << QByteArray("\"Doe <a@b>, c@d") << false << QString();
    // An open angle bracket does not shield commas as an open quote does. The broken entry ends at
    // the comma after a@b, and c@d is read normally.
    QTest::newRow("unbalanced angle bracket") << QByteArray("Doe <a@b, c@d") << false << QStringLiteral("c@d");
}

void AddressTest::addressList()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, addresses);
    ExactInput in(input);
    QVector<Types::Address> result;
    QCOMPARE(parseAddressList(in.cursor, in.end, result), ok);
    QCOMPARE(describe(result), addresses);
}

void AddressTest::hostileAddressLists_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<bool>("ok");

    // An encoded-word that never ends is plain text and no syntax error, so these lists parse
    // successfully. Each unit is a complete entry with its own comma; the cost to watch is the
    // search for an ending "?=" that never comes.
    QTest::newRow("unterminated encoded-words in display names") << QByteArray("=?a?q?x <a@b>, ") << true;
    QTest::newRow("unterminated encoded-words in quoted names") << QByteArray("\"=?a?q?x\" <a@b>, ") << true;
    QTest::newRow("unterminated encoded-words in comments") << QByteArray("a@b (=?a?q?x), ") << true;
    QTest::newRow("opening parentheses only") << QByteArray("(") << false;
    QTest::newRow("opening brackets only") << QByteArray("<") << false;
    // The input size is even for this unit, so the quotes pair up into empty quoted strings, which
    // are no addresses.
    QTest::newRow("quotes only") << QByteArray("\"") << false;
    QTest::newRow("domain literals that never close") << QByteArray("a@[") << false;
}

void AddressTest::hostileAddressLists()
{
    // Long hostile lists end in a defined result without reading past the
    // end, and without rescanning the rest of the input for every element.
    QFETCH(QByteArray, unit);
    QFETCH(bool, ok);
    QByteArray input;
    // Whole units are appended until the input holds at least 1048576 bytes. The first unit has 15
    // bytes, so it is repeated 69906 times, giving 1048590 bytes. If each of those entries scanned
    // the rest of the input, that would come to about 37 billion byte reads. A unit must not be
    // empty, or the loop would not end.
    while (input.size() < (1 << 20)) {
        input += unit;
    }
    ExactInput in(input);
    QVector<Types::Address> result;
    QCOMPARE(parseAddressList(in.cursor, in.end, result), ok);
    // Reading too far is caught by the exact buffer only when built with ASan; this check also
    // catches a cursor that was moved past the end without reading.
    QVERIFY(in.cursor <= in.end);
}

// The wire column is what goes into a message, the pretty one what a user sees. They differ only
// for the ACE domain in the last row; quoting and brackets are the same in both.
void AddressTest::addrSpecAsString_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("pretty");

    QTest::newRow("space needs quotes") << QStringLiteral("john smith") << QStringLiteral("host")
                                        << QStringLiteral("\"john smith\"@host") << QStringLiteral("\"john smith\"@host");
    QTest::newRow("quote is escaped") << QStringLiteral("a\"b") << QStringLiteral("x") << QStringLiteral("\"a\\\"b\"@x")
                                      << QStringLiteral("\"a\\\"b\"@x");
    QTest::newRow("empty value") << QString() << QString() << QString() << QString();
    QTest::newRow("empty local part") << QString() << QStringLiteral("host") << QStringLiteral("@host")
                                      << QStringLiteral("@host");
    QTest::newRow("dots need no quotes") << QStringLiteral("a.b") << QStringLiteral("c") << QStringLiteral("a.b@c")
                                         << QStringLiteral("a.b@c");
    // The stored domain has no brackets, so asString() must tell from the text that they are
    // needed. A colon can't occur in a dot-atom, hence the literal form.
    QTest::newRow("address literal keeps its brackets")
        << QStringLiteral("x") << QStringLiteral("IPv6:2001:db8::1") << QStringLiteral("x@[IPv6:2001:db8::1]")
        << QStringLiteral("x@[IPv6:2001:db8::1]");
    QTest::newRow("brackets in a literal are quoted")
        << QStringLiteral("x") << QStringLiteral("a ]b\\") << QStringLiteral("x@[a \\]b\\\\]")
        << QStringLiteral("x@[a \\]b\\\\]");
    // A dot-atom has no empty labels: written bare, "a..b" would read back as "a." with ".b" left
    // over.
    QTest::newRow("empty labels need the brackets") << QStringLiteral("x") << QStringLiteral("a..b")
                                                    << QStringLiteral("x@[a..b]") << QStringLiteral("x@[a..b]");
    QTest::newRow("a trailing dot reads back as it is") << QStringLiteral("x") << QStringLiteral("host.")
                                                        << QStringLiteral("x@host.") << QStringLiteral("x@host.");
    QTest::newRow("IPv4 literal written as a dot-atom") << QStringLiteral("x") << QStringLiteral("192.0.2.1")
                                                        << QStringLiteral("x@192.0.2.1")
                                                        << QStringLiteral("x@192.0.2.1");
    QTest::newRow("ACE domain shown in Unicode") << QStringLiteral("info") << QStringLiteral("xn--bcher-kva.de")
                                                 << QStringLiteral("info@xn--bcher-kva.de")
                                                 << QStringLiteral("info@bücher.de");
}

void AddressTest::addrSpecAsString()
{
    QFETCH(QString, local);
    QFETCH(QString, domain);
    QFETCH(QString, wire);
    QFETCH(QString, pretty);
    Types::AddrSpec addrSpec;
    addrSpec.local = local;
    addrSpec.domain = domain;
    QCOMPARE(addrSpec.asString(), wire);
    QCOMPARE(addrSpec.asPrettyString(), pretty);
    // An address is empty only if both parts are. One with just a domain, as in the "@host" row,
    // is not.
    QCOMPARE(addrSpec.isEmpty(), local.isEmpty() && domain.isEmpty());
}

void AddressTest::prettyAddress_data()
{
    QTest::addColumn<QString>("name");
    // The enum value travels as an int, a type the data table can store as it is, and
    // prettyAddress() casts it back.
    QTest::addColumn<int>("quoting");
    QTest::addColumn<QString>("pretty");

    // This form is for display only. Read as a list, the text would split at the comma into a
    // mailbox "Doe" and a mailbox named John.
    QTest::newRow("name as is") << QStringLiteral("Doe, John") << int(Types::Mailbox::NameAsIs)
                                << QStringLiteral("Doe, John <john@host>");
    QTest::newRow("name quoted when needed") << QStringLiteral("Doe, John") << int(Types::Mailbox::NameQuotedIfNeeded)
                                             << QStringLiteral("\"Doe, John\" <john@host>");
    QTest::newRow("plain name not quoted when not needed") << QStringLiteral("John")
                                                           << int(Types::Mailbox::NameQuotedIfNeeded)
                                                           << QStringLiteral("John <john@host>");
    QTest::newRow("name always quoted") << QStringLiteral("John") << int(Types::Mailbox::NameAlwaysQuoted)
                                        << QStringLiteral("\"John\" <john@host>");
    // The quoting mode has no effect without a name: there are no empty quotes and no angle
    // brackets.
    QTest::newRow("no name gives the address alone") << QString() << int(Types::Mailbox::NameAlwaysQuoted)
                                                     << QStringLiteral("john@host");
}

void AddressTest::prettyAddress()
{
    QFETCH(QString, name);
    QFETCH(int, quoting);
    QFETCH(QString, pretty);
    Types::Mailbox mailbox;
    mailbox.setName(name);
    mailbox.setAddress(QByteArray("john@host"));
    QCOMPARE(mailbox.prettyAddress(Types::Mailbox::Quoting(quoting)), pretty);
}

void AddressTest::as7BitString_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("wire");

    // Words separated by single spaces form a valid phrase, so no quotes are needed. The comma in
    // the next row would end the entry, which is why that name gets them.
    QTest::newRow("ASCII name with a space stays unquoted") << QStringLiteral("John Smith")
                                                            << QByteArray("John Smith <john@host>");
    QTest::newRow("ASCII name with a comma is quoted") << QStringLiteral("Doe, John")
                                                       << QByteArray("\"Doe, John\" <john@host>");
    QTest::newRow("no name") << QString() << QByteArray("john@host");
}

void AddressTest::as7BitString()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, wire);
    Types::Mailbox mailbox;
    mailbox.setName(name);
    mailbox.setAddress(QByteArray("john@host"));
    QCOMPARE(mailbox.as7BitString("utf-8"), wire);
}

// Each name here would come back changed, or break the header, if written as plain text. The test
// asks for no particular encoding, only that the name survives a write and a read unchanged.
void AddressTest::as7BitStringKeepsNamesThatCannotStandAsThey_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a line break and a forged header") << QStringLiteral("Eve\r\nBcc: victim@example.org");
    // Written plainly this would be decoded on reading and come back as "Mallory". The look-alike
    // has to be protected so that the literal text returns.
    QTest::newRow("text that reads as an encoded-word") << QStringLiteral("=?utf-8?q?Mallory?=");
    QTest::newRow("a control character") << QStringLiteral("Eve\x12 Smith");
    QTest::newRow("a run of spaces") << QStringLiteral("Eve  Smith");
    QTest::newRow("a space at the end") << QStringLiteral("Eve ");
    QTest::newRow("a run of spaces before non-ASCII words") << QString::fromUtf8("Eve  Smith Jörg");
    // The name has 97 characters, more than fits into one encoded-word, which RFC 2047 limits to
    // 75. White space between adjacent encoded-words is dropped by a reader, so the spaces where
    // the name is split, and those at its ends, must be inside the encoded text.
    QTest::newRow("spaces around a long non-ASCII name")
        << QStringLiteral(" ") + QString::fromUtf8("Jörg Müller ").repeated(8);
    QTest::newRow("a run of spaces after an encoded-word look-alike") << QStringLiteral("=?x?q?y?=  Eve");
}

void AddressTest::as7BitStringKeepsNamesThatCannotStandAsThey()
{
    QFETCH(QString, name);
    Types::Mailbox mailbox;
    mailbox.setName(name);
    mailbox.setAddress(QByteArray("eve@host"));
    const QByteArray wire = mailbox.as7BitString("utf-8");
    // A raw line break would end the header field, and the "Bcc:" text after it would start a
    // field of its own. The wire text is printed on failure to show where it broke.
    QVERIFY2(!wire.contains('\r') && !wire.contains('\n'), wire.constData());

    Types::Mailbox reread;
    // Reading back with the library's own parser compares what matters, the name and the address,
    // and leaves the writer free to choose between quotes and encoded-words.
    reread.from7BitString(wire);
    QCOMPARE(reread.name(), name);
    QCOMPARE(reread.address(), QByteArray("eve@host"));
}

void AddressTest::listFrom7BitString_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArrayList>("addresses");

    // The result is a plain list of mailboxes: the members of Team come in order before e@f, and
    // the group name is lost.
    QTest::newRow("groups are flattened") << QByteArray("Team: a@b, c@d;, e@f") << QByteArrayList({"a@b", "c@d", "e@f"});
    // The function returns just the list, so a dropped entry shows only by its absence. Callers
    // that need to know about it must use parseAddressList() and its return value.
    QTest::newRow("an entry that is no address is dropped") << QByteArray("a@b, two words, c@d")
                                                            << QByteArrayList({"a@b", "c@d"});
}

void AddressTest::listFrom7BitString()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, addresses);
    QByteArrayList actual;
    for (const Types::Mailbox &m : Types::Mailbox::listFrom7BitString(input)) {
        actual.append(m.address());
    }
    QCOMPARE(actual, addresses);
}

// The written column is the bare address, as none of these inputs has a name; angle brackets in
// the input are therefore gone.
void AddressTest::addrSpecRoundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("address literal") << QByteArray("<x@[IPv6:2001:db8::1]>") << QByteArray("x@[IPv6:2001:db8::1]");
    QTest::newRow("literal with an empty label") << QByteArray("<x@[207.202..116263]>")
                                                 << QByteArray("x@[207.202..116263]");
    QTest::newRow("literal that reads as a header name")
        << QByteArray("<x@[Date:1.2.3.4]>") << QByteArray("x@[Date:1.2.3.4]");
    // The quotes are not kept, because each character of this text is allowed in an atom. It must
    // still not be decoded when it is read back without them. The row below contains a space, so
    // there the quotes have to return.
    QTest::newRow("encoded-word in a quoted local part")
        << QByteArray("\"=?windows-1251?B?wPLo6u7iYQ==?=\"@auracom.net")
        << QByteArray("=?windows-1251?B?wPLo6u7iYQ==?=@auracom.net");
    QTest::newRow("encoded-word with a space in a quoted local part")
        << QByteArray("<\"=?utf-8?q?a_b?= c\"@host>") << QByteArray("\"=?utf-8?q?a_b?= c\"@host");
}

// What a parsed address writes reads back to the same address.
void AddressTest::addrSpecRoundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    Types::Mailbox mailbox;
    mailbox.from7BitString(input);
    QCOMPARE(mailbox.as7BitString("utf-8"), written);
    Types::Mailbox reread;
    reread.from7BitString(written);
    // The parsed fields are compared and not the written text, so that a local part decoded on the
    // second reading, or a domain cut short, would show up.
    QCOMPARE(reread.addrSpec().local, mailbox.addrSpec().local);
    QCOMPARE(reread.addrSpec().domain, mailbox.addrSpec().domain);
}

void AddressTest::unicodeRoundTrip()
{
    Types::Mailbox mailbox;
    mailbox.setName(QStringLiteral("Jörg Müller"));
    mailbox.setAddress(QByteArray("joerg@host"));
    const QByteArray wire = mailbox.as7BitString("utf-8");
    // The non-ASCII name must be sent as encoded-words, while the address after it stays readable
    // ASCII.
    QVERIFY(wire.startsWith("=?"));
    QVERIFY(wire.endsWith(" <joerg@host>"));

    Types::Mailbox reread;
    reread.from7BitString(wire);
    QCOMPARE(reread.name(), mailbox.name());
    QCOMPARE(reread.address(), QByteArray("joerg@host"));

    Types::Mailbox fromUnicode;
    fromUnicode.fromUnicodeString(QStringLiteral("Jörg Müller <joerg@host>"));
    QCOMPARE(fromUnicode.name(), QStringLiteral("Jörg Müller"));
    QCOMPARE(fromUnicode.address(), QByteArray("joerg@host"));

    // The comma inside the quotes must not split the second entry, so the list has two mailboxes
    // and not three.
    const QVector<Types::Mailbox> list = Types::Mailbox::listFromUnicodeString(
        QStringLiteral("Jörg <j@host>, \"Doe, John\" <d@host>"));
    QCOMPARE(list.size(), 2);
    // The names are written without quotes, even where the input had them. The result is meant for
    // showing: parsed again, "Doe, John <d@host>" would fall into two entries.
    QCOMPARE(Types::Mailbox::listToUnicodeString(list), QStringLiteral("Jörg <j@host>, Doe, John <d@host>"));
    QCOMPARE(Types::Mailbox::listToUnicodeString({}), QString());
}

void AddressTest::setNameDropsBidiControls()
{
    Types::Mailbox mailbox;
    // U+202E is the right-to-left override. Kept in the name, it would make "txt.exe" display
    // backwards, so the whole would look like "evilexe.txt".
    mailbox.setName(QStringLiteral("evil\u202Etxt.exe"));
    QCOMPARE(mailbox.name(), QStringLiteral("eviltxt.exe"));

    // The new name replaces the old one, and encoded-words are decoded on this path.
    mailbox.setNameFrom7Bit("=?utf-8?q?J=C3=B6rg?=");
    QCOMPARE(mailbox.name(), QStringLiteral("Jörg"));
}

void AddressTest::setAddressFromBytes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("warned");

    QTest::newRow("bare address") << QByteArray("a@b") << QByteArray("a@b") << false;
    QTest::newRow("angle address") << QByteArray("<a@b>") << QByteArray("a@b") << false;
    // A single word is accepted as a bare local part when a mailbox is parsed from a header, but
    // setAddress() wants a full address. It reports the word and leaves the mailbox as it was.
    QTest::newRow("no address keeps the old one") << QByteArray("nonsense") << QByteArray("old@host") << true;
}

void AddressTest::setAddressFromBytes()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, address);
    QFETCH(bool, warned);
    const DiagnosticsCapture diagnostics;
    Types::Mailbox mailbox;
    // A valid address is set first, so that a rejected input can be told from one that clears the
    // address.
    mailbox.setAddress(QByteArray("old@host"));
    mailbox.setAddress(input);
    QCOMPARE(mailbox.address(), address);
    QCOMPARE(diagnostics.contains(QStringLiteral("Mailbox: Invalid address")), warned);
}

void AddressTest::stringToMailboxKeepsName()
{
    const DiagnosticsCapture diagnostics;
    Types::Mailbox mailbox;
    // The name is passed separately from the address text and must end up in the mailbox along
    // with the parsed address.
    QVERIFY(stringToMailbox("<a@b>", QStringLiteral("A"), mailbox));
    QCOMPARE(mailbox.prettyAddress(), QStringLiteral("A <a@b>"));

    Types::Mailbox broken;
    QVERIFY(!stringToMailbox("no address", QStringLiteral("B"), broken));
    // The name is kept even though the call fails, so a caller still has something to show.
    // hasAddress() or the return value tells that the mailbox can't be used as a recipient.
    QCOMPARE(broken.name(), QStringLiteral("B"));
    QVERIFY(!broken.hasAddress());
    QVERIFY(diagnostics.contains(QStringLiteral("stringToMailbox: Invalid address")));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AddressTest)
#include "tst_address.moc"
