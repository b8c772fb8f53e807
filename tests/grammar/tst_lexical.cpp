// The lexical productions: CFWS, comments, quoted strings, encoded-words,
// atoms, tokens, dot-atoms and phrases.
#include "diagnostics.h"
#include "exactinput.h"

#include <ostrel/headerparsing.h>

#include <QTest>

using namespace Ostrel;
using namespace Ostrel::HeaderParsing;

// Runs the header parser's lexical functions on byte strings and checks three things: the return
// value, the text produced and the bytes left unread. Qt Test calls a slot ending in _data first
// to fill a table, then runs the slot of the same name without the suffix once per row, fetching
// columns by name. A test wraps its input in an ExactInput, lets the parser move that object's
// cursor towards its end, then compares the remainder, so stopping a byte early or late fails.
// Where messages matter, a DiagnosticsCapture is made before the parse and queried after it. The
// slots share no state, so their order does not matter.
class LexicalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eatCFWS_data();
    void eatCFWS();
    void comment_data();
    void comment();
    // Has no _data partner, so it runs once and builds its own input. The same would happen to a
    // table-driven slot whose partner was renamed, and its QFETCH calls would then find no data.
    void commentDeeplyNested();
    void quotedString_data();
    void quotedString();
    void encodedWord_data();
    void encodedWord();
    void atom_data();
    void atom();
    void token_data();
    void token();
    void dotAtom_data();
    void dotAtom();
    void phrase_data();
    void phrase();
    void manyUnterminatedEncodedWords_data();
    void manyUnterminatedEncodedWords();
};

void LexicalTest::eatCFWS_data()
{
    // The strings given to addColumn must match the variable names in the QFETCH lines of the
    // test, and the values of a row must follow the order of the columns, since both are matched
    // only at run time.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("remainder");

    QTest::newRow("nested comment and a fold before the text") << QByteArray(" (a comment (nested)) \r\n\tx") << QByteArray("x");
    // The leading space is consumed but the comment is not: the cursor moves one byte and comes to
    // rest on the parenthesis, so a caller can tell an unclosed comment from the end of the input.
    QTest::newRow("unclosed comment stops on its parenthesis") << QByteArray(" (unclosed") << QByteArray("(unclosed");
    QTest::newRow("nothing to skip") << QByteArray("x ") << QByteArray("x ");
    QTest::newRow("only white space") << QByteArray(" \t\r\n ") << QByteArray();
    QTest::newRow("empty input") << QByteArray() << QByteArray();
    // In the bytes (a\) b) c the backslash takes the first closing parenthesis as text, the second
    // one closes the comment, and the space after it is skipped too, which leaves just c.
    QTest::newRow("quoted pair hides a closing parenthesis") << QByteArray("(a\\) b) c") << QByteArray("c");
}

void LexicalTest::eatCFWS()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    // The namespace has to be spelled out. Inside this class the plain name eatCFWS finds the test
    // slot first, which takes no arguments, and the call would not compile.
    HeaderParsing::eatCFWS(in.cursor, in.end, false);
    QCOMPARE(in.remainder(), remainder);
}

void LexicalTest::comment_data()
{
    QTest::addColumn<QByteArray>("input"); // after the opening "("
    QTest::addColumn<bool>("collect");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("remainder");

    // Traced by depth: the opening parenthesis before the input counts as 1, the one before b
    // raises it to 2, the next closing one lowers it to 1 and is kept as text, and the last one
    // reaches 0, ends the comment and is not part of the text.
    QTest::newRow("nested comment keeps inner parentheses") << QByteArray("a (b) c) rest") << true << true
                                                           << QStringLiteral("a (b) c") << QByteArray(" rest");
    // Same input as the row above with collect off. The result and the remainder must not change,
    // as the nesting still has to be followed to find the right end; only the text stays empty.
    QTest::newRow("not collecting leaves the text empty") << QByteArray("a (b) c) rest") << false << true
                                                         << QString() << QByteArray(" rest");
    QTest::newRow("encoded-word inside a comment is decoded") << QByteArray("=?utf-8?q?J=C3=B6rg?=)") << true << true
                                                             << QStringLiteral("Jörg") << QByteArray();
    // The closing parenthesis after the a ends the comment although a ?= follows later. The
    // would-be encoded-word therefore has no end inside the comment and stays as raw text, with "
    // b?=" left unread.
    QTest::newRow("encoded-word may not run past the closing parenthesis")
        << QByteArray("=?utf-8?q?a) b?=") << true << true << QStringLiteral("=?utf-8?q?a") << QByteArray(" b?=");
    QTest::newRow("unclosed comment goes back to its start") << QByteArray("abc") << true << false << QStringLiteral("")
                                                            << QByteArray("abc");
    // On failure the cursor does not return to the very start here: the inner comment (b) was
    // complete, so its text is kept and the cursor stays just behind it, in front of " c". With no
    // inner comment, as in the row above, that point is the start.
    QTest::newRow("unclosed outer comment goes back after the last inner one")
        << QByteArray("a (b) c") << true << false << QStringLiteral("a (b)") << QByteArray(" c");
}

void LexicalTest::comment()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, collect);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    QString result;
    QCOMPARE(parseComment(in.cursor, in.end, result, false, collect), ok);
    QCOMPARE(result, text);
    QCOMPARE(in.remainder(), remainder);
}

void LexicalTest::commentDeeplyNested()
{
    // A mebibyte of "(": no recursion, and a failure that goes back to the
    // start; then the same depth closed again.
    const int depth = 1 << 20;
    // The parser expects to start behind an opening parenthesis, so these 1048576 bytes are all
    // inner levels on top of one already open. None is ever closed, and the whole input has to be
    // left unread.
    ExactInput open(QByteArray(depth, '('));
    QString result;
    QVERIFY(!parseComment(open.cursor, open.end, result, false, true));
    QCOMPARE(open.remainder().size(), depth);

    // One opening parenthesis fewer than closing ones, because the outermost was already passed
    // before the parse. The last closing one matches it and only the x is left.
    ExactInput balanced(QByteArray(depth - 1, '(') + QByteArray(depth, ')') + "x");
    // Drops whatever the failed parse left in the string, so that the size checked below comes
    // from the second parse alone.
    result.clear();
    QVERIFY(parseComment(balanced.cursor, balanced.end, result, false, true));
    QCOMPARE(balanced.remainder(), QByteArray("x"));
    // The text holds the inner pairs only: 1048575 opening and as many closing parentheses,
    // 2097150 characters. The one that ends the outer comment is not counted.
    QCOMPARE(result.size(), 2 * (depth - 1));

    ExactInput cfws(" " + QByteArray(depth, '(') + "x");
    HeaderParsing::eatCFWS(cfws.cursor, cfws.end, false);
    // The space is skipped and the cursor stops on the first parenthesis, so the 1048576
    // parentheses and the x remain, one more than the depth.
    QCOMPARE(cfws.remainder().size(), depth + 1);
}

void LexicalTest::quotedString_data()
{
    QTest::addColumn<QByteArray>("input"); // after the opening quote
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("remainder");
    // An empty entry is a strict demand for silence, while a non-empty one asks for that message
    // and does not rule out others.
    QTest::addColumn<QString>("diagnostic"); // empty: no message at all

    QTest::newRow("quoted pair escapes the quote") << QByteArray("a\\\"b\" x") << false << true
                                                   << QStringLiteral("a\"b") << QByteArray(" x") << QString();
    QTest::newRow("CRLF fold keeps the space") << QByteArray("a\r\n b\"") << false << true << QStringLiteral("a b")
                                               << QByteArray() << QString();
    // A line break folds only if white space follows it. Here b comes directly after it, so both
    // bytes stay in the text and a message is given; the row above, with a space after the break,
    // loses CR and LF and stays silent.
    QTest::newRow("CRLF without space stays, reported")
        << QByteArray("a\r\nb\"") << false << true << QStringLiteral("a\r\nb") << QByteArray()
        << QStringLiteral("Non-folding CRLF");
    QTest::newRow("lonely LF stays, reported") << QByteArray("a\nb\"") << false << true << QStringLiteral("a\nb")
                                               << QByteArray() << QStringLiteral("Lonely LF character");
    // The same bytes as in the next row, with the crlf flag set. The flag alone decides: when set,
    // a bare LF before a space is ordinary text and is reported; when clear, it is a fold and
    // disappears.
    QTest::newRow("LF fold with CRLF line ends is no fold")
        << QByteArray("a\n b\"") << true << true << QStringLiteral("a\n b") << QByteArray()
        << QStringLiteral("Lonely LF character");
    QTest::newRow("LF fold with LF line ends") << QByteArray("a\n b\"") << false << true << QStringLiteral("a b")
                                               << QByteArray() << QString();
    QTest::newRow("lonely CR stays, reported") << QByteArray("a\rb\"") << false << true << QStringLiteral("a\rb")
                                               << QByteArray() << QStringLiteral("Lonely CR character");
    QTest::newRow("adjacent encoded-words join over one space")
        << QByteArray("=?utf-8?q?a?= =?utf-8?q?b?=\"") << false << true << QStringLiteral("ab") << QByteArray()
        << QString();
    // Pairs with the row above: exactly one space between two encoded-words vanishes, but two
    // spaces are both kept, giving a, two spaces and b.
    QTest::newRow("two spaces between encoded-words stay")
        << QByteArray("=?utf-8?q?a?=  =?utf-8?q?b?=\"") << false << true << QStringLiteral("a  b") << QByteArray()
        << QString();
    // The quote after the a ends the string even though a ?= comes later. Otherwise a broken
    // encoded-word in a display name would pull the address behind it into the name.
    QTest::newRow("encoded-word may not swallow the closing quote")
        << QByteArray("=?utf-8?q?a\" <x@y?=") << false << true << QStringLiteral("=?utf-8?q?a")
        << QByteArray(" <x@y?=") << QString();
    QTest::newRow("eight-bit byte taken, reported") << QByteArray("caf\xe9\"") << false << true
                                                    << QStringLiteral("café") << QByteArray()
                                                    << QStringLiteral("Tokenizer Warning: 8Bit character 0xE9");
    // Failure does not clear the output. The text read so far, abc, is still in the result and the
    // input is used up, which the phrase test relies on for a string left open after a word.
    QTest::newRow("unterminated string fails silently keeping its text")
        << QByteArray("abc") << false << false << QStringLiteral("abc") << QByteArray() << QString();
    QTest::newRow("backslash as last byte") << QByteArray("abc\\") << false << false << QStringLiteral("abc")
                                            << QByteArray() << QStringLiteral("Premature end of GenericQuotedString");
    QTest::newRow("CR LF as last bytes") << QByteArray("abc\r\n") << false << false << QStringLiteral("abc")
                                         << QByteArray() << QStringLiteral("Premature end of GenericQuotedString");
    // The lengths are given by hand because a constructor without one would stop at the NUL. The
    // input counts a, NUL, b and the quote, so 4; the text leaves out the quote, so 3.
    QTest::newRow("NUL byte is text") << QByteArray("a\0b\"", 4) << false << true
                                      << QString::fromLatin1("a\0b", 3) << QByteArray() << QString();
}

void LexicalTest::quotedString()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, crlf);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QByteArray, remainder);
    QFETCH(QString, diagnostic);
    const DiagnosticsCapture diagnostics;
    ExactInput in(input);
    QString result;
    QCOMPARE(parseGenericQuotedString(in.cursor, in.end, result, crlf), ok);
    QCOMPARE(result, text);
    QCOMPARE(in.remainder(), remainder);
    if (diagnostic.isEmpty()) {
        QCOMPARE(diagnostics.all(), QStringList());
    } else {
        // The second argument prints the messages that did arrive, joined by a bar, so a failing
        // row shows what the parser said instead of just false.
        QVERIFY2(diagnostics.contains(diagnostic), qPrintable(diagnostics.all().join(QLatin1Char('|'))));
    }
}

void LexicalTest::encodedWord_data()
{
    // The parser starts behind the equals sign, so each well-formed input here begins with the
    // question mark in front of the charset.
    QTest::addColumn<QByteArray>("input"); // after the "="
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QByteArray>("usedCharset");
    QTest::addColumn<QByteArray>("remainder");
    QTest::addColumn<QString>("diagnostic");

    // The star splits the first field: ISO-8859-1 before it is the charset and de behind it the
    // language. The bytes FC and DF then decode to ü and ß.
    QTest::newRow("language suffix of RFC 2231 section 5")
        << QByteArray("?ISO-8859-1*de?Q?Gr=FC=DFe?= x") << true << QStringLiteral("Grüße") << QByteArray("de")
        << QByteArray("ISO-8859-1") << QByteArray(" x") << QString();
    // The charset is handed back under the name the header used, although the text was decoded as
    // ISO-8859-1: byte E9 becomes é.
    QTest::newRow("unknown charset read as ISO-8859-1 without a message")
        << QByteArray("?x-unknown?Q?caf=E9?=") << true << QStringLiteral("café") << QByteArray()
        << QByteArray("X-UNKNOWN") << QByteArray() << QString();
    QTest::newRow("base64 in UTF-8") << QByteArray("?utf-8?B?SsO2cmc=?=") << true << QStringLiteral("Jörg")
                                     << QByteArray() << QByteArray("UTF-8") << QByteArray() << QString();
    QTest::newRow("unknown encoding fails") << QByteArray("?utf-8?X?abc?=") << false << QString() << QByteArray()
                                            << QByteArray() << QByteArray() << QStringLiteral("Tokenizer Warning: unknown Encoding: \" X \"");
    // The question mark after the a is not followed by an equals sign, so it cannot close the
    // word. It is kept as text with a message, and the real ?= ends the word after b.
    QTest::newRow("stray question mark belongs to the text")
        << QByteArray("?utf-8?Q?a?b?=") << true << QStringLiteral("a?b") << QByteArray() << QByteArray("UTF-8")
        << QByteArray() << QStringLiteral("Stray '?' in q-encoded word, ignoring this.");
    QTest::newRow("no closing ?= fails") << QByteArray("?utf-8?Q?abc") << false << QString() << QByteArray()
                                         << QByteArray() << QByteArray() << QStringLiteral("Premature end of EncodedWord");
    // The last question mark could be the start of ?= but nothing follows it. The parser has to
    // notice the end of the input here and fail, not look one byte further.
    QTest::newRow("question mark as last byte fails") << QByteArray("?utf-8?Q?abc?") << false << QString()
                                                      << QByteArray() << QByteArray() << QByteArray()
                                                      << QStringLiteral("Premature end of EncodedWord");
    QTest::newRow("charset field never ends") << QByteArray("?utf-8") << false << QString() << QByteArray()
                                              << QByteArray() << QByteArray()
                                              << QStringLiteral("Premature end of EncodedWord");
    QTest::newRow("no question mark is no encoded-word") << QByteArray("abc") << false << QString() << QByteArray()
                                                         << QByteArray() << QByteArray("abc") << QString();
}

void LexicalTest::encodedWord()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, usedCharset);
    QFETCH(QByteArray, remainder);
    QFETCH(QString, diagnostic);
    const DiagnosticsCapture diagnostics;
    ExactInput in(input);
    QString result;
    QByteArray lang;
    QByteArray usedCS;
    QCOMPARE(parseEncodedWord(in.cursor, in.end, result, lang, usedCS), ok);
    QCOMPARE(result, text);
    QCOMPARE(lang, language);
    if (ok) {
        // The charset is compared in upper case, so the column has to be written that way: a
        // header with utf-8 is listed as UTF-8. On failure it is not compared at all.
        QCOMPARE(usedCS.toUpper(), usedCharset);
        QCOMPARE(in.remainder(), remainder);
    } else if (!remainder.isEmpty()) {
        // A failing row states a cursor position only by giving a remainder. If that column is
        // empty, the position after the failure is left open.
        QCOMPARE(in.remainder(), remainder);
    }
    if (diagnostic.isEmpty()) {
        QCOMPARE(diagnostics.all(), QStringList());
    } else {
        QCOMPARE(diagnostics.matching(diagnostic).size() >= 1, true);
    }
}

void LexicalTest::atom_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("allow8Bit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("atom");
    QTest::addColumn<QByteArray>("remainder");

    QTest::newRow("atom stops at a special") << QByteArray("abc<") << false << true << QByteArray("abc") << QByteArray("<");
    QTest::newRow("special first fails, cursor unchanged") << QByteArray("<abc") << false << false << QByteArray()
                                                           << QByteArray("<abc");
    // Refusal is silent: the atom test expects the 8-bit message just for rows that succeed with
    // an E9 in the atom.
    QTest::newRow("eight-bit byte refused by default") << QByteArray("\xe9") << false << false << QByteArray()
                                                       << QByteArray("\xe9");
    QTest::newRow("eight-bit byte taken when allowed") << QByteArray("\xe9t\xe9 x") << true << true
                                                       << QByteArray("\xe9t\xe9") << QByteArray(" x");
    // A NUL ends the atom even with 8-bit bytes allowed. Both literals need their length: 4 bytes
    // go in, and the 2 bytes from the NUL onwards are left.
    QTest::newRow("NUL ends the atom") << QByteArray("ab\0c", 4) << true << true << QByteArray("ab")
                                       << QByteArray("\0c", 2);
    QTest::newRow("dot is no atom character") << QByteArray("a.b") << false << true << QByteArray("a")
                                              << QByteArray(".b");
}

void LexicalTest::atom()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, allow8Bit);
    QFETCH(bool, ok);
    QFETCH(QByteArray, atom);
    QFETCH(QByteArray, remainder);
    const DiagnosticsCapture diagnostics;
    ExactInput in(input);
    // A marker that shows two rules at once. On failure it must still be there, so the parser may
    // not write to the result; on success it must be gone, so the atom replaces the old content
    // and is not appended to it.
    QByteArray result("untouched");
    QCOMPARE(parseAtom(in.cursor, in.end, result, allow8Bit), ok);
    QCOMPARE(result, ok ? atom : QByteArray("untouched"));
    QCOMPARE(in.remainder(), remainder);
    QCOMPARE(diagnostics.contains(QStringLiteral("8Bit character 0xE9")), ok && atom.contains('\xe9'));
}

void LexicalTest::token_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("remainder");

    QTest::newRow("plain token stops at the slash") << QByteArray("text/plain;") << int(TokenPlain) << QByteArray("text")
                                                    << QByteArray("/plain;");
    QTest::newRow("slash accepted") << QByteArray("text/plain;") << int(TokenAcceptSlash) << QByteArray("text/plain")
                                    << QByteArray(";");
    // The literal is cut in two because a hexadecimal escape takes in every hex digit that
    // follows: without the cut, the e of e.txt would be read as part of the DF escape.
    QTest::newRow("eight-bit accepted") << QByteArray("gr\xfc\xdf" "e.txt ") << int(TokenAcceptEightBit)
                                        << QByteArray("gr\xfc\xdf" "e.txt") << QByteArray(" ");
    QTest::newRow("equals sign ends a token") << QByteArray("a=b") << int(TokenPlain) << QByteArray("a")
                                              << QByteArray("=b");
}

void LexicalTest::token()
{
    QFETCH(QByteArray, input);
    QFETCH(int, flags);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    QPair<const char *, int> view;
    // There is no ok column, so a row can only be added here if its token parses; the flags travel
    // as int and are turned back into ParseTokenFlags for the call.
    QVERIFY(parseToken(in.cursor, in.end, view, ParseTokenFlags(flags)));
    // The pair is a pointer and a length, so the bytes are copied by count and not up to a NUL.
    QCOMPARE(QByteArray(view.first, view.second), token);
    QCOMPARE(in.remainder(), remainder);
}

void LexicalTest::dotAtom_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("dotAtom");
    QTest::addColumn<QByteArray>("remainder");

    // A dot is consumed only together with an atom behind it. After a.b.c comes a dot and then a
    // space, so the cursor goes no further than the c and the dot stays unread.
    QTest::newRow("trailing dot is left") << QByteArray(" (c) a.b.c. d") << true << QByteArray("a.b.c") << QByteArray(". d");
    QTest::newRow("double dot ends it") << QByteArray("a..b") << true << QByteArray("a") << QByteArray("..b");
    QTest::newRow("no white space after it is taken") << QByteArray("a.b  x") << true << QByteArray("a.b")
                                                      << QByteArray("  x");
    QTest::newRow("dot at the very end") << QByteArray("a.") << true << QByteArray("a") << QByteArray(".");
    // Failing does not undo the skipping of white space and comments: the cursor ends on the
    // less-than sign. A failed parseAtom, by contrast, leaves its cursor where it was.
    QTest::newRow("no atom fails after the CFWS") << QByteArray(" (c) <x") << false << QByteArray() << QByteArray("<x");
}

void LexicalTest::dotAtom()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QByteArray, dotAtom);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    QByteArray result;
    QCOMPARE(parseDotAtom(in.cursor, in.end, result), ok);
    QCOMPARE(result, dotAtom);
    QCOMPARE(in.remainder(), remainder);
}

void LexicalTest::phrase_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("remainder");

    // The two spaces between the words shrink to one in the text, while the two after Smith are
    // not consumed, as no further word follows them.
    QTest::newRow("white space after the last word is left")
        << QByteArray("John  Smith  <x@y>") << true << QStringLiteral("John Smith") << QByteArray("  <x@y>");
    QTest::newRow("quoted string with a comma") << QByteArray("\"Smith, John\" <x>") << true
                                                << QStringLiteral("Smith, John") << QByteArray(" <x>");
    QTest::newRow("adjacent encoded-words join, a word after them is spaced")
        << QByteArray("=?utf-8?q?J=C3=B6rg?= =?utf-8?q?M?= x") << true << QStringLiteral("JörgM x") << QByteArray();
    // One character has bytes in both words, so decoding each word on its own would break it. The
    // pair has to be decoded as one run, with the space between them dropped.
    QTest::newRow("a character split between encoded-words stays whole")
        << QByteArray("=?utf-8?B?0LTQ?= =?utf-8?B?vtC6?= x") << true << QStringLiteral("док x") << QByteArray();
    QTest::newRow("dot followed by a space") << QByteArray("John Q. Public") << true
                                             << QStringLiteral("John Q. Public") << QByteArray();
    QTest::newRow("initials with dots") << QByteArray("J.R. Smith") << true << QStringLiteral("J.R. Smith")
                                        << QByteArray();
    QTest::newRow("title with a dot") << QByteArray("Dr. Smith <a@example.com>") << true
                                      << QStringLiteral("Dr. Smith") << QByteArray(" <a@example.com>");
    QTest::newRow("initials each followed by a space") << QByteArray("J. R. R. Tolkien") << true
                                                       << QStringLiteral("J. R. R. Tolkien") << QByteArray();
    QTest::newRow("trailing dot gets no space after it") << QByteArray("Smith Jr. <a@example.com>") << true
                                                         << QStringLiteral("Smith Jr.")
                                                         << QByteArray(" <a@example.com>");
    QTest::newRow("dot without a space keeps the words together") << QByteArray("John Q.Public") << true
                                                                  << QStringLiteral("John Q.Public") << QByteArray();
    QTest::newRow("space before a dot is kept") << QByteArray("J .R") << true << QStringLiteral("J .R")
                                                << QByteArray();
    // The comment itself is dropped but counts as white space, so a space appears between the dot
    // and R. Compare Q.Public above, where nothing stands between them and none is added.
    QTest::newRow("comment after a dot separates") << QByteArray("J.(x)R") << true << QStringLiteral("J. R")
                                                   << QByteArray();
    QTest::newRow("leading dot fails on the dot") << QByteArray(".x") << false << QString() << QByteArray(".x");
    QTest::newRow("comment between words is dropped") << QByteArray("a (c) b,") << true << QStringLiteral("a b")
                                                      << QByteArray(",");
    QTest::newRow("broken encoded-word is an atom") << QByteArray("=?utf-8?q?abc <x>") << true
                                                    << QStringLiteral("=?utf-8?q?abc") << QByteArray(" <x>");
    QTest::newRow("eight-bit bytes read as ISO-8859-1") << QByteArray("J\xf6rg <x>") << true << QStringLiteral("Jörg")
                                                        << QByteArray(" <x>");
    // Once a word has been read, an open quoted string no longer fails the phrase: its text b c is
    // joined on with a space. The row below has no word before it and fails, though its input is
    // used up as well.
    QTest::newRow("unterminated quoted string after a word keeps its text")
        << QByteArray("a \"b c") << true << QStringLiteral("a b c") << QByteArray();
    QTest::newRow("unterminated quoted string alone fails") << QByteArray("\"b c") << false << QString() << QByteArray();
    QTest::newRow("empty input") << QByteArray() << false << QString() << QByteArray();
    QTest::newRow("special first") << QByteArray("<x>") << false << QString() << QByteArray("<x>");
}

void LexicalTest::phrase()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QByteArray, remainder);
    ExactInput in(input);
    QString result;
    QCOMPARE(parsePhrase(in.cursor, in.end, result), ok);
    // The text is compared on success only; what a failed parse leaves in the result is not laid
    // down here. The remainder is checked in both cases.
    if (ok) {
        QCOMPARE(result, text);
    }
    QCOMPARE(in.remainder(), remainder);
}

void LexicalTest::manyUnterminatedEncodedWords_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");

    QTest::newRow("words of a phrase") << QByteArray("=?a?q?x ") << QByteArray() << QByteArray("<x@y>");
    QTest::newRow("inside a quoted string") << QByteArray("=?a?q?x ") << QByteArray("\"") << QByteArray("\"");
    // The parenthesis at the end of each unit opens one more level, so after 65536 units 65537
    // comments are open. With nothing to close them, the parse must fail.
    QTest::newRow("inside a comment") << QByteArray("=?a?q?x (") << QByteArray("(") << QByteArray();
}

void LexicalTest::manyUnterminatedEncodedWords()
{
    // 64 Ki words that never end: each is plain text, and the reading stays
    // linear (a rescan of the rest for every word would not finish).
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    const int count = 1 << 16;
    QByteArray input = open;
    for (int i = 0; i < count; ++i) {
        input += unit;
    }
    input += close;
    ExactInput in(input);
    QString result;
    // The opening bytes pick the parser: none means a phrase, a quote means a quoted string, and
    // what is left is a comment.
    if (open.isEmpty()) {
        QVERIFY(parsePhrase(in.cursor, in.end, result));
        QVERIFY(result.startsWith(QLatin1String("=?a?q?x =?a?q?x")));
        // The space in front of the address is the last byte of the final unit. It belongs to no
        // word and is therefore left unread.
        QCOMPARE(in.remainder(), QByteArray(" <x@y>"));
    } else if (open == "\"") {
        // The quoted-string parser starts behind the opening quote, so the cursor has to step over
        // it first; the comment branch does the same with its parenthesis.
        ++in.cursor;
        QVERIFY(parseGenericQuotedString(in.cursor, in.end, result, false));
        // Nothing is decoded or dropped: 65536 units of 8 bytes give 524288 characters, including
        // the space at the end of the last unit.
        QCOMPARE(result.size(), count * unit.size());
    } else {
        ++in.cursor;
        QVERIFY(!parseComment(in.cursor, in.end, result, false, true));
    }
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc output is included
// after it because a class with Q_OBJECT that is defined in a .cpp file needs its generated code
// in the same file.
QTEST_GUILESS_MAIN(LexicalTest)
#include "tst_lexical.moc"
