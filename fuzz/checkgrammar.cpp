// The header grammar entry points from hostile bytes.
#include "checks.h"
#include "checksupport_p.h"

#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>
#include <ostrel/types.h>
#include <ostrel/util.h>

#include <QDateTime>
#include <QMap>
#include <QUrl>

#include <algorithm>

#include <memory>

namespace OstrelFuzz {
namespace {

using namespace Ostrel;
using namespace Ostrel::HeaderParsing;

// Feeds header text to the address, parameter, date, phrase, encoded-word and lexical parsers and
// to the folding, splitting and quoting helpers. checkGrammar() picks one of ten groups by the
// selector and takes a flag from its bit 0x80. The parser groups read from an ExactBuffer through
// a cursor, which must still lie within the buffer afterwards, even when the parse fails.
// Mailboxes, UTF-8 addresses and dates are also written, reread and compared, with explicit
// conditions letting through the forms that are known to change.
Types::Mailbox readMailbox(const QByteArray &written)
{
    Types::Mailbox again;
    again.from7BitString(written);
    return again;
}

// One round of reading and writing. A form that comes out unchanged is stable, which is what
// checkMailboxRoundTrip() looks for.
QByteArray rewriteMailbox(const QByteArray &written)
{
    return readMailbox(written).as7BitString(QByteArrayLiteral("utf-8"));
}

// A mailbox written once reads back to the same written form. One loss is
// in the rules: a US-ASCII display name is quoted only for the specials of
// addQuotes and for runs of white space, so a single tab in it reads back
// as a space; such a form must be stable after the next round. Control
// bytes in the address are written as they are, and may be lost (see
// hasControlBytes()).
void checkMailboxRoundTrip(const Types::Mailbox &mailbox)
{
    const QByteArray written = mailbox.as7BitString(QByteArrayLiteral("utf-8"));
    const QByteArray rewritten = rewriteMailbox(written);
    // A mailbox with an empty local part is written as "<@domain>", and
    // one with an empty domain literal as its local part alone, which the
    // grammar rejects.
    if (rewritten == written || hasControlBytes(written)
        || mailbox.addrSpec().local.isEmpty() || mailbox.addrSpec().domain.isEmpty()
        || !isPrintableAsciiDomain(mailbox.addrSpec().domain)) {
        // Equal forms leave here as well as the exempt ones, so everything below deals with a
        // mailbox whose form changed in the first round.
        return;
    }
    const Types::Mailbox reread = readMailbox(written);
    // simplified() trims the name and turns each run of white space into one space, so "A\tB" and
    // "A B" count as the same name, while the address must match exactly.
    const bool spaceRuns = reread.address() == mailbox.address()
        && reread.name().simplified() == mailbox.name().simplified();
    FUZZ_REQUIRE(spaceRuns || onlyCharsetCaseDiffers(written, rewritten), written + "\n => " + rewritten);
    // One changed round is tolerated, a second is not: the rewritten form has to be a fixed point.
    const QByteArray third = rewriteMailbox(rewritten);
    FUZZ_REQUIRE(third == rewritten, rewritten + "\n => " + third);
    mailbox.prettyAddress(Types::Mailbox::NameQuotedIfNeeded);
    mailbox.prettyAddress(Types::Mailbox::NameAlwaysQuoted);
}

// Covers U+0000 to U+001F and U+007F; U+0080 to U+009F do not count as control characters here.
// Empty text gives false.
bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// RFC 6532 section 3.2: an address of UTF-8 text, written and read again,
// keeps its local part; its domain comes back as it was or, when the local
// part is ASCII, in IDNA A-labels. No line break is written.
void checkUtf8AddressRoundTrip(const QByteArray &input)
{
    // The last '@' is the separator, so "a@b@c" has the local part "a@b" and the domain "c", and
    // the first '@' must survive the writing as part of the local part.
    const int at = input.lastIndexOf('@');
    // An index of -1 means no '@' and 0 an empty local part; the second test drops an empty
    // domain.
    if (at <= 0 || at == input.size() - 1) {
        return;
    }
    Types::AddrSpec spec;
    // Malformed UTF-8 turns into U+FFFD here, before anything is written, so the later comparisons
    // are between decoded texts and bad input bytes do not count as a loss.
    spec.local = QString::fromUtf8(input.constData(), at);
    spec.domain = QString::fromUtf8(input.constData() + at + 1, input.size() - at - 1);
    // This also keeps CR and LF out of both halves, so a line break found in the written address
    // can only come from the writing.
    if (holdsControlCharacter(spec.local) || holdsControlCharacter(spec.domain)) {
        return;
    }
    Types::Mailbox mailbox;
    mailbox.setAddress(spec);
    const QByteArray written = mailbox.address();
    FUZZ_REQUIRE(!written.contains('\n') && !written.contains('\r'), written);
    const ExactBuffer buffer(written);
    const char *cursor = buffer.begin();
    Types::AddrSpec reread;
    // The cursor must reach the end as well: a parse that succeeded but stopped early would leave
    // part of the written address unread.
    FUZZ_REQUIRE(parseAddrSpec(cursor, buffer.end(), reread, false) && cursor == buffer.end(),
                 input + "\n => " + written);
    FUZZ_REQUIRE(reread.local == spec.local, input + "\n => " + written + "\n => " + reread.local.toUtf8());
    // For an ASCII local part a domain label such as "bücher" may come back as "xn--bcher-kva";
    // with any other local part the domain has to return unchanged.
    const bool aLabels = isUsAscii(spec.local) && reread.domain == QString::fromLatin1(QUrl::toAce(spec.domain));
    FUZZ_REQUIRE(reread.domain == spec.domain || aLabels,
                 input + "\n => " + written + "\n => " + reread.domain.toUtf8());
}

void addressList(const QByteArray &input, bool crlf)
{
    const ExactBuffer buffer(input);
    const char *cursor = buffer.begin();
    QVector<Types::Address> result;
    // The return value is not looked at, so addresses collected before a failure have to pass the
    // round trip too.
    parseAddressList(cursor, buffer.end(), result, crlf);
    FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
    for (const Types::Address &address : result) {
        for (const Types::Mailbox &mailbox : address.members) {
            checkMailboxRoundTrip(mailbox);
        }
    }
}

void mailbox(const QByteArray &input, bool crlf)
{
    const ExactBuffer buffer(input);
    const char *cursor = buffer.begin();
    Types::Mailbox result;
    // Only a mailbox from a successful parse is held to the round trip, but the cursor is checked
    // in either case.
    if (parseMailbox(cursor, buffer.end(), result, crlf)) {
        checkMailboxRoundTrip(result);
    }
    FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);

    Types::Mailbox::listFrom7BitString(input);
    const QVector<Types::Mailbox> list = Types::Mailbox::listFromUnicodeString(QString::fromUtf8(input));
    Types::Mailbox::listToUnicodeString(list);
    Types::Mailbox fromText;
    // fromLatin1() maps each byte to one character, so bytes that are not valid UTF-8 arrive as
    // U+0080 to U+00FF and not as replacement characters.
    fromText.fromUnicodeString(QString::fromLatin1(input));
    fromText.as7BitString(QByteArrayLiteral("utf-8"));
    Types::Mailbox named;
    named.setNameFrom7Bit(input, QByteArrayLiteral("utf-8"));
    named.setAddress(input);
    // Writes a name that was read with utf-8 as its charset while naming no charset for the
    // output; the call only has to return.
    named.as7BitString(QByteArray());

    checkUtf8AddressRoundTrip(input);
}

void parameterList(const QByteArray &input, bool crlf)
{
    {
        // The inner scope gives this parser its own buffer, cursor and map, so nothing it leaves
        // behind reaches the second parser below.
        const ExactBuffer buffer(input);
        const char *cursor = buffer.begin();
        QMap<QString, QString> result;
        QByteArray charset;
        parseParameterListWithCharset(cursor, buffer.end(), result, charset, crlf);
        FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
    }
    const ExactBuffer buffer(input);
    const char *cursor = buffer.begin();
    QMap<QString, QString> result;
    parseParameterList(cursor, buffer.end(), result, crlf);
    FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
}

void dateTime(const QByteArray &input, bool crlf)
{
    {
        const ExactBuffer buffer(input);
        const char *cursor = buffer.begin();
        QDateTime result;
        const bool ok = parseDateTime(cursor, buffer.end(), result, crlf);
        FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
        // RFC 2822 dates start at 1900, and the upper limit keeps the written year to four digits.
        // Values outside the range have passed the cursor check and are not written back.
        if (ok && result.isValid() && result.date().year() >= 1900 && result.date().year() <= 9999) {
            // An RFC 2822 date written from the value reads back to the same instant.
            const QByteArray written = result.toString(Qt::RFC2822Date).toLatin1();
            const ExactBuffer again(written);
            const char *c = again.begin();
            QDateTime reread;
            FUZZ_REQUIRE(parseDateTime(c, again.end(), reread, false), input + "\n => " + written);
            // The written form carries no fraction of a second, so whole seconds are compared:
            // 1500 ms and 1000 ms both give 1.
            FUZZ_REQUIRE(reread.toMSecsSinceEpoch() / 1000 == result.toMSecsSinceEpoch() / 1000,
                         input + "\n => " + written);
        }
    }
    const ExactBuffer buffer(input);
    const char *cursor = buffer.begin();
    QDateTime result;
    parseQDateTime(cursor, buffer.end(), result, crlf);
    FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
}

void phrase(const QByteArray &input, bool crlf)
{
    const ExactBuffer buffer(input);
    const char *cursor = buffer.begin();
    QString result;
    parsePhrase(cursor, buffer.end(), result, crlf);
    FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
}

// This parser takes no line-end flag, so checkGrammar() passes the selector's flag bit as
// forceCharset instead.
void encodedWord(const QByteArray &input, bool forceCharset)
{
    const ExactBuffer buffer(input);
    const char *cursor = buffer.begin();
    QString result;
    QByteArray language;
    QByteArray usedCharset;
    parseEncodedWord(cursor, buffer.end(), result, language, usedCharset, QByteArrayLiteral("utf-8"), forceCharset);
    FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
}

// RFC 822 section 3.1.1: unfolding removes every fold; folding only inserts line feeds.
void folding(const QByteArray &input)
{
    const ExactBuffer buffer(input);
    const QByteArray unfolded = unfoldHeader(buffer.begin(), unsigned(buffer.size()));
    FUZZ_REQUIRE(unfolded == unfoldHeader(input), input);
    // Input with a NUL byte is excused from this one rule only; the folding checks below still
    // apply to it.
    if (!input.contains('\0')) {
        FUZZ_REQUIRE(!unfolded.contains('\n'), input + "\n => " + unfolded);
    }
    const QByteArray line = QByteArrayLiteral("Subject: ") + unfolded;
    const QByteArray folded = foldHeader(line);
    // replace() works in place, so both sides are copied first and the originals stay whole for
    // the failure message. With line feeds removed, any other byte added, lost or changed shows
    // up.
    FUZZ_REQUIRE(QByteArray(folded).replace('\n', QByteArray()) == QByteArray(line).replace('\n', QByteArray()),
                 line + "\n => " + folded);
    // Raw input may already hold line feeds. They are removed from both sides, so an existing fold
    // may move or vanish without failing the check.
    const QByteArray raw = foldHeader(input);
    FUZZ_REQUIRE(QByteArray(raw).replace('\n', QByteArray()) == QByteArray(input).replace('\n', QByteArray()),
                 input + "\n => " + raw);
}

// RFC 822 section 3.1: head, empty line, body; the split loses no byte.
void headerAndBody(const QByteArray &input)
{
    QByteArray head;
    QByteArray body;
    extractHeaderAndBody(input, head, body);
    QByteArray rebuilt;
    // This case has to be tested first: "\n\nx" also contains an empty line further on, but its
    // head is empty and its body is "\nx".
    if (input.startsWith('\n')) {
        FUZZ_REQUIRE(head.isEmpty(), input);
        rebuilt = '\n' + body;
    } else if (!input.contains("\n\n")) {
        FUZZ_REQUIRE(body.isEmpty(), input);
        rebuilt = head;
    } else {
        // One line feed between the halves stands for the empty line: "A: b\n\nx" adds up again
        // from the head "A: b\n" and the body "x".
        rebuilt = head + '\n' + body;
    }
    FUZZ_REQUIRE(rebuilt == input, input + "\n => " + head + "|" + body);

    QByteArray rest = head;
    int steps = 0;
    // extractFirstHeader() takes the header off the front of rest, and the loop owns the object it
    // returns. The step limit turns a header that removes no bytes into a failure instead of an
    // endless loop.
    while (Headers::Base *h = extractFirstHeader(rest)) {
        std::unique_ptr<Headers::Base> owned(h);
        owned->as7BitString(true);
        FUZZ_REQUIRE(++steps <= head.size() + 1, head); // every step removes bytes
    }
    // A null result has to mean that the head is used up, not that a malformed line ended the scan
    // early.
    FUZZ_REQUIRE(rest.isEmpty(), head);
    extractHeader(head, QByteArrayLiteral("Subject"));
}

void lexical(const QByteArray &input, bool crlf)
{
    const ExactBuffer buffer(input);
    // Each production starts at the beginning of the input with a fresh cursor, so one that fails
    // or stops early does not change what the next one reads. Only the cursor is checked; the
    // parsed values are dropped.
    const auto run = [&](auto &&production) {
        const char *cursor = buffer.begin();
        production(cursor);
        FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
    };
    const char *const end = buffer.end();
    run([&](const char *&c) { eatCFWS(c, end, crlf); });
    run([&](const char *&c) { QString r; parseComment(c, end, r, crlf, true); });
    run([&](const char *&c) { QString r; parseComment(c, end, r, crlf, false); });
    run([&](const char *&c) { QString r; parseGenericQuotedString(c, end, r, crlf); });
    run([&](const char *&c) { QString r; parseGenericQuotedString(c, end, r, crlf, '[', ']'); });
    run([&](const char *&c) { QByteArray r; parseAtom(c, end, r, crlf); });
    // The flag is inverted compared with the line above, so one input drives the two parseAtom()
    // overloads with opposite settings.
    run([&](const char *&c) { QPair<const char *, int> r; parseAtom(c, end, r, !crlf); });
    run([&](const char *&c) { QByteArray r; parseToken(c, end, r, TokenAcceptEightBit | TokenAcceptSlash); });
    run([&](const char *&c) { QPair<const char *, int> r; parseToken(c, end, r, TokenPlain); });
    run([&](const char *&c) { QByteArray r; parseDotAtom(c, end, r, crlf); });
    run([&](const char *&c) { QString r; parseDomain(c, end, r, crlf); });
    run([&](const char *&c) { QStringList r; parseObsRoute(c, end, r, crlf, true); });
    run([&](const char *&c) { Types::AddrSpec r; parseAddrSpec(c, end, r, crlf); });
    run([&](const char *&c) { Types::AddrSpec r; parseAngleAddr(c, end, r, crlf); });
    run([&](const char *&c) { Types::Address r; parseGroup(c, end, r, crlf); });
    run([&](const char *&c) { Types::Address r; parseAddress(c, end, r, crlf); });
    run([&](const char *&c) { int r = 0; parseDigits(c, end, r); });
    run([&](const char *&c) {
        int h = 0, m = 0, s = 0;
        long offset = 0;
        bool known = false;
        parseTime(c, end, h, m, s, offset, known, crlf);
    });
}

void quoting(const QByteArray &input)
{
    QByteArray quoted = input;
    // addQuotes() and removeQuotes() change their argument, so each sequence works on its own
    // copy. No equality is required; the calls only have to cope with the bytes.
    addQuotes(quoted, false);
    QByteArray forced = input;
    addQuotes(forced, true);
    removeQuotes(forced);
    QString text = QString::fromLatin1(input);
    addQuotes(text, true);
    removeQuotes(text);
    isUsAscii(QString::fromUtf8(input));
    const QString display = QString::fromUtf8(input);
    balanceBidiState(display);
    removeBidiControlChars(display);
    encodingsForData(input);
    CRtoLF(input);
    // Line ends converted one way and back; a CR left before an LF (from
    // "\r\r\n") would make a new CR LF pair, so only text without CRs.
    const QByteArray lf = CRLFtoLF(input);
    if (!lf.contains('\r')) {
        // The comparison starts from lf and not from input, because mixed line ends cannot be
        // restored: "a\nb\r\n" would come back as "a\r\nb\r\n".
        FUZZ_REQUIRE(CRLFtoLF(LFtoCRLF(lf)) == lf, input);
    }
}

} // namespace

void checkGrammar(const QByteArray &data)
{
    const Selected s = select(data);
    // The flag bit also counts towards the group: 0x03 is group 3, dateTime() without the flag,
    // while 0x83 is 131 and gives group 1, mailbox() with it. Both 0 to 127 and 128 to 255 contain
    // all ten remainders, so either setting is possible for each group.
    const bool crlf = s.selector & 0x80;
    switch (s.selector % 10) {
    case 0: addressList(s.input, crlf); break;
    case 1: mailbox(s.input, crlf); break;
    case 2: parameterList(s.input, crlf); break;
    case 3: dateTime(s.input, crlf); break;
    case 4: phrase(s.input, crlf); break;
    case 5: encodedWord(s.input, crlf); break;
    case 6: folding(s.input); break;
    case 7: headerAndBody(s.input); break;
    case 8: lexical(s.input, crlf); break;
    // Remainder 9 ends up here. A further group needs a larger modulus as well as a case, and that
    // changes which group existing inputs reach.
    default: quoting(s.input); break;
    }
}

} // namespace OstrelFuzz
