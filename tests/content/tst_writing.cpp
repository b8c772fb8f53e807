// What assemble() writes: a transfer encoding that carries the body,
// header lines within 998 octets, no raw control byte, only field names
// that are field names, and a boundary that no part holds.
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/defect.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QRegularExpression>

#include <memory>

using namespace Ostrel;

// Builds messages and single headers in memory, has them written out, and checks both the raw
// bytes and what a second parse makes of them. Most tests fill a Message, pass it to reread(),
// which assembles it and parses the result into a fresh Message, and then compare the two.
// headProblem() judges the written head, while decodedDefects() decodes the leaves of the reread
// tree and collects the defects, with kinds() turning them into a failure text. The declaration
// here lets the encoding enum travel through the test data tables as a column type.
Q_DECLARE_METATYPE(Ostrel::Headers::contentEncoding)

namespace {

// Marks the absence of a Content-Transfer-Encoding field in both encoding columns: as the declared
// value it means that none is set, as the written value that none may be found.
const Headers::contentEncoding NoEncoding = static_cast<Headers::contentEncoding>(-1);

// Takes a non-const reference because assemble() changes the message. Callers rely on that: after
// this call they look at head(), encodedContent() or the boundary of the message they passed in.
// The returned message is parsed from the bytes alone, so whatever it holds has survived the
// writing.
std::unique_ptr<Message> reread(Message &written)
{
    // Has to come first, so that the bytes parsed below reflect the headers and bodies just set.
    written.assemble();
    std::unique_ptr<Message> again(new Message);
    again->setContent(written.encodedContent());
    again->parse();
    return again;
}

// Decodes each leaf before asking for the defects, so that those noted only while decoding can be
// in the list too. A message that was just parsed would otherwise be judged by its structure and
// headers alone.
QVector<Defect> decodedDefects(Message &message)
{
    // A stack in place of recursion: the last entry is taken off and its children are pushed. The
    // order of the visits does not matter, since the defects are collected from the root
    // afterwards. A message without parts is its own only leaf.
    QVector<Content *> pending{&message};
    while (!pending.isEmpty()) {
        Content *c = pending.takeLast();
        if (c->contents().isEmpty()) {
            c->decodedContent();
        }
        // Adds nothing for a leaf, so the loop ends once each branch has been followed down.
        pending += c->contents();
    }
    return message.subtreeDefects();
}

// Gives one line for a failure message, the kinds separated by spaces; an empty list gives an
// empty string.
QString kinds(const QVector<Defect> &defects)
{
    QStringList names;
    for (const Defect &d : defects) {
        names << QString::fromLatin1(Defect::kindName(d.kind()));
    }
    return names.join(QLatin1Char(' '));
}

// Every line of the head is at most 998 octets and holds no control byte but the tab.
QString headProblem(const QByteArray &head)
{
    // Splitting at the line feed leaves it out of each size, so the limit counts the octets before
    // the line end. A carriage return stays in its line and is reported as control byte 13.
    for (const QByteArray &line : head.split('\n')) {
        // 998 octets pass and 999 are reported.
        if (line.size() > 998) {
            return QStringLiteral("a line of %1 octets").arg(line.size());
        }
        for (const char ch : line) {
            // Where char is signed, a byte from 0x80 up would be negative, hence below 0x20, and
            // be taken for a control byte. With the cast 0xE9 is 233 and passes: 8-bit bytes are
            // not what this check looks for.
            const auto c = static_cast<unsigned char>(ch);
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                return QStringLiteral("the control byte %1").arg(c);
            }
        }
    }
    // The empty string means that no problem was found; callers test it with isEmpty() and
    // otherwise show it as the reason of the failure.
    return QString();
}

// Gives the message a sender and a fixed date, so that tests demanding an empty defect list need
// to care only for their own headers and parts, and the bytes do not depend on the clock. The
// pointer returned is the one passed in; the caller keeps the message.
Message *sound(Message *m)
{
    m->from()->addAddress("alice@example.org", QStringLiteral("Alice"));
    m->date()->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC));
    return m;
}

} // namespace

// QTest calls each private slot as a test, and a slot whose name ends in _data fills the table for
// the slot named before the suffix, which then runs once per row. The class has no fields, so no
// test depends on what another left behind.
class WritingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transferEncodingCarriesTheBody_data();
    void transferEncodingCarriesTheBody();
    void bodyHeldEncodedIsWrittenAsItStands();
    void longHeaderValuesAreFolded_data();
    void longHeaderValuesAreFolded();
    void unfoldableValuesAreBroken();
    void controlBytesAreEncodedOrRefused_data();
    void controlBytesAreEncodedOrRefused();
    void fieldNamesAreChecked_data();
    void fieldNamesAreChecked();
    void noTextBecomesAField();
    void headersThatStandOnceAreWrittenOnce();
    void unreadValuesAreKept_data();
    void unreadValuesAreKept();
    void domainsOutsideAsciiGoInAsciiForm();
    void utf32WritesOnlyItsCharacters();
    void boundaryHeldByAPartIsReplaced_data();
    void boundaryHeldByAPartIsReplaced();
    void unusedBoundaryStays();
    void refusedBoundaries_data();
    void refusedBoundaries();
};

// Each row gives the encoding set before writing and the one expected after reading back. Where
// the two differ, assemble() had to replace a declaration, or the lack of one, that could not
// carry the body.
void WritingTest::transferEncodingCarriesTheBody_data()
{
    QTest::addColumn<QByteArray>("mimeType");
    QTest::addColumn<Headers::contentEncoding>("declared");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Headers::contentEncoding>("written");

    // Mostly ASCII: quoted-printable suits it better than base64.
    const QByteArray german = QStringLiteral("Liebe Grüße aus Köln, wir sehen uns am Montag im Büro.\n").toUtf8();
    const QByteArray russian = QStringLiteral("Привет, как дела? Всё хорошо.\n").toUtf8();
    // 1000 octets before the line feed, two more than a line may have.
    const QByteArray longLine = QByteArray(1000, 'a') + '\n';
    QTest::newRow("8-bit text without a transfer encoding")
        << QByteArray("text/plain") << NoEncoding << german << Headers::EncodingQuotedPrintable;
    QTest::newRow("8-bit text under 7bit")
        << QByteArray("text/plain") << Headers::Encoding7Bit << german << Headers::EncodingQuotedPrintable;
    // Few ASCII letters: base64 is shorter (the share of printable bytes
    // decides, as encodingsForData() weighs it).
    QTest::newRow("text of few ASCII letters") << QByteArray("text/plain") << NoEncoding << russian
                                               << Headers::EncodingBase64;
    QTest::newRow("7-bit text stays without") << QByteArray("text/plain") << NoEncoding
                                              << QByteArray("plain words\n") << NoEncoding;
    QTest::newRow("8-bit text may stay 8bit")
        << QByteArray("text/plain") << Headers::Encoding8Bit << german << Headers::Encoding8Bit;
    // The same German text stays 8bit in the row above, so it is the added long line alone that
    // rules 8bit out here.
    QTest::newRow("a line over 998 octets under 8bit")
        << QByteArray("text/plain") << Headers::Encoding8Bit << QByteArray(german + longLine)
        << Headers::EncodingBase64;
    // Pure ASCII, so only the length of the line calls for an encoding.
    QTest::newRow("an ASCII line over 998 octets") << QByteArray("text/plain") << NoEncoding << longLine
                                                  << Headers::EncodingQuotedPrintable;
    // Short lines and pure ASCII: the carriage return without a line feed is what cannot go
    // unencoded, as it might be taken for a line end on the way.
    QTest::newRow("a bare CR in text") << QByteArray("text/plain") << NoEncoding
                                       << QByteArray("first line\rsecond line of text\n")
                                       << Headers::EncodingQuotedPrintable;
    // The size is passed because the data holds NUL bytes: without it the array would end at the
    // first NUL, after 8 of the 16 bytes.
    QTest::newRow("binary data") << QByteArray("application/octet-stream") << NoEncoding
                                 << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << Headers::EncodingBase64;
    // Begins with a NUL, so without the explicit size of 5 the body would be empty. Declaring 8bit
    // does not help, as that encoding allows no NUL.
    QTest::newRow("binary data declared 8bit")
        << QByteArray("application/octet-stream") << Headers::Encoding8Bit
        << QByteArray("\0\x01\x02\xff\xfe", 5) << Headers::EncodingBase64;
    QTest::newRow("8-bit data of another type")
        << QByteArray("application/x-latin1") << NoEncoding << QByteArray("caf\xe9\n") << Headers::EncodingBase64;
}

void WritingTest::transferEncodingCarriesTheBody()
{
    QFETCH(QByteArray, mimeType);
    QFETCH(Headers::contentEncoding, declared);
    QFETCH(QByteArray, body);
    QFETCH(Headers::contentEncoding, written);

    Message m;
    sound(&m);
    m.contentType()->setMimeType(mimeType);
    // Only the text types get a charset; the binary rows are written with a bare media type.
    if (mimeType.startsWith("text/")) {
        m.contentType()->setCharset("utf-8");
    }
    if (declared != NoEncoding) {
        m.contentTransferEncoding()->setEncoding(declared);
    }
    m.setBody(body);
    const std::unique_ptr<Message> again = reread(m);

    // With false the accessor may return null for a missing field, and the NoEncoding rows depend
    // on that.
    const Headers::ContentTransferEncoding *cte = again->contentTransferEncoding(false);
    if (written == NoEncoding) {
        QVERIFY(!cte);
    } else {
        QVERIFY(cte);
        QCOMPARE(cte->encoding(), written);
    }
    QByteArray decoded = again->decodedContent();
    // Decoding quoted-printable drops the final line feed (as for a body read as 7bit).
    if (written == Headers::EncodingQuotedPrintable || written == NoEncoding || written == Headers::Encoding8Bit) {
        decoded += '\n';
    }
    // left() makes the comparison hold whether or not the decoder kept the final line feed. For
    // "plain words" decoded to 11 bytes, the line feed added above makes the 12 of the body; had
    // the decoder kept its own, the added one would be the 13th byte and be cut off.
    QCOMPARE(decoded.left(body.size()), body);
    const QVector<Defect> defects = decodedDefects(*again);
    QVERIFY2(defects.isEmpty(), qPrintable(kinds(defects)));
}

// The counterpart to a body given by setBody(): here the body arrives already encoded, under an
// encoding that is not a known one. It cannot be decoded and encoded anew, so choosing another
// encoding for its 8-bit bytes would label them wrongly.
void WritingTest::bodyHeldEncodedIsWrittenAsItStands()
{
    const QByteArray input = "From: a@example.org\nDate: Mon, 14 Dec 2026 10:00:00 +0000\nMIME-Version: 1.0\n"
                             "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: x-private\n\n"
                             "caf\xc3\xa9\n";
    Message m;
    m.setContent(input);
    m.parse();
    m.assemble();
    // The text searched for runs from the field over the empty line into the body, so one check
    // covers the kept encoding name, the untouched bytes and the place where the body starts.
    QVERIFY(m.encodedContent().contains("Content-Transfer-Encoding: x-private\n\ncaf\xc3\xa9\n"));
}

void WritingTest::longHeaderValuesAreFolded_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("value");

    // More than twice 998, so that one break is not enough: the word needs at least three lines.
    const QString word(2000, QLatin1Char('x'));
    QTest::newRow("a 2000-character word in a Subject") << QByteArray("Subject") << word;
    QTest::newRow("the word among others") << QByteArray("Subject") << QStringLiteral("see ") + word
                                                                       + QStringLiteral(" and more");
    // Each of these characters takes two bytes in UTF-8, so 3000 bytes have to be spread over
    // encoded-words.
    QTest::newRow("a long non-ASCII word") << QByteArray("Subject") << QString(1500, QChar(0x00E9));
    QTest::newRow("a Content-Description") << QByteArray("Content-Description") << word;
    QTest::newRow("a generic header") << QByteArray("X-Long") << word;
    QTest::newRow("a display name") << QByteArray("To") << word + QStringLiteral(" <to@example.org>");
    // The quotes keep the comma inside the name; bare, it would separate two addresses.
    QTest::newRow("a quoted display name")
        << QByteArray("Cc") << QStringLiteral("\"") + word + QStringLiteral(", Jr.\" <cc@example.org>");
    QTest::newRow("a keyword") << QByteArray("Keywords") << word;
}

void WritingTest::longHeaderValuesAreFolded()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, value);

    Message m;
    sound(&m);
    // The factory returns null for a name it has no class for, such as X-Long, and a generic
    // header takes its place.
    Headers::Base *h = Headers::createHeader(header);
    if (!h) {
        h = new Headers::Generic(header.constData());
    }
    // The header is appended while still empty and filled through the same pointer afterwards, so
    // the message has to hold this very object.
    m.appendHeader(h);
    h->fromUnicodeString(value, "utf-8");
    // The expected value is what the header itself understood, not the input string: parsing an
    // address may change its form, for instance by taking the quotes off a display name.
    const QString read = h->asUnicodeString();
    const std::unique_ptr<Message> again = reread(m);
    const QString problem = headProblem(m.head());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Folding must leave no trace: the value unfolded and decoded by the second parse has to equal
    // the one held before writing.
    QCOMPARE(again->headerByType(header.constData())->asUnicodeString(), read);
}

void WritingTest::unfoldableValuesAreBroken()
{
    // An identifier of 2000 characters offers nothing to fold at: the line
    // is broken all the same.
    Message m;
    sound(&m);
    // 2015 characters without any white space. It is not compared after a second parse; the test
    // asks only for the line lengths and that the field is there.
    m.messageID()->setIdentifier("<" + QByteArray(1000, 'i') + "." + QByteArray(1000, 'd') + "@example.org>");
    m.assemble();
    const QString problem = headProblem(m.head());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Without this check, a head from which the identifier had been dropped would pass as well.
    QVERIFY(m.head().contains("<iii"));
}

void WritingTest::controlBytesAreEncodedOrRefused_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");

    // Seven characters, four of them controls. DEL is among them because it lies above the
    // printable range, where a test for values below 0x20 alone would miss it.
    const QString controls = QStringLiteral("a") + QChar(0) + QChar(1) + QStringLiteral("b") + QChar(0x7F)
        + QChar(0x1B) + QStringLiteral("c");
    // Text takes control characters into encoded-words.
    QTest::newRow("a Subject") << QByteArray("Subject") << controls << true;
    QTest::newRow("a generic header") << QByteArray("X-Text") << controls << true;
    QTest::newRow("a Content-Description") << QByteArray("Content-Description") << controls << true;
    QTest::newRow("a display name") << QByteArray("From") << controls + QStringLiteral(" <a@example.org>") << true;
    // A token cannot: the header is refused.
    QTest::newRow("a Content-Transfer-Encoding") << QByteArray("Content-Transfer-Encoding") << controls << false;
}

void WritingTest::controlBytesAreEncodedOrRefused()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, value);
    QFETCH(bool, written);

    Message m;
    // sound() is not used here, since it fills in a From of its own while one of the rows appends
    // the From under test.
    m.date()->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC));
    Headers::Base *h = Headers::createHeader(header);
    if (!h) {
        h = new Headers::Generic(header.constData());
    }
    m.appendHeader(h);
    if (auto *token = dynamic_cast<Headers::Generics::Token *>(h)) {
        // Hands the value over as a token instead of having it parsed as text. The characters are
        // all below 0x80, so Latin-1 turns each into one byte.
        token->setToken(value.toLatin1());
    } else {
        h->fromUnicodeString(value, "utf-8");
    }
    const QString read = h->asUnicodeString();
    if (!written) {
        // Must stand before the message is written, as it applies only to warnings still to come.
        // It is also a check: QTest fails the test when the announced warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("control character")));
    }
    const std::unique_ptr<Message> again = reread(m);
    const QString problem = headProblem(m.head());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const Headers::Base *back = again->headerByType(header.constData());
    // A refused header is left out as a whole rather than written in part. QCOMPARE returns from
    // the function on a mismatch, so the pointer is known to be non-null where it is used below.
    QCOMPARE(back != nullptr, written);
    if (written) {
        QCOMPARE(back->asUnicodeString(), read);
    }
}

// The second column is the type the header should have afterwards: the name unchanged, or empty
// when it is refused. No row expects a repaired name.
void WritingTest::fieldNamesAreChecked_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("a field name") << QByteArray("X-Mailer") << QByteArray("X-Mailer");
    QTest::newRow("all printable ASCII but the colon") << QByteArray("!#$%&'*+-.^_`{|}~09AZaz") << QByteArray("!#$%&'*+-.^_`{|}~09AZaz");
    // White space at the end is not trimmed; it makes the whole name invalid.
    QTest::newRow("white space after the name") << QByteArray("X-Mailer \t") << QByteArray();
    QTest::newRow("a line break and another field") << QByteArray("X-A\r\nBcc") << QByteArray();
    QTest::newRow("a space inside") << QByteArray("X Mailer") << QByteArray();
    QTest::newRow("a colon") << QByteArray("X-A:B") << QByteArray();
    QTest::newRow("an 8-bit byte") << QByteArray("X-M\xe4il") << QByteArray();
    QTest::newRow("a DEL") << QByteArray("X-\x7f") << QByteArray();
    QTest::newRow("empty") << QByteArray("") << QByteArray();
    // Names are checked eight bytes at a time: faults at every place of a word.
    QTest::newRow("a long field name") << QByteArray("X-Spam-Checker-Version") << QByteArray("X-Spam-Checker-Version");
    // The space is at index 6, inside the first eight bytes.
    QTest::newRow("a space in the first eight") << QByteArray("X-Long N-Name-Here") << QByteArray();
    // The tab is at index 9, the second byte of the second eight.
    QTest::newRow("a tab in the second eight") << QByteArray("X-Long-Na\tme-Here") << QByteArray();
    // DEL is at index 7, the last byte of the first eight.
    QTest::newRow("a DEL at the end of a word") << QByteArray("X-Long-\x7f" "Name") << QByteArray();
    // The 8-bit byte is at index 8, the first of the second eight.
    QTest::newRow("an 8-bit byte among letters") << QByteArray("X-Long-N\xe4" "me-Here") << QByteArray();
    // The highest and the lowest character allowed, 0x7E and 0x21, side by side, so that a wrong
    // carry between neighbouring bytes would show. Twelve characters make one group of eight and a
    // rest of four.
    QTest::newRow("a tilde and a bang") << QByteArray("~!~!~!~!~!~!") << QByteArray("~!~!~!~!~!~!");
}

void WritingTest::fieldNamesAreChecked()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, type);

    Headers::Generic generic;
    // Gives the header a valid type first, so that a refused name is seen to clear the old type
    // and not merely to leave it in place.
    generic.setType("X-Before");
    generic.setType(name.constData(), name.size());
    QCOMPARE(QByteArray(generic.type()), type);
    // The constructor has to follow the same rule as setType(), or a bad name could enter that
    // way.
    Headers::Generic constructed(name.constData(), name.size());
    QCOMPARE(QByteArray(constructed.type()), type);
}

void WritingTest::noTextBecomesAField()
{
    Message m;
    sound(&m);
    // Written as it stands, this name would end its line after X-A and start a Bcc field, with the
    // address set below as its recipient.
    auto *smuggler = new Headers::Generic("X-A\r\nBcc");
    smuggler->fromUnicodeString(QStringLiteral("x@y.example"), "us-ascii");
    m.appendHeader(smuggler);
    QVERIFY(Headers::createHeader("X-A\r\nBcc") == nullptr);
    const std::unique_ptr<Message> again = reread(m);
    QVERIFY(!again->headerByType("Bcc"));
    // Looks at the raw bytes too, because the parsed message would not show a Bcc that ended up
    // inside another field or in the body.
    QVERIFY(!m.encodedContent().contains("Bcc"));
}

void WritingTest::headersThatStandOnceAreWrittenOnce()
{
    // Read twice, a header that may stand once is written twice, as read:
    // the library reads the first, and the second is a recipient or a
    // signed field too. One that the program adds a second time is not
    // written, and neither is one of a normalized head.
    const QByteArray input = "From: a@example.org\nDate: Mon, 14 Dec 2026 10:00:00 +0000\nSubject:\nSubject: second\n"
                             "To: first@example.org\nTo: second@example.org\nReceived: one\nReceived: two\n\nbody\n";
    Message m;
    m.setContent(input);
    m.parse();
    const std::unique_ptr<Message> again = reread(m);
    // Assembling a message that was only read gives back its bytes, including the empty Subject
    // and both repeated fields.
    QCOMPARE(m.encodedContent(), input);
    QCOMPARE(again->to()->addresses(), QVector<QByteArray>{"first@example.org"});

    auto *third = new Headers::To;
    third->fromUnicodeString(QStringLiteral("third@example.org"), "us-ascii");
    m.appendHeader(third);
    m.assemble();
    // The two To fields that were read remain, while the one appended by the program is left out.
    QCOMPARE(m.head().count("To: "), 2);
    QVERIFY(!m.head().contains("third"));

    m.normalize();
    m.assemble();
    // Both Subject fields are gone after normalize(): the first was empty, the second a
    // repetition.
    QVERIFY(!m.head().contains("Subject"));
    QCOMPARE(m.head().count("To: "), 1);
    // Received may stand more than once, so normalizing keeps both.
    QCOMPARE(m.head().count("Received: "), 2);
    const std::unique_ptr<Message> normalized = reread(m);
    QCOMPARE(normalized->to()->addresses(), QVector<QByteArray>{"first@example.org"});
    const QVector<Defect> defects = decodedDefects(*normalized);
    QVERIFY2(defects.isEmpty(), qPrintable(kinds(defects)));
}

// A null nameReadBack means that the written value must reproduce itself when read again;
// otherwise it is the display name that the second reading must find.
void WritingTest::unreadValuesAreKept_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("nameReadBack");

    // An empty angle address: no address, and the value stays unread when
    // written again.
    QTest::newRow("7-bit, as it stands") << QByteArray("Reply-To: \"Klaus H.\" <>")
                                         << QByteArray("\"Klaus H.\" <>") << QString();
    QTest::newRow("an encoded-word stays one") << QByteArray("Reply-To: =?utf-8?q?Kl=C3=A4us?= <>")
                                               << QByteArray("=?utf-8?q?Kl=C3=A4us?= <>") << QString();
    // The quotes stay outside the encoded-word of the 8-bit word.
    QTest::newRow("an 8-bit word in quotes") << QByteArray("Reply-To: \"KLAUS- H\xC3\x84NSCHEL\" <>")
                                             << QByteArray("\"KLAUS- =?utf-8?B?SMOETlNDSEVM?=\" <>") << QString();
    // Control bytes become spaces, and then the mailbox can be read: an
    // encoded-word look-alike in it, not decoded in the first reading, is
    // written as text.
    QTest::newRow("control bytes and a look-alike")
        << QByteArray("To: \x01=?x-unknown?q?Fouch=E9?= <a@example.org>")
        << QByteArray("=?utf-8?B?PT94LXVua25vd24/cT9Gb3VjaD1FOT89?= <a@example.org>")
        << QStringLiteral("=?x-unknown?q?Fouch=E9?=");
    // The specials inside an 8-bit word stay outside its encoded-words: an
    // "@" and a ":" hidden in one would make the value written read as a
    // group that the bytes read were not.
    QTest::newRow("specials inside an 8-bit word")
        << QByteArray("From: Biz from Media\xEF\xBF" "3.14@reply.hpe: multipart/alternative")
        << QByteArray("Biz from =?utf-8?B?TWVkaWHDr8K/Mw==?=.14@reply.hpe: multipart/alternative") << QString();
    // The null reverse-path of a bounce (RFC 5321 section 4.4).
    QTest::newRow("the null return path") << QByteArray("Return-Path: <>") << QByteArray("<>") << QString();
}

void WritingTest::unreadValuesAreKept()
{
    // A value that cannot be read is written back as it stands, in 7-bit
    // form; read again, it gives the same bytes or the mailbox it held.
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, written);
    QFETCH(QString, nameReadBack);
    const int colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    std::unique_ptr<Headers::Base> header(Headers::createHeader(name));
    QVERIFY(header);
    // Skips the colon and exactly one space, so each row needs that form. In "Return-Path: <>" the
    // colon is at 11 and the value starts at 13.
    header->from7BitString(line.mid(colon + 2));
    // With false the value comes without its field name, which is why the expected bytes hold
    // none.
    QCOMPARE(header->as7BitString(false), written);
    // A new header object, so that nothing remembered from the first reading can help the second.
    std::unique_ptr<Headers::Base> again(Headers::createHeader(name));
    again->from7BitString(written);
    if (nameReadBack.isNull()) {
        // The written form has to be stable: reading and writing it once more changes nothing.
        QCOMPARE(again->as7BitString(false), written);
    } else {
        const auto *list = dynamic_cast<Headers::Generics::AddressList *>(again.get());
        QVERIFY(list);
        QCOMPARE(list->displayNames(), QStringList{nameReadBack});
    }
}

void WritingTest::domainsOutsideAsciiGoInAsciiForm()
{
    // RFC 5890: the IDNA form where there is one, else a domain literal.
    Types::Mailbox idn;
    Types::AddrSpec address;
    address.local = QStringLiteral("info");
    address.domain = QStringLiteral("bücher.example");
    idn.setAddress(address);
    // Only the written form turns to ASCII; the check after it shows that the mailbox itself still
    // holds the domain as it was given.
    QCOMPARE(idn.as7BitString("utf-8"), QByteArray("info@xn--bcher-kva.example"));
    QCOMPARE(idn.addrSpec().asPrettyString(), QStringLiteral("info@bücher.example"));
}

void WritingTest::utf32WritesOnlyItsCharacters()
{
    // Qt 5's UTF-32 converters leave four unwritten bytes at the end for
    // each character outside the BMP: none of them may reach a message.
    const QString text = QString::fromUcs4(U"a\U0001F600b");
    Content part;
    part.contentType()->setMimeType("text/plain");
    part.contentType()->setCharset("utf-32le");
    part.fromUnicodeString(text);
    // with a byte order mark or without, as the Qt version writes it
    const QByteArray characters = QByteArray::fromHex("6100000000f6010062000000");
    const QByteArray body = part.body();
    // Three characters of four bytes make 12, or 16 with the byte order mark. Four stray bytes at
    // the end would also make 16, so the content is compared and not just the size.
    QVERIFY2(body == characters || body == QByteArray::fromHex("fffe0000") + characters, body.toHex().constData());

    Headers::Subject subject;
    subject.fromUnicodeString(text, "utf-32le");
    // Lower case on both sides, so that the case of the charset and encoding names does not
    // matter; the Base64 text is lowered along with them and serves for comparison only. Its 16
    // characters stand for 12 bytes, the three characters without a byte order mark.
    QCOMPARE(subject.as7BitString(false).toLower(), QByteArray("=?utf-32le?b?yqaaaad2aqbiaaaa?="));
}

void WritingTest::boundaryHeldByAPartIsReplaced_data()
{
    QTest::addColumn<QByteArray>("preamble");
    QTest::addColumn<QByteArray>("firstBody");
    QTest::addColumn<QByteArray>("nestedBody");

    QTest::newRow("a delimiter line in a body") << QByteArray() << QByteArray("text\n--abc\nmore\n") << QByteArray();
    // A parser may compare only the start of a line with the boundary, so "--abcdef" also counts
    // as a use of "abc".
    QTest::newRow("a longer boundary in a body") << QByteArray() << QByteArray("--abcdef\n") << QByteArray();
    // Left in place, this line would end the multipart after its first part, and the second would
    // be lost.
    QTest::newRow("the closing delimiter in a body") << QByteArray() << QByteArray("--abc--\n") << QByteArray();
    QTest::newRow("a delimiter line in the preamble") << QByteArray("intro\n--abc\n") << QByteArray("text\n")
                                                      << QByteArray();
    // The lines of a nested part are also lines of the outer multipart, so the search for a clash
    // has to go down the whole tree.
    QTest::newRow("a delimiter line in a nested part") << QByteArray() << QByteArray("text\n")
                                                       << QByteArray("deep\n--abc\n");
}

void WritingTest::boundaryHeldByAPartIsReplaced()
{
    QFETCH(QByteArray, preamble);
    QFETCH(QByteArray, firstBody);
    QFETCH(QByteArray, nestedBody);

    Message m;
    sound(&m);
    m.contentType()->setMimeType("multipart/mixed");
    auto *first = new Content;
    first->contentType()->setMimeType("text/plain");
    first->setBody(firstBody);
    m.addContent(first);
    auto *second = new Content;
    second->contentType()->setMimeType("text/plain");
    second->setBody("second\n");
    m.addContent(second);
    if (!nestedBody.isEmpty()) {
        auto *nested = new Content;
        nested->contentType()->setMimeType("text/plain");
        nested->setBody(nestedBody);
        second->addContent(nested);
    }
    // Set after the parts have been added, so that "abc" is the boundary in force when the message
    // is assembled.
    m.contentType()->setBoundary("abc");
    m.setPreamble(preamble);
    const std::unique_ptr<Message> again = reread(m);

    QVERIFY(m.contentType()->boundary() != "abc");
    // Had "abc" been kept, the first row would give three parts, its body being cut in two at the
    // delimiter line.
    QCOMPARE(again->contents().size(), 2);
    QCOMPARE(again->contents().at(0)->body(), firstBody);
    // One part was added to the second, yet two are expected: its own earlier body becomes a part
    // beside the nested one.
    QCOMPARE(again->contents().at(1)->contents().size(), nestedBody.isEmpty() ? 0 : 2);
    const QVector<Defect> defects = decodedDefects(*again);
    QVERIFY2(defects.isEmpty(), qPrintable(kinds(defects)));
}

void WritingTest::unusedBoundaryStays()
{
    Message m;
    sound(&m);
    m.contentType()->setMimeType("multipart/mixed");
    auto *part = new Content;
    // The space after the two hyphens makes the difference: "-- abc" does not begin with the
    // delimiter "--abc".
    part->setBody("-- abc is mentioned, but no line starts with it\n");
    m.addContent(part);
    m.addContent(new Content);
    m.contentType()->setBoundary("abc");
    m.assemble();
    QCOMPARE(m.contentType()->boundary(), QByteArray("abc"));
}

void WritingTest::refusedBoundaries_data()
{
    QTest::addColumn<QByteArray>("boundary");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a line break and a header") << QByteArray("a\r\nBcc: x@y.example") << false;
    QTest::newRow("a line feed") << QByteArray("a\nb") << false;
    // One over the limit; the row with 70 characters below is the longest that is taken.
    QTest::newRow("71 characters") << QByteArray(71, 'b') << false;
    QTest::newRow("a space at the end") << QByteArray("abc ") << false;
    QTest::newRow("a character outside the set") << QByteArray("a@b") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("70 characters") << QByteArray(70, 'b') << true;
    QTest::newRow("a space inside") << QByteArray("a b") << true;
    // Several of these, such as the colon, the slash and the equals sign, may stand in a header
    // parameter only in quotes, so this row also tests how the parameter is written.
    QTest::newRow("every special") << QByteArray("'()+_,-./:=?") << true;
}

void WritingTest::refusedBoundaries()
{
    // RFC 2046 section 5.1.1: boundary := 0*69<bchars> bcharsnospace.
    QFETCH(QByteArray, boundary);
    QFETCH(bool, taken);
    Message m;
    sound(&m);
    m.contentType()->setMimeType("multipart/mixed");
    for (const char *text : {"one\n", "two\n"}) {
        auto *part = new Content;
        part->contentType()->setMimeType("text/plain");
        part->setBody(text);
        m.addContent(part);
    }
    m.contentType()->setBoundary(boundary);
    // For a refused value the content type must hold something else. In the empty row this means
    // that a non-empty boundary has to be there.
    QCOMPARE(m.contentType()->boundary() == boundary, taken);
    const std::unique_ptr<Message> again = reread(m);
    QVERIFY(!again->headerByType("Bcc"));
    // Refusing a boundary must not spoil the message: whichever one is used instead still has to
    // separate both parts.
    QCOMPARE(again->contents().size(), 2);
    QCOMPARE(again->contents().at(1)->body(), QByteArray("two\n"));
    const QVector<Defect> defects = decodedDefects(*again);
    QVERIFY2(defects.isEmpty(), qPrintable(kinds(defects)));
}

// Provides a main() with a QCoreApplication, so the test runs without a display. The include after
// it brings in the meta-object code, which is needed because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(WritingTest)
#include "tst_writing.moc"
