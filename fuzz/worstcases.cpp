// Generated worst cases: deep nesting, many and long header lines, many
// encoded-words and continuations, unbalanced comments, many and confusable
// multipart delimiters, lying yEnc sizes, long uuencoded blocks and long HTML.
#include "worstcases.h"

#include "checksupport_p.h"
#include "treechecks_p.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>

namespace OstrelFuzz {
namespace {

using Ostrel::Content;
using Ostrel::Message;

// Padding to seven digits gives level 12 the name "level-0000012". Up to level 9999999 the names
// have equal length, so none is a prefix of another and delimiters of different levels cannot be
// confused.
QByteArray boundaryOf(int level)
{
    return QByteArrayLiteral("level-") + QByteArray::number(level).rightJustified(7, '0');
}

// --- generators ---

QByteArray nestedMultipart(int n)
{
    QByteArray s;
    for (int i = 0; i < n; ++i) {
        // The delimiter comes right after the header, so the next turn's header becomes that of
        // the first part at this level.
        s += "Content-Type: multipart/mixed; boundary=\"" + boundaryOf(i) + "\"\n\n--" + boundaryOf(i) + '\n';
    }
    s += "Content-Type: text/plain\n\ninnermost\n";
    // Levels close from the inside out, or an outer delimiter would end the inner ones early.
    for (int i = n - 1; i >= 0; --i) {
        s += "--" + boundaryOf(i) + "--\n";
    }
    return s;
}

// Each header's body is the next message, so n wrappers and the innermost message make n + 1
// levels.
QByteArray nestedMessage(int n)
{
    QByteArray s;
    for (int i = 0; i < n; ++i) {
        s += "Content-Type: message/rfc822\n\n";
    }
    return s + "Subject: innermost\n\ntext\n";
}

QByteArray manyHeaderLines(int n)
{
    QByteArray s;
    for (int i = 0; i < n; ++i) {
        s += (i % 2 ? "Received: from host" : "X-Line-") + QByteArray::number(i) + ": value\n";
    }
    return s + "\nbody\n";
}

// "Subject: " takes 9 bytes, so cutting at n + 9 leaves n bytes of value. The final "x" makes n +
// 1 and keeps the value from ending in a space: n = 5 gives "word x".
QByteArray longSubject(int n)
{
    QByteArray s = "Subject: ";
    s.reserve(n + 32);
    while (s.size() < n + 9) {
        s += "word ";
    }
    s.truncate(n + 9);
    return s + "x\n\nbody\n";
}

// The value has no white space, so there is no natural place to fold it.
QByteArray longUnbreakableLine(int n)
{
    return "X-Long: " + QByteArray(n, 'x') + "\n\nbody\n";
}

// The last address ends the list without a trailing comma and brings the count to n + 1.
QByteArray longAddressList(int n)
{
    QByteArray s = "To: ";
    for (int i = 0; i < n; ++i) {
        s += "u" + QByteArray::number(i) + "@example.org, ";
    }
    return s + "last@example.org\n\nbody\n";
}

// Unfolding drops the line feed and keeps the space, so every fold adds 7 characters to the 5 of
// "start". With n = 2 the subject is "start folded folded", 19 characters.
QByteArray manyFolds(int n)
{
    QByteArray s = "Subject: start";
    for (int i = 0; i < n; ++i) {
        s += "\n folded";
    }
    return s + "\n\nbody\n";
}

// The first word is written before the loop, which therefore starts at 1 to give n words, each
// decoding to one "a".
QByteArray manyEncodedWords(int n)
{
    QByteArray s = "Subject: =?utf-8?q?a?=";
    for (int i = 1; i < n; ++i) {
        s += " =?utf-8?q?a?=";
    }
    return s + "\n\nbody\n";
}

// Section 0 carries the charset, as RFC 2231 asks, and stands before the loop. Each section adds
// one letter, so the joined name has n letters.
QByteArray manyContinuations(int n)
{
    QByteArray s = "Content-Type: application/octet-stream;\n name*0*=utf-8''a";
    for (int i = 1; i < n; ++i) {
        s += ";\n name*" + QByteArray::number(i) + "*=a";
    }
    return s + "\n\nbody\n";
}

// Sections run from n - 1 down to 0, so a reader meets the first one last and has to put them in
// order.
QByteArray reversedContinuations(int n)
{
    QByteArray s = "Content-Disposition: attachment";
    for (int i = n - 1; i >= 0; --i) {
        s += "; filename*" + QByteArray::number(i) + "=b";
    }
    return s + "\n\nbody\n";
}

// The From value has nothing but open comments, while To has an address before them.
QByteArray openParentheses(int n)
{
    return "From: " + QByteArray(n, '(') + "\nTo: a@b" + QByteArray(n, '(') + "\n\nbody\n";
}

// Each turn adds an angle bracket, a quote and a backslash. The header holds no closing angle
// bracket at all, and the backslashes escape whatever follows them.
QByteArray openAngles(int n)
{
    QByteArray s = "To: ";
    for (int i = 0; i < n; ++i) {
        s += "<\"\\";
    }
    return s + "\n\nbody\n";
}

// Delimiters follow each other with nothing between: for n = 3, three "--b" lines open three parts
// and "--b--" ends the last.
QByteArray emptyParts(int n)
{
    QByteArray s = "Content-Type: multipart/mixed; boundary=\"b\"\n\n";
    for (int i = 0; i < n; ++i) {
        s += "--b\n";
    }
    return s + "--b--\n";
}

// Outer boundary "p", inner "pp": every inner delimiter line begins with
// the outer delimiter, and belongs to the longer boundary.
QByteArray prefixBoundaries(int n)
{
    QByteArray s = "Content-Type: multipart/mixed; boundary=\"p\"\n\n";
    for (int i = 0; i < n; ++i) {
        // Each turn adds two nodes to the tree, an alternative and its single member.
        s += "--p\nContent-Type: multipart/alternative; boundary=\"pp\"\n\n--pp\ninner\n--pp--\n";
    }
    return s + "--p--\n";
}

// Searching the delimiter "--" + B among lines that hold all but its last byte.
QByteArray almostBoundaries(int n)
{
    // Only this delimiter and the closing one are real, so all the lines between them are the text
    // of one part.
    QByteArray s = "Content-Type: multipart/mixed; boundary=\"abcdefgh\"\n\n--abcdefgh\n\n";
    for (int i = 0; i < n; ++i) {
        s += "--abcdefg\n";
    }
    return s + "--abcdefgh--\n";
}

QByteArray yencHugeSizes(int n)
{
    // The values straddle integer limits: 2147483648 is one more than a signed 32-bit maximum,
    // 4294967297 would become 1 if cut to 32 bits, the next is the signed 64-bit maximum and the
    // one after fits no 64-bit type.
    const char *const sizes[] = { "1000000000000", "2147483648", "4294967297", "9223372036854775807",
                                  "99999999999999999999999", "-5" };
    QByteArray s = "Content-Type: text/plain\n\n";
    for (const char *size : sizes) {
        s += QByteArray("=ybegin line=128 size=") + size + " name=big.bin\n";
        for (int i = 0; i < n; ++i) {
            s += "abcdefghijklmnopqrstuvwxyz\n";
        }
        // The trailer repeats the declared size, so header and trailer agree and only the data
        // contradict them.
        s += QByteArray("=yend size=") + size + '\n';
    }
    return s;
}

// Here n is a size in bytes, rounded down to whole lines but to no fewer than one.
QByteArray uuencodedMLines(int n)
{
    QByteArray s = "Content-Type: text/plain\n\nbegin 644 big.bin\n";
    // The first "M" is the length character, 77 - 32 = 45 bytes, and the other 60 characters
    // encode those 45 bytes.
    const QByteArray line = QByteArray(61, 'M') + '\n';
    const int lines = qMax(1, n / line.size());
    s.reserve(s.size() + lines * line.size() + 8);
    for (int i = 0; i < lines; ++i) {
        s += line;
    }
    return s + "`\nend\n";
}

// In contrast to uuencodedMLines(), n counts lines. There is no begin or end line, so the "(2/5)"
// of the subject is what tells which piece this is.
QByteArray uuencodedPieces(int n)
{
    QByteArray s = "Subject: file (2/5)\nContent-Type: text/plain\n\n";
    const QByteArray line = QByteArray(61, 'M') + '\n';
    for (int i = 0; i < n; ++i) {
        s += line;
    }
    return s;
}

// The parentheses balance, giving a single comment nested n deep after a valid address.
QByteArray nestedComments(int n)
{
    return "From: a@example.org " + QByteArray(n, '(') + QByteArray(n, ')') + "\nSubject: x\n\nbody\n";
}

// Every identifier brings its own leading space, so the field name ends at the colon.
QByteArray manyReferences(int n)
{
    QByteArray s = "References:";
    for (int i = 0; i < n; ++i) {
        s += " <" + QByteArray::number(i) + "@example.org>";
    }
    return s + "\n\nbody\n";
}

// Each turn makes two entries without an address: "no address", and the quoted string with its
// comment and words. The commas inside the quotes and the comment separate nothing, so a reader
// that splits at them would count more.
QByteArray droppedEntries(int n)
{
    QByteArray s = "To: ";
    for (int i = 0; i < n; ++i) {
        s += "no address, \"quoted, " + QByteArray::number(i) + "\" (c, c) words, ";
    }
    return s + "last@example.org\n\nbody\n";
}

// Each identifier is opened and interrupted by the next opening bracket. Only the last has its
// closing bracket.
QByteArray unclosedIdentifiers(int n)
{
    QByteArray s = "References:";
    for (int i = 0; i < n; ++i) {
        s += " <a" + QByteArray::number(i);
    }
    return s + " <id@example.org>\n\nbody\n";
}

// Each bad line is followed by a continuation line, and a valid From comes after them all to show
// that parsing goes on.
QByteArray linesWithoutColon(int n)
{
    QByteArray s;
    for (int i = 0; i < n; ++i) {
        s += "no field here " + QByteArray::number(i) + "\n continued\n";
    }
    return s + "From: a@example.org\n\nbody\n";
}

// Names run from p0 to p(n - 1), all different.
QByteArray manyParameters(int n)
{
    QByteArray s = "Content-Type: text/plain";
    for (int i = 0; i < n; ++i) {
        s += "; p" + QByteArray::number(i) + "=v";
    }
    return s + "\n\nbody\n";
}

// A boundary of n bytes among lines that hold all of it but its last byte.
QByteArray longBoundary(int n)
{
    const QByteArray boundary(n, 'b');
    QByteArray s = "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n--" + boundary + "\n\n";
    // The number of lines is fixed while their length grows with n, so the input is about 67 times
    // n bytes.
    for (int i = 0; i < 64; ++i) {
        s += "--" + boundary.left(n - 1) + "\n";
    }
    return s + "--" + boundary + "--\n";
}

// Each soft break joins its "a" to the next line, so the decoded body is n letters followed by
// "end".
QByteArray softLineBreaks(int n)
{
    QByteArray s = "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n";
    for (int i = 0; i < n; ++i) {
        s += "a=\n";
    }
    return s + "end\n";
}

QByteArray base64Body(int n)
{
    QByteArray data(n, '\0');
    for (int i = 0; i < n; ++i) {
        // The pattern lets runBase64Body() recompute a byte from its index. The product i * 7 fits
        // an int up to an index of about 306 million.
        data[i] = char(i * 7);
    }
    return "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n"
        + data.toBase64() + "\n";
}

// HTML of every kind of block over and over: paragraphs, list items, quotations,
// table cells and links, some left open as broken mail leaves them.
const QByteArray htmlBlock = "<p>para <b>bold</b><ul><li>item<li><a href=\"https://example.org/\">link</a></ul>"
                             "<blockquote>quote<blockquote>deeper</blockquote></blockquote>"
                             "<table><tr><td>cell<td>cell</table><pre> pre\n</pre>&amp;&nbsp;x\n";

QByteArray htmlBlocks(int n)
{
    QByteArray s = "Content-Type: text/html; charset=utf-8\n\n<html><body>";
    // At least one block is written however small n is; runHtmlBlocks() must compute the same
    // number.
    const int blocks = qMax(1, n / htmlBlock.size());
    s.reserve(s.size() + blocks * htmlBlock.size() + 16);
    for (int i = 0; i < blocks; ++i) {
        s += htmlBlock;
    }
    return s + "</body></html>\n";
}

// A text leaf of n bytes under one multipart level for every 4 KiB of it:
// depth and size grow together, so that a parse that scans the bytes below
// every level for its delimiters grows with their product.
constexpr int LeafBytesPerLevel = 4096;

// Shared by generator and run, so both use the same depth. 2 MiB gives 512 levels; sizes below 8
// KiB give 1, and the upper bound of 1024 is reached at 4 MiB.
int levelsOverLeaf(int n)
{
    return qBound(1, n / LeafBytesPerLevel, 1024);
}

// Returns exactly n bytes. Whole lines of 62 bytes are added until they reach n, then cut: for n =
// 100, two lines make 124 bytes and are trimmed to 100.
QByteArray leafText(int n)
{
    const QByteArray line = "The quick brown fox jumps over the lazy dog, again and again.\n";
    QByteArray text;
    text.reserve(n + line.size());
    while (text.size() < n) {
        text += line;
    }
    text.truncate(n);
    if (n > 0) {
        text[n - 1] = '\n'; // the text ends with a whole line
    }
    return text;
}

// The wrapping is that of nestedMultipart(), but the depth comes from levelsOverLeaf() and n
// measures the leaf's bytes.
QByteArray nestedOverLeaf(int n)
{
    const int levels = levelsOverLeaf(n);
    QByteArray s;
    for (int i = 0; i < levels; ++i) {
        s += "Content-Type: multipart/mixed; boundary=\"" + boundaryOf(i) + "\"\n\n--" + boundaryOf(i) + '\n';
    }
    s += "Content-Type: text/plain\n\n" + leafText(n);
    for (int i = levels - 1; i >= 0; --i) {
        s += "--" + boundaryOf(i) + "--\n";
    }
    return s;
}

// n parts of one header line and one byte of text each.
QByteArray tinyParts(int n)
{
    // The line feed after "x" belongs to the delimiter that follows, which leaves a body of one
    // byte.
    const QByteArray part = "--b\nContent-Type: text/plain\n\nx\n";
    QByteArray s = "Content-Type: multipart/mixed; boundary=\"b\"\n\n";
    s.reserve(s.size() + n * part.size() + 8);
    for (int i = 0; i < n; ++i) {
        s += part;
    }
    return s + "--b--\n";
}

// Values with no place to fold: a date, an address list of colons, a From
// of parentheses and a message identifier, n bytes each, written by the
// rules (the program normalizes the head).
QByteArray unfoldableValues(int n)
{
    return "Date: " + QByteArray(n, 'x') + "\nTo: " + QByteArray(n, ':') + "\nFrom: " + QByteArray(n, '(')
        + "\nMessage-ID: <" + QByteArray(n, 'a') + "@example.org>\n\nbody\n";
}

// The parts or levels of a tree that a program builds for n: they grow
// with n, and no parse limit applies to them.
int builtLevels(int n)
{
    return qBound(1, n / 64, 100000);
}

// The leaf of the built trees: lines that start with "--", as a boundary
// of every level would.
QByteArray dashLines(int n)
{
    QByteArray text;
    text.reserve(n + 8);
    while (text.size() < n) {
        text += "--x\n";
    }
    return text;
}

// --- runs and their defined results ---

// Parses the whole input as a message; the tree is then walked.
int parseAndCount(Message &message, const QByteArray &input)
{
    message.setContent(input);
    message.parse();
    // The message itself is counted, so one without parts gives 1 and one with n plain parts gives
    // n + 1.
    return allNodes(&message).size();
}

// Writes the tree back and parses it again: the same number of nodes.
void roundTrip(Message &message, int nodes, const QByteArray &what)
{
    message.assemble();
    Message again;
    // Only the number of nodes is compared here; runs that care about a value compare it
    // themselves. A caller passing a literal also fixes how many nodes the written form must have.
    FUZZ_REQUIRE(parseAndCount(again, message.encodedContent()) == nodes, what);
}

// Serves both nested generators. For n = 50 the count must lie between 50 and 52, while for n =
// 100000 at least 100 nodes suffice.
void runNested(const QByteArray &input, int n)
{
    Message message;
    const int nodes = parseAndCount(message, input);
    // At most the nesting limit of levels is taken apart; deeper text stays a body.
    FUZZ_REQUIRE(nodes >= qMin(n, 100) && nodes <= n + 2, QByteArray::number(nodes));
    roundTrip(message, nodes, "nested");
}

void runHeaderLines(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    // The parsed list may exceed the n generated lines by one at most, which leaves room for a
    // Content-Type the input does not have.
    FUZZ_REQUIRE(message.headers().size() - n <= 1, QByteArray::number(message.headers().size()));
    FUZZ_REQUIRE(message.headersByType("Received").size() == n / 2, "Received");
    roundTrip(message, 1, "header lines");
}

void runLongSubject(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.subject()->asUnicodeString().size() == n + 1, "subject length");
    roundTrip(message, 1, "long subject");
    // roundTrip() keeps its second message to itself, so the written form is parsed once more to
    // compare the subject's text.
    Message again;
    parseAndCount(again, message.encodedContent());
    FUZZ_REQUIRE(again.subject()->asUnicodeString() == message.subject()->asUnicodeString(), "subject text");
}

void runLongUnbreakable(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    Ostrel::Headers::Base *h = message.headerByType("X-Long");
    FUZZ_REQUIRE(h && h->asUnicodeString().size() == n, "X-Long");
    roundTrip(message, 1, "long line");
    FUZZ_REQUIRE(message.encodedContent() == input, "a value nobody changed is written as read");
    // Set by the program, the value is written in encoded-words short
    // enough to fold between (RFC 5322 section 2.1.1), and reads back whole.
    h->fromUnicodeString(h->asUnicodeString(), "us-ascii");
    message.assemble();
    const QByteArray written = message.encodedContent();
    for (const QByteArray &line : written.split('\n')) {
        FUZZ_REQUIRE(line.size() <= 998, "a written line within 998 octets");
    }
    Message again;
    parseAndCount(again, written);
    const Ostrel::Headers::Base *back = again.headerByType("X-Long");
    FUZZ_REQUIRE(back && back->asUnicodeString() == h->asUnicodeString(), "the value reads back whole");
}

// The count covers the n generated addresses and the closing one.
void runAddressList(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.to()->addresses().size() == n + 1, QByteArray::number(message.to()->addresses().size()));
    roundTrip(message, 1, "address list");
}

// A length of 5 + 7 * n shows that each fold kept its space and lost its line feed.
void runFolds(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.subject()->asUnicodeString().size() == 5 + 7 * n, "unfolded subject");
    roundTrip(message, 1, "folds");
}

// The failure detail shows just the length and the last 60 characters, because the subject can be
// very long.
void runEncodedWords(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    // RFC 2047 section 6.2: white space between adjacent encoded-words is dropped.
    FUZZ_REQUIRE(message.subject()->asUnicodeString() == QString(n, QLatin1Char('a')),
                 QByteArray::number(message.subject()->asUnicodeString().size()) + " characters, ending in "
                     + message.subject()->asUnicodeString().right(60).toUtf8());
    roundTrip(message, 1, "encoded words");
}

// One letter per section, so a lost or doubled section changes the length.
void runContinuations(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.contentType()->name().size() == n, QByteArray::number(message.contentType()->name().size()));
    roundTrip(message, 1, "continuations");
}

// The sections arrive last to first, and the file name must still have all n letters.
void runReversedContinuations(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.contentDisposition()->filename() == QString(n, QLatin1Char('b')), "filename");
    roundTrip(message, 1, "reversed continuations");
}

// No particular mailboxes are expected; the calls only make the grammar read both headers to the
// end. The open-angles input has no From line, so from() must give an object for an absent header
// too.
void runUnbalanced(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    message.from()->mailboxes();
    message.to()->mailboxes();
    roundTrip(message, 1, "unbalanced");
}

// Empty parts still count as parts, and the message makes it n + 1 nodes.
void runEmptyParts(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.contents().size() == n, QByteArray::number(message.contents().size()));
    roundTrip(message, n + 1, "empty parts");
}

void runPrefixBoundaries(const QByteArray &input, int n)
{
    Message message;
    const int nodes = parseAndCount(message, input);
    // "--pp" continues a longer boundary: each outer part holds one
    // alternative with one member.
    FUZZ_REQUIRE(message.contents().size() == n && nodes == 2 * n + 1, QByteArray::number(nodes));
    roundTrip(message, nodes, "prefix boundaries");
}

// A second part would mean that a line lacking the last byte was taken for a delimiter.
void runAlmostBoundaries(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.contents().size() == 1, QByteArray::number(message.contents().size()));
    roundTrip(message, 2, "almost boundaries");
}

void runYencHugeSizes(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    // No block's data reach its declared size: nothing is a file.
    FUZZ_REQUIRE(message.contents().isEmpty(), "yEnc");
    FUZZ_REQUIRE(message.contentType()->isPlainText(), "yEnc");
    roundTrip(message, 1, "yEnc");
}

void runUuencodedMLines(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    const QVector<Content *> parts = message.contents();
    // The finder splits the body into the text and the file, the file second, so the round trip
    // expects 3 nodes.
    FUZZ_REQUIRE(parts.size() == 2, QByteArray::number(parts.size()));
    // The 62 is the length of a generated line with its line feed and must change with
    // uuencodedMLines(). For n = 1048576 there are 16912 lines, which decode to 761040 bytes.
    const int lines = qMax(1, n / 62);
    FUZZ_REQUIRE(parts.at(1)->decodedContent().size() == lines * 45,
                 QByteArray::number(parts.at(1)->decodedContent().size()));
    roundTrip(message, 3, "uuencode");
}

// The message itself becomes the partial and gets no child parts, hence one node in the round
// trip.
void runUuencodedPieces(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.contentType()->isPartial(), "message/partial");
    FUZZ_REQUIRE(message.contentType()->partialNumber() == 2 && message.contentType()->partialCount() == 5, "2/5");
    roundTrip(message, 1, "uuencode pieces");
}

void runNestedComments(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    // With an empty list value(0) gives an empty array, so a lost address fails the comparison
    // instead of an index check.
    FUZZ_REQUIRE(message.from()->addresses().value(0) == "a@example.org", "the address before the comment");
    roundTrip(message, 1, "nested comments");
}

// Each of the n identifiers is complete, so none may be dropped.
void runReferences(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.references()->identifiers().size() == n, "references");
    roundTrip(message, 1, "references");
}

// Comparing the whole list shows both that the good address survived and that no broken entry left
// anything behind.
void runDroppedEntries(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.to()->addresses() == QVector<QByteArray>{"last@example.org"}, "the one address");
    roundTrip(message, 1, "dropped entries");
}

// The identifier after the unclosed ones must be found, and be the only one.
void runUnclosedIdentifiers(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.references()->identifiers() == QVector<QByteArray>{"id@example.org"}, "the one identifier");
    roundTrip(message, 1, "unclosed identifiers");
}

void runLinesWithoutColon(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.headers().size() == 2, QByteArray::number(message.headers().size())); // From, Content-Type
    // Reading this address shows that the bad lines did not end the header early.
    FUZZ_REQUIRE(message.from()->addresses().value(0) == "a@example.org", "the From after them");
    roundTrip(message, 1, "lines without colon");
}

void runParameters(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    // For n = 10 this asks for p9; finding the last parameter shows that the list was read to its
    // end.
    FUZZ_REQUIRE(message.contentType()->hasParameter(QStringLiteral("p") + QString::number(n - 1)), "last parameter");
    roundTrip(message, 1, "parameters");
}

// The 64 near matches stay in the text of a single part, so the round trip has 2 nodes.
void runLongBoundary(const QByteArray &input, int)
{
    Message message;
    parseAndCount(message, input);
    FUZZ_REQUIRE(message.contents().size() == 1, QByteArray::number(message.contents().size()));
    roundTrip(message, 2, "long boundary");
}

void runSoftLineBreaks(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    // Only the start is compared, which leaves the line end after "end" out of the check.
    FUZZ_REQUIRE(message.decodedContent().startsWith(QByteArray(n, 'a') + "end"), "joined lines");
    roundTrip(message, 1, "soft line breaks");
}

void runBase64Body(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    const QByteArray decoded = message.decodedContent();
    // The test for n == 0 comes first, as an empty body has no last byte. Otherwise the byte is
    // recomputed by the generator's rule: for n = 11 it is 10 * 7 = 70.
    FUZZ_REQUIRE(decoded.size() == n && (n == 0 || decoded.at(n - 1) == char((n - 1) * 7)), "decoded body");
    roundTrip(message, 1, "base64 body");
}

void runHtmlBlocks(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    const QString text = message.readableText();
    const int blocks = qMax(1, n / htmlBlock.size());
    // The inner quotation sits two levels deep, so its text carries two marks, once in every
    // block.
    const int deeper = text.count(QLatin1String(">> deeper"));
    FUZZ_REQUIRE(deeper == blocks, QByteArray::number(deeper));
    FUZZ_REQUIRE(text.count(QLatin1String("link <https://example.org/>")) == blocks, "links");
}

void runNestedOverLeaf(const QByteArray &input, int n)
{
    Message message;
    const int nodes = parseAndCount(message, input);
    const int levels = levelsOverLeaf(n);
    FUZZ_REQUIRE(nodes == levels + 1, QByteArray::number(nodes));
    Content *leaf = &message;
    // Every level has one part, so following the first child leads to the text leaf.
    while (!leaf->contents().isEmpty()) {
        leaf = leaf->contents().constFirst();
    }
    // The line feed before the first closing delimiter belongs to it.
    FUZZ_REQUIRE(leaf->body().size() == n - 1, QByteArray::number(leaf->body().size()));
    roundTrip(message, nodes, "nested over a leaf");
}

void runUnfoldableValues(const QByteArray &input, int n)
{
    Message message;
    parseAndCount(message, input);
    message.normalize();
    message.assemble();
    const QByteArray written = message.encodedContent();
    for (const QByteArray &line : written.split('\n')) {
        FUZZ_REQUIRE(line.size() <= 998, "a written line within 998 octets");
    }
    FUZZ_REQUIRE(written.size() >= 4 * n, QByteArray::number(written.size()));
}

// A multipart of n/64 parts that the program adds one by one, written; the
// input (the dash lines of runBuiltNesting) gives only its size.
void runBuiltParts(const QByteArray &, int n)
{
    Message message;
    message.contentType()->setMimeType("multipart/mixed");
    const int parts = builtLevels(n);
    for (int i = 0; i < parts; ++i) {
        auto *part = new Content; // owned by the message from addContent on
        part->contentType()->setMimeType("text/plain");
        part->setBody("--x\n");
        message.addContent(part);
    }
    message.assemble();
    Message again;
    FUZZ_REQUIRE(parseAndCount(again, message.encodedContent()) == parts + 1, "built parts");
}

// Multiparts nested n/64 deep around a leaf of n bytes of "--x" lines,
// built by the program and written.
void runBuiltNesting(const QByteArray &input, int n)
{
    Message message;
    Content *level = &message;
    const int levels = builtLevels(n);
    for (int i = 0; i < levels; ++i) {
        level->contentType()->setMimeType("multipart/mixed");
        auto *member = new Content; // owned by its parent from addContent on
        level->addContent(member);
        level = member;
    }
    level->contentType()->setMimeType("text/plain");
    level->setBody(input);
    message.assemble();
    const QByteArray written = message.encodedContent();
    FUZZ_REQUIRE(written.size() > n, QByteArray::number(written.size()));
}

// The nested multiparts over a leaf, read and written by the rules.
void runNormalizedNesting(const QByteArray &input, int n)
{
    Message message;
    const int nodes = parseAndCount(message, input);
    message.normalize();
    roundTrip(message, nodes, "normalized nesting");
}

// Only the parse: its peak heap, per part, is what the tree costs.
void runTinyParts(const QByteArray &input, int n)
{
    Message message;
    const int nodes = parseAndCount(message, input);
    FUZZ_REQUIRE(nodes == n + 1, QByteArray::number(nodes));
    // A body of exactly "x" on the last part shows that the delimiters were still told from the
    // text at the end of the input.
    FUZZ_REQUIRE(message.contents().constLast()->body() == "x", "the last part's text");
}

} // namespace

QVector<WorstCase> worstCases()
{
    return {
        // Its working set crosses the last-level cache within the steps of
        // its full size, which alone makes that doubling cost more than
        // twice: the growth benchmark keeps below the cache (the larger
        // steps take seconds).
        { "nested-multipart", 100000, &nestedMultipart, &runNested, 25000 },
        // Its smallest step fits the second-level cache and the next does
        // not: the growth benchmark starts past it.
        { "nested-message", 100000, &nestedMessage, &runNested, 200000 },
        { "header-lines", 100000, &manyHeaderLines, &runHeaderLines },
        // Its work is a few passes over the value, so that the caches,
        // which a copy of its largest steps outgrows, weigh in its time:
        // the growth benchmark keeps below them.
        { "long-subject", 10 * 1024 * 1024, &longSubject, &runLongSubject, 2 * 1024 * 1024 },
        { "long-unbreakable-line", 10 * 1024 * 1024, &longUnbreakableLine, &runLongUnbreakable },
        { "long-address-list", 100000, &longAddressList, &runAddressList },
        { "folded-lines", 100000, &manyFolds, &runFolds },
        { "encoded-words", 100000, &manyEncodedWords, &runEncodedWords },
        { "rfc2231-continuations", 10000, &manyContinuations, &runContinuations },
        { "rfc2231-reversed", 10000, &reversedContinuations, &runReversedContinuations },
        { "open-parentheses", 1024 * 1024, &openParentheses, &runUnbalanced },
        { "open-angles", 100000, &openAngles, &runUnbalanced },
        { "empty-parts", 100000, &emptyParts, &runEmptyParts },
        { "prefix-boundaries", 10000, &prefixBoundaries, &runPrefixBoundaries },
        { "almost-boundaries", 100000, &almostBoundaries, &runAlmostBoundaries },
        { "yenc-huge-sizes", 10000, &yencHugeSizes, &runYencHugeSizes },
        { "uuencoded-m-lines", 1024 * 1024, &uuencodedMLines, &runUuencodedMLines },
        // As nested-multipart, but the growth benchmark goes beyond the cache.
        { "uuencoded-pieces", 100000, &uuencodedPieces, &runUuencodedPieces, 3200000 },
        { "nested-comments", 100000, &nestedComments, &runNestedComments },
        { "many-references", 100000, &manyReferences, &runReferences },
        { "many-parameters", 100000, &manyParameters, &runParameters },
        { "dropped-address-entries", 100000, &droppedEntries, &runDroppedEntries },
        { "unclosed-identifiers", 100000, &unclosedIdentifiers, &runUnclosedIdentifiers },
        { "lines-without-colon", 100000, &linesWithoutColon, &runLinesWithoutColon },
        // Its input is 66 lines of the boundary's length, and reading them
        // is little more than a pass over them: the growth benchmark keeps
        // well below the last-level cache, which the input of 64 MiB outgrows.
        { "long-boundary", 1024 * 1024, &longBoundary, &runLongBoundary, 128 * 1024 },
        { "soft-line-breaks", 1000000, &softLineBreaks, &runSoftLineBreaks },
        // Decoded, and written as it was read, its working set is about
        // two and a half times its size: the growth benchmark keeps below
        // the last-level cache, which its first step of 10 MiB filled and
        // its second outgrew.
        { "base64-body", 10 * 1024 * 1024, &base64Body, &runBase64Body, 8 * 1024 * 1024 },
        { "readable-html", 1024 * 1024, &htmlBlocks, &runHtmlBlocks, 8 * 1024 * 1024 },
        // Nesting depth and the size of the leaf below grow together, to
        // the nesting limit; the growth benchmark keeps below the cache.
        { "nested-over-leaf", 2 * 1024 * 1024, &nestedOverLeaf, &runNestedOverLeaf, 4 * 1024 * 1024 },
        // What the writer's rules write: values of no fold point, trees a
        // program builds, a read tree normalized.
        { "unfoldable-values-written", 1024 * 1024, &unfoldableValues, &runUnfoldableValues, 8 * 1024 * 1024 },
        { "built-parts-written", 1024 * 1024, &dashLines, &runBuiltParts, 4 * 1024 * 1024 },
        { "built-nesting-written", 256 * 1024, &dashLines, &runBuiltNesting, 2 * 1024 * 1024 },
        { "normalized-nesting-over-leaf", 2 * 1024 * 1024, &nestedOverLeaf, &runNormalizedNesting, 4 * 1024 * 1024 },
        // Many small parts: the peak heap per part is the cost of a node.
        { "tiny-parts", 100000, &tinyParts, &runTinyParts, 1000000 },
    };
}

} // namespace OstrelFuzz
