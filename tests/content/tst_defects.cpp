// Defects: every kind from a small message that shows it, where it is
// recorded, how faults of a kind at one place are counted, and that sound
// messages have none.
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/defect.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QFile>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Ostrel;

// Feeds messages built in the code, and a few example files, to the parser and compares the
// defects that come back with what each input should provoke. Bytes go through parsed(), which
// hands over a Message; allDefects() then decodes the leaves before it asks for subtreeDefects(),
// since faults in a body's bytes are recorded at decoding and not at parsing. find() and
// describe() serve the checks and the failure texts. The tests share just the constant soundHead,
// so their order does not matter. The metatype declarations let Defect::Kind and Defect::Area be
// columns of a data table, and have to stand outside any namespace.
Q_DECLARE_METATYPE(Ostrel::Defect::Kind)
Q_DECLARE_METATYPE(Ostrel::Defect::Area)

namespace {

// The head lines of a sound message, for fixtures that break something else.
const QByteArray soundHead = "From: Alice <alice@example.org>\n"
                             "Date: Mon, 14 Dec 2026 10:00:00 +0000\n"
                             "MIME-Version: 1.0\n";

// Hands the caller a message of its own that is parsed but whose bodies are not yet decoded. The
// bytes go in as they are, without a change of line ends, so a fixture can carry a bare CR to the
// parser.
std::unique_ptr<Message> parsed(const QByteArray &bytes)
{
    std::unique_ptr<Message> message(new Message);
    message->setContent(bytes);
    message->parse();
    return message;
}

// Decodes every leaf, so that the defects of the bodies' bytes are known.
void decodeLeaves(Content *node)
{
    // An explicit stack instead of recursion: one fixture nests 1100 multiparts, and the walk
    // should not use a stack frame for each. takeLast() visits later siblings first, which does
    // not matter here because the decoded bytes are dropped.
    QVector<Content *> pending{node};
    while (!pending.isEmpty()) {
        Content *c = pending.takeLast();
        const QVector<Content *> children = c->contents();
        if (children.isEmpty()) {
            // Called for its side effect: the first decoding records the body's defects on the
            // node.
            c->decodedContent();
        }
        pending += children;
    }
}

// The decoding has to come first. With the two calls swapped, kinds such as InvalidBase64Character
// would be missing from the result.
QVector<Defect> allDefects(Message &message)
{
    decodeLeaves(&message);
    return message.subtreeDefects();
}

// One line for each defect, for failure messages. An invalid base64 character at offset 4 of part
// 1, met four times, starts with "1", then has the kind's name, "[] @4 x4:" and the description.
QString describe(const QVector<Defect> &defects)
{
    QStringList lines;
    for (const Defect &d : defects) {
        // The call with three strings fills %1 to %3 at once; each later call fills the lowest
        // marker left, so offset, count and description must stay in this order.
        lines << QStringLiteral("%1 %2 [%3] @%4 x%5: %6")
                     .arg(d.part().toString(), QString::fromLatin1(Defect::kindName(d.kind())),
                          QString::fromLatin1(d.header()))
                     .arg(d.offset())
                     .arg(d.count())
                     .arg(d.description());
    }
    return lines.join(QLatin1Char('\n'));
}

// The first defect of the kind, in whatever part it lies, or null. The pointer leads into the
// vector passed in, so a caller that reads through it keeps that vector in a variable; the result
// of a call may be passed directly where the pointer is just tested against null.
const Defect *find(const QVector<Defect> &defects, Defect::Kind kind)
{
    for (const Defect &d : defects) {
        if (d.kind() == kind) {
            return &d;
        }
    }
    return nullptr;
}

// A message of multiparts nested @p depth deep with boundaries b0, b1 and so on. For depth 2 it
// opens --b0 and then --b1, holds the innermost text and closes --b1-- before --b0--.
QByteArray nestedMultiparts(int depth)
{
    QByteArray message = soundHead;
    for (int i = 0; i < depth; ++i) {
        // The line after each delimiter is the next level's Content-Type, so every multipart is
        // the first part of the one around it. The blank line ends that level's head.
        message += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\n\n--b"
            + QByteArray::number(i) + "\n";
    }
    // The leading line feed is the blank line that ends the innermost part's empty head; without
    // it the text would be read as a header line.
    message += "\ninnermost\n";
    // Closed from the inside out, so that a missing closing delimiter is not among the faults of
    // this fixture.
    for (int i = depth - 1; i >= 0; --i) {
        message += "--b" + QByteArray::number(i) + "--\n";
    }
    return message;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller has to
// check for emptiness before it draws anything from the result.
QByteArray fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name. A new test therefore needs just a slot here and its definition.
class DefectsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKind_data();
    void everyKind();
    void soundMessagesHaveNone_data();
    void soundMessagesHaveNone();
    void faultsOfOneKindAtOnePlaceAreCounted();
    void duplicatesCountInOneDefect();
    void bodyDefectsComeWithTheFirstDecoding();
    void parseStartsAfresh();
    void subtreeDefectsNamePartsRelativeToTheNode();
    void headersReadAloneRecordNothing();
    void programBodiesAreNotChecked();
    void threadsKeepTheirDefectsApart();
    void kindNamesRoundTrip();
};

// Each row is one fixture and the one defect it must show. A row may cause further defects as
// well; everyKind() looks for the one named and ignores the rest.
void DefectsTest::everyKind_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<Defect::Kind>("kind");
    // Empty for the message itself, "1" for its first part.
    QTest::addColumn<QString>("part"); // "*": any part
    // The header the defect must name, or empty where it belongs to a body, to the head as a whole
    // or to a line that is no field.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<Defect::Area>("area");

    // Rows that test a missing or broken From, Date or MIME-Version write their own head instead,
    // since this one has all three in good form.
    const QByteArray mime = soundHead;
    QTest::newRow("multipart without boundary")
        << mime + "Content-Type: multipart/mixed\n\n--x\n\ntext\n--x--\n" << Defect::MultipartWithoutBoundary
        << QString() << QByteArray() << Defect::Body;
    QTest::newRow("boundary never found")
        << mime + "Content-Type: multipart/mixed; boundary=b\n\nno delimiter here\n" << Defect::BoundaryNotFound
        << QString() << QByteArray() << Defect::Body;
    // A closing delimiter alone opens no part, so this counts as a boundary not found and not as
    // an empty multipart.
    QTest::newRow("only the closing delimiter")
        << mime + "Content-Type: multipart/mixed; boundary=b\n\n--b--\n" << Defect::BoundaryNotFound << QString()
        << QByteArray() << Defect::Body;
    QTest::newRow("no closing delimiter")
        << mime + "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nfirst\n--b\n\nsecond\n"
        << Defect::MissingClosingDelimiter << QString() << QByteArray() << Defect::Body;
    // The input stops within the Subject value, with neither a line feed nor the blank line that
    // ends a head.
    QTest::newRow("input ends inside a header line")
        << QByteArray("From: alice@example.org\nDate: Mon, 14 Dec 2026 10:00:00 +0000\nSubject: cut sh")
        << Defect::TruncatedMessage << QString() << QByteArray() << Defect::Head;
    // Holds as long as the parser's limit is below 1100 levels. The part is left open with "*", so
    // the row does not depend on the exact depth at which the parser stops.
    QTest::newRow("nesting over the limit")
        << nestedMultiparts(1100) << Defect::NestingTooDeep << QStringLiteral("*") << QByteArray() << Defect::Body;
    QTest::newRow("empty input") << QByteArray() << Defect::NotAMessage << QString() << QByteArray()
                                 << Defect::Head;
    // The length 20 is given because the literal contains NUL bytes; without it the array would
    // end at the first of them.
    QTest::newRow("binary bytes")
        << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR: \x01\x02", 20) << Defect::NotAMessage << QString()
        << QByteArray() << Defect::Head;
    QTest::newRow("line without a colon")
        << mime + "this line has no colon\nSubject: hi\n\nbody\n" << Defect::HeaderLineWithoutColon << QString()
        << QByteArray() << Defect::Head;
    QTest::newRow("last line without a colon")
        << mime + "Subject: hi\nno colon at the end\n\nbody\n" << Defect::HeaderLineWithoutColon << QString()
        << QByteArray() << Defect::Head;
    // The defect carries the name as it was written, spaces included.
    QTest::newRow("space in a header name")
        << mime + "X Bad Name: value\n\nbody\n" << Defect::InvalidHeaderName << QString()
        << QByteArray("X Bad Name") << Defect::Head;
    // The literal is split before the d because d is a hex digit, and the escape would otherwise
    // swallow it.
    QTest::newRow("8-bit byte in a header name")
        << mime + "X-B\xe4" "d: value\n\nbody\n" << Defect::InvalidHeaderName << QString() << QByteArray("X-B\xe4" "d")
        << Defect::Head;
    QTest::newRow("two subjects") << mime + "Subject: one\nSubject: two\n\nbody\n" << Defect::DuplicateHeader
                                  << QString() << QByteArray("Subject") << Defect::Head;
    QTest::newRow("two content types")
        << mime + "Content-Type: text/plain\nContent-Type: text/html\n\nbody\n" << Defect::DuplicateHeader
        << QString() << QByteArray("Content-Type") << Defect::Head;
    QTest::newRow("no date") << QByteArray("From: alice@example.org\n\nbody\n") << Defect::MissingRequiredHeader
                             << QString() << QByteArray("Date") << Defect::Head;
    // A field that is there but holds just white space counts as missing, the same as no field;
    // the From row below does the same with nothing at all after the colon.
    QTest::newRow("an empty date") << QByteArray("From: alice@example.org\nDate:   \n\nbody\n")
                                   << Defect::MissingRequiredHeader << QString() << QByteArray("Date") << Defect::Head;
    QTest::newRow("an empty from") << QByteArray("From:\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n\nbody\n")
                                   << Defect::MissingRequiredHeader << QString() << QByteArray("From") << Defect::Head;
    QTest::newRow("no from") << QByteArray("Date: Mon, 14 Dec 2026 10:00:00 +0000\n\nbody\n")
                             << Defect::MissingRequiredHeader << QString() << QByteArray("From") << Defect::Head;
    // The Content-Type is what makes MIME-Version due. A plain message without MIME headers may
    // lack it, as parseStartsAfresh() shows with its count of two.
    QTest::newRow("MIME headers without MIME-Version")
        << QByteArray("From: a@example.org\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n"
                      "Content-Type: text/plain; charset=utf-8\n\nbody\n")
        << Defect::MissingMimeVersion << QString() << QByteArray() << Defect::Head;
    QTest::newRow("garbage after a token")
        << mime + "Content-Transfer-Encoding: 7bit trailing\n\nbody\n" << Defect::InvalidHeaderValue << QString()
        << QByteArray("Content-Transfer-Encoding") << Defect::Head;
    QTest::newRow("content type that is no type")
        << mime + "Content-Type: just-garbage\n\nbody\n" << Defect::InvalidHeaderValue << QString()
        << QByteArray("Content-Type") << Defect::Head;
    // Unlike an empty Date or From, an empty MIME-Version is reported as a bad value and names the
    // header.
    QTest::newRow("an empty MIME-Version")
        << QByteArray("From: a@example.org\nDate: Mon, 14 Dec 2026 10:00:00 +0000\nMIME-Version:\n\nbody\n")
        << Defect::InvalidHeaderValue << QString() << QByteArray("MIME-Version") << Defect::Head;
    QTest::newRow("two mailboxes in Sender")
        << mime + "Sender: a@example.org, b@example.org\n\nbody\n" << Defect::InvalidHeaderValue << QString()
        << QByteArray("Sender") << Defect::Head;
    QTest::newRow("conflicting charset parameters")
        << mime + "Content-Type: text/plain; charset=utf-8; charset=iso-8859-1\n\nbody\n"
        << Defect::ConflictingParameter << QString() << QByteArray("Content-Type") << Defect::Head;
    QTest::newRow("raw UTF-8 in an unstructured header")
        << mime + "Subject: caf\xc3\xa9\n\nbody\n" << Defect::UnencodedEightBitHeader << QString()
        << QByteArray("Subject") << Defect::Head;
    QTest::newRow("raw Latin-1 in a display name")
        << QByteArray("From: J\xf6rg <joerg@example.org>\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n\nbody\n")
        << Defect::UnencodedEightBitHeader << QString() << QByteArray("From") << Defect::Head;
    QTest::newRow("encoded-word not closed")
        << mime + "Subject: =?utf-8?q?caf=C3=A9 and more\n\nbody\n" << Defect::BrokenEncodedWord << QString()
        << QByteArray("Subject") << Defect::Head;
    QTest::newRow("encoded-word of an unknown encoding")
        << mime + "Subject: =?utf-8?x?abc?=\n\nbody\n" << Defect::BrokenEncodedWord << QString()
        << QByteArray("Subject") << Defect::Head;
    // The word is 92 characters long: 10 for the opening with charset and encoding, 80 for the
    // text and 2 for the end.
    QTest::newRow("encoded-word over 75 characters")
        << mime + "Subject: =?utf-8?q?" + QByteArray(80, 'a') + "?=\n\nbody\n" << Defect::BrokenEncodedWord
        << QString() << QByteArray("Subject") << Defect::Head;
    QTest::newRow("bad base64 in an encoded-word")
        << mime + "Subject: =?utf-8?b?Y2Fm*w6k?=\n\nbody\n" << Defect::BrokenEncodedWord << QString()
        << QByteArray("Subject") << Defect::Head;
    QTest::newRow("bad escape in an encoded-word")
        << mime + "Subject: =?utf-8?q?caf=ZZ?=\n\nbody\n" << Defect::BrokenEncodedWord << QString()
        << QByteArray("Subject") << Defect::Head;
    QTest::newRow("a character split between encoded-words of a Subject")
        << mime + "Subject: =?utf-8?B?0LTQ?= =?utf-8?B?vtC6?=\n\nbody\n" << Defect::BrokenEncodedWord << QString()
        << QByteArray("Subject") << Defect::Head;
    QTest::newRow("a character split between encoded-words of a quoted parameter")
        << mime + "Content-Type: application/pdf; name=\"=?utf-8?B?0LTQ?= =?utf-8?B?vtC6LnBkZg==?=\"\n\nbody\n"
        << Defect::BrokenEncodedWord << QString() << QByteArray("Content-Type") << Defect::Head;
    // An unquoted value ends at the first space, so what follows "This" fits no parameter.
    QTest::newRow("an unquoted file name with spaces")
        << mime + "Content-Type: text/plain\nContent-Disposition: attachment; filename=This is a test.txt\n\nbody\n"
        << Defect::InvalidHeaderValue << QString() << QByteArray("Content-Disposition") << Defect::Head;
    QTest::newRow("broken encoded-word in a display name")
        << QByteArray("From: =?utf-8?q?J=C3=B6rg <joerg@example.org>\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n\nb\n")
        << Defect::BrokenEncodedWord << QString() << QByteArray("From") << Defect::Head;
    // The entries around the bad one are good addresses; the defect names the header, not the
    // entry.
    QTest::newRow("an entry that is no address")
        << mime + "To: a@example.org, <<not an address, c@example.org\n\nbody\n" << Defect::InvalidAddress
        << QString() << QByteArray("To") << Defect::Head;
    QTest::newRow("addresses without a comma")
        << mime + "To: a@example.org b@example.org\n\nbody\n" << Defect::InvalidAddress << QString()
        << QByteArray("To") << Defect::Head;
    QTest::newRow("an address without a domain")
        << mime + "To: root\n\nbody\n" << Defect::InvalidAddress << QString() << QByteArray("To") << Defect::Head;
    QTest::newRow("an angle address without a domain")
        << mime + "To: Moderator <moderator>\n\nbody\n" << Defect::InvalidAddress << QString() << QByteArray("To")
        << Defect::Head;
    // The equals sign in the boundary would need quotes. The body uses the full boundary after its
    // two dashes, so that the multipart itself is well formed and the fault lies in the header
    // alone.
    QTest::newRow("a tspecial in an unquoted parameter value")
        << mime + "Content-Type: multipart/mixed; boundary=----=_Part_1.2\n\n------=_Part_1.2\n\nx\n"
                  "------=_Part_1.2--\n"
        << Defect::InvalidHeaderValue << QString() << QByteArray("Content-Type") << Defect::Head;
    QTest::newRow("two dots in a message identifier")
        << mime + "Message-ID: <a..b@example.org>\n\nbody\n" << Defect::InvalidHeaderValue << QString()
        << QByteArray("Message-ID") << Defect::Head;
    QTest::newRow("parameters without a semicolon")
        << mime + "Content-Type: text/plain; charset=utf-8 format=flowed\n\nbody\n" << Defect::InvalidHeaderValue
        << QString() << QByteArray("Content-Type") << Defect::Head;
    QTest::newRow("a date that is none")
        << QByteArray("From: a@example.org\nDate: the day after tomorrow\n\nbody\n") << Defect::InvalidDate
        << QString() << QByteArray("Date") << Defect::Head;
    QTest::newRow("unknown charset of a text")
        << mime + "Content-Type: text/plain; charset=x-no-such-charset\n\nbody\n" << Defect::UnknownCharset
        << QString() << QByteArray("Content-Type") << Defect::Head;
    QTest::newRow("unknown charset of an encoded-word")
        << mime + "Subject: =?x-no-such-charset?q?abc?=\n\nbody\n" << Defect::UnknownCharset << QString()
        << QByteArray("Subject") << Defect::Head;
    // The charset name is at fault here; in the next row the charset is known and the bytes are at
    // fault, which is another kind.
    QTest::newRow("unknown charset of an RFC 2231 value")
        << mime + "Content-Type: application/pdf; name*=x-no-such-charset''r%E9sum%E9.pdf\n\nbody\n"
        << Defect::UnknownCharset << QString() << QByteArray("Content-Type") << Defect::Head;
    // In UTF-8 the byte 0xE9 opens a sequence of three bytes, but an "s" follows it, so the value
    // cannot be decoded as declared.
    QTest::newRow("an RFC 2231 value whose bytes its charset does not take")
        << mime + "Content-Type: application/pdf; name*=utf-8''r%E9sum%E9.pdf\n\nbody\n" << Defect::InvalidHeaderValue
        << QString() << QByteArray("Content-Type") << Defect::Head;
    QTest::newRow("unknown transfer encoding")
        << mime + "Content-Transfer-Encoding: x-zip\n\nbody\n" << Defect::UnknownTransferEncoding << QString()
        << QByteArray("Content-Transfer-Encoding") << Defect::Head;
    // The base64 rows from here on are found because allDefects() decodes; parsing alone would
    // leave them unrecorded.
    QTest::newRow("base64 with a character outside the alphabet")
        << mime + "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\nZm9v*YmFy\n"
        << Defect::InvalidBase64Character << QString() << QByteArray() << Defect::Body;
    // Six characters are one full group of four and two more, which should be followed by two
    // padding signs.
    QTest::newRow("base64 without its padding")
        << mime + "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\nZm9vYg\n"
        << Defect::InvalidBase64Padding << QString() << QByteArray() << Defect::Body;
    QTest::newRow("base64 data after the padding")
        << mime + "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\nZg==Zm9v\n"
        << Defect::InvalidBase64Padding << QString() << QByteArray() << Defect::Body;
    // Five characters leave one over after the first group. It carries 6 bits, less than a byte,
    // so this is a cut group and not just missing padding.
    QTest::newRow("base64 with a lone last character")
        << mime + "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\nZm9vY\n"
        << Defect::TruncatedBase64Quantum << QString() << QByteArray() << Defect::Body;
    QTest::newRow("quoted-printable escape without hex digits")
        << mime + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                  "a=ZZb\n"
        << Defect::InvalidQuotedPrintableEscape << QString() << QByteArray() << Defect::Body;
    // 80 characters on one line without a soft line break, against the 76 that quoted-printable
    // allows.
    QTest::newRow("quoted-printable line over 76")
        << mime + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
            + QByteArray(80, 'q') + "\n"
        << Defect::QuotedPrintableLineTooLong << QString() << QByteArray() << Defect::Body;
    QTest::newRow("8-bit bytes under 7bit")
        << mime + "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 7bit\n\ncaf\xe9\n"
        << Defect::EightBitUnder7Bit << QString() << QByteArray() << Defect::Body;
    // Without a Content-Transfer-Encoding the body counts as 7bit, so the kind is the same as in
    // the row above.
    QTest::newRow("8-bit bytes without a transfer encoding")
        << mime + "Content-Type: text/plain; charset=utf-8\n\ncaf\xc3\xa9\n" << Defect::EightBitUnder7Bit
        << QString() << QByteArray() << Defect::Body;
    // Here the 8bit encoding permits the bytes and it is the charset that does not cover them,
    // hence another kind than under 7bit. The next row shows that a missing charset is treated
    // like US-ASCII.
    QTest::newRow("8-bit text declared US-ASCII")
        << mime + "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 8bit\n\ncaf\xc3\xa9\n"
        << Defect::UndeclaredEightBitText << QString() << QByteArray() << Defect::Body;
    QTest::newRow("8-bit text without a charset")
        << mime + "Content-Type: text/plain\nContent-Transfer-Encoding: 8bit\n\ncaf\xc3\xa9\n"
        << Defect::UndeclaredEightBitText << QString() << QByteArray() << Defect::Body;
    // The NUL is added as an array of one byte, because a NUL inside the literal would end the
    // string there.
    QTest::newRow("NUL byte in an 8bit body")
        << mime + "Content-Transfer-Encoding: 8bit\n\nnul " + QByteArray(1, '\0') + " byte\n" << Defect::NulByte
        << QString() << QByteArray() << Defect::Body;
    QTest::newRow("NUL byte in the head")
        << mime + "X-Nul: a" + QByteArray(1, '\0') + "b\n\nbody\n" << Defect::NulByte << QString() << QByteArray()
        << Defect::Head;
    QTest::newRow("body line over 998 octets")
        << mime + "\n" + QByteArray(1000, 'x') + "\n" << Defect::LineTooLong << QString() << QByteArray()
        << Defect::Body;
    QTest::newRow("head line over 998 octets")
        << mime + "X-Long: " + QByteArray(1000, 'x') + "\n\nbody\n" << Defect::LineTooLong << QString()
        << QByteArray() << Defect::Head;
    QTest::newRow("bare CR in the body")
        << mime + "\none\rtwo\n" << Defect::BareCarriageReturn << QString() << QByteArray() << Defect::Body;
    QTest::newRow("bare CR in the head")
        << mime + "Subject: one\rtwo\n\nbody\n" << Defect::BareCarriageReturn << QString() << QByteArray()
        << Defect::Head;
    // The defect is recorded on the member, so its part is "1" and not the multipart's empty one.
    QTest::newRow("defect of a member")
        << mime + "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Transfer-Encoding: base64\n"
                  "Content-Type: image/png\n\n!!!!\n--b--\n"
        << Defect::InvalidBase64Character << QStringLiteral("1") << QByteArray() << Defect::Body;
    // The outer head has a Date and the inner one has none. The encapsulated message counts as
    // part 1 of the message that holds it.
    QTest::newRow("defect of an encapsulated message")
        << mime + "Content-Type: message/rfc822\n\nFrom: b@example.org\nSubject: inner\n\nbody\n"
        << Defect::MissingRequiredHeader << QStringLiteral("1") << QByteArray("Date") << Defect::Head;
}

// Passes at the first defect that agrees in kind, part and header, and then checks that one's
// area, description and count. A later defect that also agrees is not looked at.
void DefectsTest::everyKind()
{
    QFETCH(QByteArray, message);
    QFETCH(Defect::Kind, kind);
    QFETCH(QString, part);
    QFETCH(QByteArray, header);
    QFETCH(Defect::Area, area);

    const std::unique_ptr<Message> m = parsed(message);
    const QVector<Defect> defects = allDefects(*m);
    for (const Defect &d : defects) {
        const bool inPart = part == QLatin1String("*") || d.part() == ContentIndex(part);
        if (d.kind() == kind && inPart && d.header() == header) {
            QCOMPARE(d.area(), area);
            QVERIFY2(!d.description().isEmpty(), qPrintable(describe(defects)));
            QVERIFY(d.count() >= 1);
            return;
        }
    }
    // Reached when no defect agreed; the text lists those that were found, which shows whether
    // kind, part or header was off.
    QFAIL(qPrintable(QStringLiteral("no %1 in:\n%2").arg(QString::fromLatin1(Defect::kindName(kind)),
                                                       describe(defects))));
}

// The rows are the counterpart of everyKind_data(): valid input close to the faults there, which
// must not be reported.
void DefectsTest::soundMessagesHaveNone_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("welcome example") << fromFile(QStringLiteral(OSTREL_SOURCE_DIR "/examples/welcome.eml"));
    QTest::newRow("signed example") << fromFile(QStringLiteral(OSTREL_SOURCE_DIR "/examples/signed.eml"));
    QTest::newRow("article example") << fromFile(QStringLiteral(OSTREL_SOURCE_DIR "/examples/article.txt"));
    // Each piece resembles a fault but is allowed: two adjacent encoded-words that each hold whole
    // characters, a comma inside a quoted name, a soft line break, an RFC 2231 value that is valid
    // UTF-8, base64 of 12 characters that needs no padding, and text before and after the parts.
    QTest::newRow("encoded-words, parameters, base64 and quoted-printable")
        << soundHead
            + "Subject: =?utf-8?q?Caf=C3=A9?= =?utf-8?b?w6k=?=\n"
              "Message-ID: <a.b.c@example.org>\n"
              "To: \"Doe, John\" <john@example.org>, =?iso-8859-1?q?J=F6rg?= <joerg@example.org>\n"
              "Content-Type: multipart/mixed; boundary=\"outer\"\n\n"
              "preamble\n--outer\nContent-Type: text/plain; charset=utf-8\n"
              "Content-Transfer-Encoding: quoted-printable\n\ncaf=C3=A9 soft=\nbreak\n"
              "--outer\nContent-Type: application/pdf; name*=utf-8''r%C3%A9sum%C3%A9.pdf\n"
              "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--outer--\nepilogue\n";
}

void DefectsTest::soundMessagesHaveNone()
{
    QFETCH(QByteArray, message);
    // An example file that could not be read arrives here empty; this check fails on it before the
    // parser reports it as no message.
    QVERIFY(!message.isEmpty());
    // Example files may have CR LF line ends, and parsed() does not convert them.
    const std::unique_ptr<Message> m = parsed(CRLFtoLF(message));
    const QVector<Defect> defects = allDefects(*m);
    QVERIFY2(defects.isEmpty(), qPrintable(describe(defects)));
}

void DefectsTest::faultsOfOneKindAtOnePlaceAreCounted()
{
    // Three 8-bit bytes in one display name, read by a grammar that tries
    // a group first and backtracks: one defect, three faults.
    const std::unique_ptr<Message> m =
        parsed(soundHead + "To: J\xf6rg M\xfcll\xe9r <j@example.org>\n\nbody\n");
    const QVector<Defect> defects = allDefects(*m);
    const Defect *d = find(defects, Defect::UnencodedEightBitHeader);
    QVERIFY2(d, qPrintable(describe(defects)));
    // The three bytes are 0xF6, 0xFC and 0xE9. A byte counted again on each attempt of the grammar
    // would give more than 3.
    QCOMPARE(d->count(), 3);
    QVERIFY(d->description().contains(QLatin1String("0xF6")));
    // The offset is that of the header's line, right after the 88 bytes of soundHead, and not that
    // of the byte within it. The cast gives both sides one type, as QCOMPARE needs.
    QCOMPARE(d->offset(), qsizetype(soundHead.size()));

    // Four invalid characters in one base64 body: one defect at the first.
    const std::unique_ptr<Message> b = parsed(soundHead + "Content-Type: image/png\nContent-Transfer-Encoding: base64\n\n"
                                                          "Zm9v!!Ym\xff\xfe" "Fy\n");
    const QVector<Defect> bodyDefects = allDefects(*b);
    const Defect *invalid = find(bodyDefects, Defect::InvalidBase64Character);
    QVERIFY2(invalid, qPrintable(describe(bodyDefects)));
    // Two exclamation marks and the bytes 0xFF and 0xFE. They do not stand together, and still
    // count as one defect.
    QCOMPARE(invalid->count(), 4);
    // For a body the offset counts from the body's start: "Zm9v" takes 0 to 3, so the first bad
    // character is at 4. The description names that one, 0x21.
    QCOMPARE(invalid->offset(), qsizetype(4));
    QVERIFY(invalid->description().contains(QLatin1String("0x21")));

    // A run of lines without a colon is one defect at its first line; a
    // header line between two runs starts another.
    const std::unique_ptr<Message> c =
        parsed(soundHead + "no colon\nnone here\nnor here\nSubject: hi\nagain none\n\nbody\n");
    QVector<Defect> colonless;
    for (const Defect &defect : c->defects()) {
        if (defect.kind() == Defect::HeaderLineWithoutColon) {
            colonless.append(defect);
        }
    }
    // The Subject line parts the run of three from the single line after it, so there are two
    // defects with counts 3 and 1.
    QCOMPARE(colonless.size(), 2);
    QCOMPARE(colonless.at(0).count(), 3);
    QCOMPARE(colonless.at(0).offset(), qsizetype(soundHead.size()));
    QVERIFY(colonless.at(0).description().contains(QLatin1String("\"no colon\"")));
    QCOMPARE(colonless.at(1).count(), 1);
    // The Subject still reads back whole: the lines around it were neither joined to it nor taken
    // for its folded lines.
    QCOMPARE(c->subject()->asUnicodeString(), QStringLiteral("hi"));
}

void DefectsTest::duplicatesCountInOneDefect()
{
    const std::unique_ptr<Message> m = parsed(soundHead + "Subject: a\nSubject: b\nSubject: c\n\nbody\n");
    const QVector<Defect> defects = m->defects();
    int duplicates = 0;
    for (const Defect &d : defects) {
        if (d.kind() == Defect::DuplicateHeader) {
            ++duplicates;
            // Three Subject lines make two faults, as the first is not a duplicate.
            QCOMPARE(d.count(), 2);
            // "Subject: a" and its line feed are 11 bytes, so this is where the second Subject
            // line starts.
            QCOMPARE(d.offset(), qsizetype(soundHead.size() + 11));
        }
    }
    QCOMPARE(duplicates, 1);
}

void DefectsTest::bodyDefectsComeWithTheFirstDecoding()
{
    const std::unique_ptr<Message> m =
        parsed(soundHead + "Content-Type: image/png\nContent-Transfer-Encoding: base64\n\nZm9v*YmFy\n");
    // Parsing alone leaves the base64 unread. This check must stand before any call that decodes,
    // or it would fail.
    QVERIFY(!find(m->defects(), Defect::InvalidBase64Character));
    m->decodedContent();
    const QVector<Defect> defects = m->defects();
    QVERIFY(find(defects, Defect::InvalidBase64Character));
    const int count = m->defects().size();
    m->decodedContent();
    // A second decoding of the same body adds no further defect.
    QCOMPARE(m->defects().size(), count);
}

void DefectsTest::parseStartsAfresh()
{
    const std::unique_ptr<Message> m = parsed("Subject: no from, no date\n\nbody\n");
    // One for the missing From and one for the missing Date.
    QCOMPARE(m->defects().size(), 2);
    // The same object is used again: the two defects of the first message must be gone after the
    // second parse().
    m->setContent(soundHead + "\nbody\n");
    m->parse();
    QVERIFY2(m->defects().isEmpty(), qPrintable(describe(m->defects())));
}

// The same fault, an unknown charset in the second part of an inner multipart, is asked for from
// three nodes, and its part is named from the node asked each time: "1.2", "2" and none.
void DefectsTest::subtreeDefectsNamePartsRelativeToTheNode()
{
    const std::unique_ptr<Message> m = parsed(
        soundHead
        + "Content-Type: multipart/mixed; boundary=a\n\n--a\nContent-Type: multipart/mixed; boundary=b\n\n"
          "--b\n\nfirst\n--b\nContent-Type: text/plain; charset=x-none\n\nsecond\n--b--\n--a--\n");
    decodeLeaves(m.get());
    const QVector<Defect> ofTop = m->subtreeDefects();
    const Defect *fromTop = find(ofTop, Defect::UnknownCharset);
    QVERIFY(fromTop);
    QCOMPARE(fromTop->part().toString(), QStringLiteral("1.2"));
    Content *inner = m->contents().at(0);
    const QVector<Defect> ofInner = inner->subtreeDefects();
    const Defect *fromInner = find(ofInner, Defect::UnknownCharset);
    QVERIFY(fromInner);
    QCOMPARE(fromInner->part().toString(), QStringLiteral("2"));
    const QVector<Defect> own = inner->contents().at(1)->defects();
    QVERIFY(find(own, Defect::UnknownCharset));
    // A node's own defects carry no part. first() may be called because the line above has shown
    // that the list is not empty.
    QVERIFY(!own.first().part().isValid());
}

void DefectsTest::headersReadAloneRecordNothing()
{
    // A header that a program reads on its own has no node to record into.
    Headers::Date date;
    // The parse fails, which shows in the invalid date and nowhere else.
    date.from7BitString(QByteArrayLiteral("not a date"));
    QVERIFY(!date.dateTime().isValid());
    Message m;
    // This header does belong to a message, but the program set it and no parse() read it, so its
    // broken encoded-word leaves no defect either.
    m.subject()->from7BitString(QByteArrayLiteral("=?utf-8?q?broken"));
    m.assemble();
    QVERIFY(m.defects().isEmpty());
}

void DefectsTest::programBodiesAreNotChecked()
{
    const std::unique_ptr<Message> m = parsed(soundHead + "\nbody\n");
    // An 8-bit byte, a bare CR and a NUL, which are reported in a body that was parsed. Set by the
    // program, they stay unreported even once the body is decoded.
    m->setBody(QByteArray("caf\xe9 with a bare \r and " + QByteArray(1, '\0')));
    m->decodedContent();
    QVERIFY2(m->defects().isEmpty(), qPrintable(describe(m->defects())));
}

void DefectsTest::threadsKeepTheirDefectsApart()
{
    // Every thread reads messages of its own; each sees only its own defects.
    std::atomic<int> wrong(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda copies t, since the loop changes it while the thread runs. The counter is
        // shared by reference and outlives the threads because they are joined below.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                // At the same i, threads 0 and 2 read one sort of message and 1 and 3 the other,
                // so broken and sound ones are likely to be parsed side by side.
                const bool broken = (i + t) % 2 == 0;
                const QByteArray subject = broken ? QByteArray("=?utf-8?q?open") : QByteArray("fine");
                const std::unique_ptr<Message> m = parsed(soundHead + "Subject: " + subject + "\n\nbody\n");
                const QVector<Defect> defects = m->defects();
                const bool found = find(defects, Defect::BrokenEncodedWord) != nullptr;
                // The exact number is checked too: a defect that strayed in from another thread
                // would make it 2 instead of 1, or 1 instead of 0.
                if (found != broken || m->defects().size() != (broken ? 1 : 0)) {
                    // Counted here and compared after the join, because a failing QCOMPARE would
                    // return from the lambda and not from the test.
                    ++wrong;
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    QCOMPARE(wrong.load(), 0);
}

void DefectsTest::kindNamesRoundTrip()
{
    // Relies on the enumerators having consecutive values with these two as first and last. A kind
    // added outside that range would not be tested until the bounds are changed.
    for (int k = Defect::MultipartWithoutBoundary; k <= Defect::BareCarriageReturn; ++k) {
        const auto kind = static_cast<Defect::Kind>(k);
        const QByteArray name = Defect::kindName(kind);
        QVERIFY(!name.isEmpty());
        // Set to the opposite of what is expected, here and below, so that the check fails if
        // kindFromName() does not write it.
        bool ok = false;
        QCOMPARE(Defect::kindFromName(name, &ok), kind);
        QVERIFY(ok);
    }
    QVERIFY(Defect::kindName(static_cast<Defect::Kind>(-1)).isEmpty());
    bool ok = true;
    Defect::kindFromName("no-such-kind", &ok);
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(DefectsTest)
#include "tst_defects.moc"
