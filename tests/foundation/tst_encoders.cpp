// RFC 2047 encoded-words and RFC 2231 extended parameter values.
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTextCodec>

#include "foundation/encoders_p.h"
#include "tamber/tamber.h"

using namespace Ostrel;

namespace {

// A strict reading of adjacent encoded-words (RFC 2047 sections 4 and 6.2):
// each word is decoded on its own, so a word cut inside a character fails.
// White space between two encoded-words is dropped; all other text stays.
bool decodeEncodedWords(const QByteArray &header, QString &text)
{
    // The groups are charset, encoding letter and payload. None of the three may contain a '?', so
    // a match cannot run over into the next word.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([QqBb])\\?([^?]*)\\?="));
    // Latin-1 maps every byte to one QChar, so raw 8-bit bytes survive and positions in the string
    // equal positions in the header.
    const QString input = QString::fromLatin1(header);
    text.clear();
    int pos = 0;
    bool previousWasWord = false;
    QRegularExpressionMatchIterator it = word.globalMatch(input);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString between = input.mid(pos, m.capturedStart() - pos);
        // Only the gap between two words is dropped. The blank before the first word is text:
        // "Hello =?utf-8?B?V8O2cmxk?=" keeps the space after "Hello".
        if (!(previousWasWord && between.trimmed().isEmpty())) {
            text += between;
        }
        QTextCodec *codec = QTextCodec::codecForName(m.captured(1).toLatin1());
        if (!codec) {
            return false;
        }
        QByteArray bytes;
        const QByteArray encoded = m.captured(3).toLatin1();
        if (m.captured(2).toUpper() == QLatin1String("B")) {
            bytes = QByteArray::fromBase64(encoded);
        } else {
            // Q encoding: '_' stands for a space and '=' for a byte in two hex digits. In "Gr=FC"
            // the '=' is at 2, the digits "FC" are taken from 3, and i moves to 4 so that the loop
            // goes on behind them. An '=' without two characters after it is kept as it is.
            for (int i = 0; i < encoded.size(); ++i) {
                if (encoded.at(i) == '_') {
                    bytes += ' ';
                } else if (encoded.at(i) == '=' && i + 2 < encoded.size()) {
                    bytes += QByteArray::fromHex(encoded.mid(i + 1, 2));
                    i += 2;
                } else {
                    bytes += encoded.at(i);
                }
            }
        }
        // A new state for every word is what makes the reading strict. If the bytes C3 A9 of one
        // character were spread over two words, the first would end with C3 pending in
        // remainingChars and the check would fail.
        QTextCodec::ConverterState state;
        text += codec->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            return false;
        }
        pos = m.capturedEnd();
        previousWasWord = true;
    }
    // Without any match pos is still 0 and the whole input comes back, so headers that needed no
    // encoding can be checked the same way.
    text += input.mid(pos);
    return true;
}

// Returns the words whole and undecoded, delimiters included, so that their length can be measured
// against the limit.
QList<QByteArray> encodedWordsOf(const QByteArray &header)
{
    static const QRegularExpression word(QStringLiteral("=\\?[^?]+\\?[QqBb]\\?[^?]*\\?="));
    QList<QByteArray> words;
    QRegularExpressionMatchIterator it = word.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        words.append(it.next().captured().toLatin1());
    }
    return words;
}

} // namespace

// QTest runs each slot once per row of the slot with the same name plus _data, and
// eightBitAllowed(), which has none, once. Most tests compare the output and then read it back, so
// a wrong encoding cannot pass merely because it looks well formed.
class EncodersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodedWords_data();
    void encodedWords();
    void eightBitAllowed();
    void longTextIsSplit_data();
    void longTextIsSplit();
    void loneSurrogatesBecomeReplacementCharacters_data();
    void loneSurrogatesBecomeReplacementCharacters();
    void lineBreaksTravelEncoded_data();
    void lineBreaksTravelEncoded();
    void arbitraryTextReadsBack_data();
    void arbitraryTextReadsBack();
    void encodedAddressText_data();
    void encodedAddressText();
    void extendedParameterValue_data();
    void extendedParameterValue();
};

void EncodersTest::encodedWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("addressMode");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ASCII text stays") << QStringLiteral("Hello World") << QByteArray("utf-8") << false
                                      << QByteArray("Hello World");
    // Only the word with the umlaut is encoded: 57 C3 B6 72 6C 64 becomes V8O2cmxk, while "Hello"
    // and the space stay plain.
    QTest::newRow("one UTF-8 word as B") << QStringLiteral("Hello W\u00f6rld") << QByteArray("utf-8") << false
                                         << QByteArray("Hello =?utf-8?B?V8O2cmxk?=");
    // The encoded span runs from the first word that needs it to the last, so "aus" is taken in
    // although it is ASCII, and the spaces inside become '_'.
    QTest::newRow("Latin-1 span as Q from first to last trigger")
        << QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln") << QByteArray("ISO-8859-1") << false
        << QByteArray("=?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?=");
    QTest::newRow("plain words around the span stay")
        << QStringLiteral("a Gr\u00fc\u00dfe b c K\u00f6ln d") << QByteArray("ISO-8859-1") << false
        << QByteArray("a =?ISO-8859-1?Q?Gr=FC=DFe_b_c_K=F6ln?= d");
    // In address mode a comma forces encoding, since a bare one would separate two addresses. The
    // word "Smith," goes in with its comma and "John" stays plain.
    QTest::newRow("comma triggers in address mode") << QStringLiteral("Smith, John") << QByteArray("utf-8") << true
                                                    << QByteArray("=?utf-8?B?U21pdGgs?= John");
    QTest::newRow("comma is plain outside address mode") << QStringLiteral("Smith, John") << QByteArray("utf-8")
                                                         << false << QByteArray("Smith, John");
    // The word must name the charset really used, so the label changes to utf-8 along with the
    // bytes CE A9 of the Omega.
    QTest::newRow("charset that cannot hold the text switches to UTF-8")
        << QStringLiteral("\u03a9mega") << QByteArray("ISO-8859-1") << false << QByteArray("=?utf-8?B?zqltZWdh?=");
    QTest::newRow("UTF-7 would hide the non-ASCII word: UTF-8 instead")
        << QStringLiteral("Die Fr\u00f6sche") << QByteArray("UTF-7") << false << QByteArray("Die =?utf-8?B?RnLDtnNjaGU=?=");
    // Qt's UTF-7 converter leaves a final base64 run unfinished, and writes
    // "+" as "+-" even in plain text.
    QTest::newRow("UTF-7 header, a control character goes UTF-8")
        << QStringLiteral("a \x12") << QByteArray("UTF-7") << false << QByteArray("a =?utf-8?B?Eg==?=");
    QTest::newRow("UTF-7 header, a plus sign stays as it is")
        << QStringLiteral("1+1") << QByteArray("UTF-7") << false << QByteArray("1+1");
    QTest::newRow("tab belongs to the word") << QStringLiteral("x\t\u00e9 y") << QByteArray("ISO-8859-1") << false
                                             << QByteArray("=?ISO-8859-1?Q?x=09=E9?= y");
    QTest::newRow("ESC triggers") << QStringLiteral("a \x1b b") << QByteArray("utf-8") << false
                                  << QByteArray("a =?utf-8?B?Gw==?= b");
    QTest::newRow("other controls trigger") << QStringLiteral("a \x12 b") << QByteArray("utf-8") << false
                                            << QByteArray("a =?utf-8?B?Eg==?= b");
    // Unlike the other controls in these rows, a tab passes through raw when nothing else in the
    // word calls for encoding.
    QTest::newRow("a tab alone does not trigger") << QStringLiteral("a\tb") << QByteArray("utf-8") << false
                                                  << QByteArray("a\tb");
    QTest::newRow("empty text") << QString() << QByteArray("utf-8") << false << QByteArray();
}

void EncodersTest::encodedWords()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(bool, addressMode);
    QFETCH(QByteArray, expected);
    const QByteArray encoded = toEncodedWords(text, charset, addressMode, false);
    QCOMPARE(encoded, expected);
    QString decoded;
    // The expected bytes are also decoded by the independent strict reader, which guards against a
    // mistake in the table itself.
    QVERIFY(decodeEncodedWords(encoded, decoded));
    QCOMPARE(decoded, text);
}

void EncodersTest::eightBitAllowed()
{
    QCOMPARE(toEncodedWords(QStringLiteral("caf\u00e9"), "utf-8", false, true), QByteArray("caf\xc3\xa9"));
    QCOMPARE(toEncodedWords(QStringLiteral("caf\u00e9"), "ISO-8859-1", false, true), QByteArray("caf\xe9"));
}

void EncodersTest::longTextIsSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("prefix"); // plain text expected before the first encoded-word

    QString cyrillic;
    for (int i = 0; i < 40; ++i) {
        // Cycles through the 32 letters from U+0430 to U+044F, each two bytes long in UTF-8.
        cyrillic += QChar(0x0430 + i % 32);
    }
    QString latin1;
    for (int i = 0; i < 30; ++i) {
        latin1 += QStringLiteral("\u00e9t\u00e9 ");
    }
    QString emoji;
    for (int i = 0; i < 30; ++i) {
        // U+1F600 is four bytes in UTF-8 and two QChars, so a cut can go wrong both by byte and by
        // code unit.
        emoji += QString::fromUtf8("\xf0\x9f\x98\x80");
    }
    QString japanese;
    for (int i = 0; i < 40; ++i) {
        japanese += QChar(0x65e5);
        japanese += QChar(0x672c);
    }

    // The frame "=?utf-8?B?" and "?=" takes 12 of the 75 characters. The 63 left hold 15 full
    // base64 groups, that is 45 bytes, an odd number: filling words by bytes alone would split a
    // two-byte letter.
    QTest::newRow("UTF-8 B words cut between two-byte characters")
        << QStringLiteral("Subject text ") + cyrillic + cyrillic << QByteArray("utf-8") << QStringLiteral("Subject text ");
    QTest::newRow("Latin-1 Q words keep their spaces") << latin1.trimmed() << QByteArray("ISO-8859-1") << QString();
    QTest::newRow("surrogate pairs are not cut") << emoji << QByteArray("utf-8") << QString();
    // ISO-2022-JP switches character sets by escape sequences. Every word is decoded from the
    // initial ASCII state, so each must switch to Japanese itself and back before it ends.
    QTest::newRow("ISO-2022-JP pieces each end in ASCII")
        << QStringLiteral("Re: ") + japanese << QByteArray("ISO-2022-JP") << QStringLiteral("Re: ");
    QTest::newRow("plain word after the span stays")
        << cyrillic + QStringLiteral(" ") + cyrillic + QStringLiteral(" end") << QByteArray("utf-8") << QString();
}

void EncodersTest::longTextIsSplit()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(QString, prefix);

    const QByteArray encoded = toEncodedWords(text, charset, false, false);
    const QList<QByteArray> words = encodedWordsOf(encoded);
    // Makes sure that the text was split at all; otherwise the checks on the cuts would prove
    // nothing.
    QVERIFY2(words.size() > 1, encoded.constData());
    for (const QByteArray &word : words) {
        // RFC 2047 limits an encoded-word to 75 characters, counting charset, encoding, text and
        // delimiters.
        QVERIFY2(word.size() <= 75, word.constData());
        // These texts all fit their charset, so no word may fall back to UTF-8.
        QVERIFY2(word.startsWith("=?" + charset + '?'), word.constData());
    }
    QVERIFY(encoded.startsWith(prefix.toLatin1()));
    QVERIFY(!encoded.contains("?==?")); // adjacent words are separated by one space
    // Two spaces between words would be dropped by a decoder just like one, so reading back cannot
    // notice them; hence the direct check.
    QVERIFY(!encoded.contains("?=  =?"));
    for (const char c : encoded) {
        QVERIFY(static_cast<unsigned char>(c) < 0x80 && c != '\n' && c != '\r');
    }
    QString decoded;
    QVERIFY2(decodeEncodedWords(encoded, decoded), encoded.constData());
    QCOMPARE(decoded, text);

    // The second reading uses the library's own decoder, so its writer and its reader are held to
    // agree. The charset it reports is not checked.
    QByteArray usedCharset;
    QCOMPARE(Tamber::decodeRFC2047String(encoded, usedCharset), text);
}

void EncodersTest::loneSurrogatesBecomeReplacementCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    const QChar replacement(QChar::ReplacementCharacter);
    // U+D83D is the first half of a surrogate pair. Alone it is no character and has no UTF-8
    // form, so U+FFFD is expected in its place.
    QTest::newRow("one word ending in a high surrogate")
        << QStringLiteral("caf\u00e9") + QChar(0xd83d) << QStringLiteral("caf\u00e9") + replacement;
    // The low half comes first, so the two do not form a pair and each is replaced on its own.
    QTest::newRow("a reversed pair") << QString(QChar(0xde00)) + QChar(0xd83d) << QString(replacement) + replacement;
    QString broken;
    QString repaired;
    for (int i = 0; i < 30; ++i) {
        // U+B068 and the replacement for U+DE78 take three bytes each in UTF-8, 180 for the 30
        // rounds, far beyond the 45 that fit one word.
        broken += QChar(0xb068);
        broken += QChar(0xde78);
        repaired += QChar(0xb068);
        repaired += replacement;
    }
    QTest::newRow("several words, a lone surrogate at every cut") << broken << repaired;
}

// A codec given a state holds a trailing surrogate back; none may be lost
// where a word ends, and the writing must be the same on the next round.
void EncodersTest::loneSurrogatesBecomeReplacementCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    const QByteArray encoded = toEncodedWords(text, QByteArrayLiteral("utf-8"), true, false);
    QString decoded;
    QVERIFY2(decodeEncodedWords(encoded, decoded), encoded.constData());
    QCOMPARE(decoded, readBack);
    // The decoded text now holds real U+FFFD characters. Encoding it again must give the same
    // bytes, so a message that is read and written once more does not change.
    QCOMPARE(toEncodedWords(decoded, QByteArrayLiteral("utf-8"), true, false), encoded);

    const QByteArray extended = toExtendedParameterValue(text, QByteArrayLiteral("utf-8"));
    // Every row ends in a lone surrogate, and EF BF BD is U+FFFD in UTF-8, so this ending shows
    // that the last code unit was not lost.
    QVERIFY2(extended.endsWith("%EF%BF%BD"), extended.constData());
}

void EncodersTest::lineBreaksTravelEncoded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("allow8Bit");
    QTest::addColumn<QByteArray>("expected");

    // Written raw, the line feed would start a new header line "Bcc: x". It forces encoding
    // although the text is ASCII, becomes =0A, and does not end the word: "a", LF and "Bcc:" go in
    // together, and only the x after the space stays outside.
    QTest::newRow("LF in an ASCII subject, Q") << QStringLiteral("a\nBcc: x") << QByteArray("ISO-8859-1") << false
                                               << QByteArray("=?ISO-8859-1?Q?a=0ABcc=3A?= x");
    // The word is "b", CR, LF, "c": the bytes 62 0D 0A 63 give Yg0KYw==.
    QTest::newRow("CR LF, B") << QStringLiteral("a b\r\nc") << QByteArray("utf-8") << false
                              << QByteArray("a =?utf-8?B?Yg0KYw==?=");
    // Permission for 8-bit output covers bytes above 0x7F but not line breaks. Without the LF,
    // eightBitAllowed() expects this word raw.
    QTest::newRow("LF with eight-bit allowed is still encoded")
        << QStringLiteral("caf\u00e9\nx") << QByteArray("utf-8") << true << QByteArray("=?utf-8?B?Y2Fmw6kKeA==?=");
}

void EncodersTest::lineBreaksTravelEncoded()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    QFETCH(bool, allow8Bit);
    QFETCH(QByteArray, expected);

    const QByteArray encoded = toEncodedWords(text, charset, false, allow8Bit);
    QCOMPARE(encoded, expected);
    QVERIFY(!encoded.contains('\n') && !encoded.contains('\r'));
    QString decoded;
    QVERIFY(decodeEncodedWords(encoded, decoded));
    QCOMPARE(decoded, text);
    QByteArray usedCharset;
    QCOMPARE(Tamber::decodeRFC2047String(encoded, usedCharset), text);

    // The same text inside a quoted display name. The exact bytes are left open here; what counts
    // is that no line break gets out.
    const QByteArray address = toEncodedAddressText(QStringLiteral("\"") + text + QStringLiteral("\" <a@b>"), charset);
    QVERIFY(!address.contains('\n') && !address.contains('\r'));
}

void EncodersTest::arbitraryTextReadsBack_data()
{
    // None but UTF-8 can hold all the characters drawn below, so the other rows also cover the
    // switch to UTF-8 for single texts.
    QTest::addColumn<QByteArray>("charset");
    QTest::newRow("utf-8") << QByteArray("utf-8");
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1");
    QTest::newRow("ISO-8859-15") << QByteArray("ISO-8859-15");
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R");
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS");
    QTest::newRow("ISO-2022-JP") << QByteArray("ISO-2022-JP");
}

// Texts of every length mixing ASCII, spaces, line breaks and characters of
// several scripts: the output is 7-bit without line breaks, every
// encoded-word keeps to 75 characters, and each word decodes on its own.
void EncodersTest::arbitraryTextReadsBack()
{
    QFETCH(QByteArray, charset);
    // The space stands twice to be drawn twice as often. '_' and '=' have a meaning of their own
    // in Q encoding and must be escaped there. There is no '?', so plain text cannot look like an
    // encoded-word to the strict reader.
    static const char16_t pool[] = {u'a', u'Z', u'0', u' ', u' ', u'\t', u'\n', u'\r', u',', u'_', u'=',
                                    0x00e9, 0x00fc, 0x20ac, 0x0436, 0x65e5, 0x3042};
    // The fixed seed gives the same texts in every run and for every charset, so a failure can be
    // repeated.
    QRandomGenerator random(2047);
    for (int round = 0; round < 300; ++round) {
        QString text;
        // The bound is exclusive: lengths run from 0 to 119, the empty text among them.
        const int length = int(random.bounded(120));
        for (int i = 0; i < length; ++i) {
            text += QChar(pool[random.bounded(int(sizeof(pool) / sizeof(pool[0])))]);
        }
        if (random.bounded(4) == 0) {
            text += QString::fromUtf8("\xf0\x9f\x98\x80"); // outside every charset but UTF-8
        }
        const QByteArray encoded = toEncodedWords(text, charset, false, false);
        for (const char c : encoded) {
            QVERIFY(static_cast<unsigned char>(c) < 0x80 && c != '\n' && c != '\r');
        }
        // A text that needed no encoding has no words, and the loop passes; reading back below
        // still covers it.
        for (const QByteArray &word : encodedWordsOf(encoded)) {
            QVERIFY2(word.size() <= 75, word.constData());
        }
        QString decoded;
        QVERIFY2(decodeEncodedWords(encoded, decoded), encoded.constData());
        QCOMPARE(decoded, text);
    }
}

void EncodersTest::encodedAddressText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("structure stays plain, the run is encoded")
        << QStringLiteral("\"M\u00fcller, Hans\" <h@host>") << QByteArray("\"=?utf-8?B?TcO8bGxlcg==?=, Hans\" <h@host>");
    QTest::newRow("ASCII address unchanged") << QStringLiteral("John <j@example.org>")
                                             << QByteArray("John <j@example.org>");
    // The run ends before the space and the bracket, so each address remains complete between its
    // separators.
    QTest::newRow("several addresses") << QStringLiteral("\u00e9 <a@b>, c <d@e>")
                                       << QByteArray("=?utf-8?B?w6k=?= <a@b>, c <d@e>");
    QTest::newRow("empty") << QString() << QByteArray();
}

void EncodersTest::encodedAddressText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(toEncodedAddressText(text, "utf-8"), expected);
}

void EncodersTest::extendedParameterValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ASCII file name stays") << QStringLiteral("report.pdf") << QByteArray("utf-8")
                                           << QByteArray("report.pdf");
    // Once the extended form is used, the dot is escaped as %2E too, though the same dot stays
    // plain in "report.pdf".
    QTest::newRow("UTF-8 file name, dot escaped") << QStringLiteral("Gr\u00fc\u00dfe.txt") << QByteArray("utf-8")
                                                  << QByteArray("utf-8''Gr%C3%BC%C3%9Fe%2Etxt");
    // A space does not call for the extended form, but once another character does, it is escaped
    // as well, as the %20 of the next row shows.
    QTest::newRow("space alone needs no extended form") << QStringLiteral("a b") << QByteArray("us-ascii")
                                                        << QByteArray("a b");
    // The form is charset, two apostrophes with an empty language between them, then the value.
    // The percent sign becomes %25, or a decoder would take it for the start of an escape.
    QTest::newRow("Latin-1 value") << QStringLiteral("\u00e9 %") << QByteArray("ISO-8859-1")
                                   << QByteArray("ISO-8859-1''%E9%20%25");
    QTest::newRow("CR LF cannot break the header") << QStringLiteral("a\r\nb") << QByteArray("us-ascii")
                                                   << QByteArray("us-ascii''a%0D%0Ab");
    QTest::newRow("TAB is escaped") << QStringLiteral("a\tb") << QByteArray("utf-8") << QByteArray("utf-8''a%09b");
    QTest::newRow("DEL is escaped") << QStringLiteral("a\x7f") << QByteArray("utf-8") << QByteArray("utf-8''a%7F");
    QTest::newRow("NUL does not hide later bytes")
        << QStringLiteral("a") + QChar(0) + QStringLiteral("\u00e9") << QByteArray("utf-8")
        << QByteArray("utf-8''a%00%C3%A9");
    QTest::newRow("backslash is escaped") << QStringLiteral("\u00e9\\") << QByteArray("utf-8")
                                          << QByteArray("utf-8''%C3%A9%5C");
    // The apostrophe may stay because a reader splits at the first pair, which follows the
    // charset.
    QTest::newRow("asterisk and apostrophe stay") << QStringLiteral("\u00e9*'") << QByteArray("utf-8")
                                                  << QByteArray("utf-8''%C3%A9*'");
    QTest::newRow("empty value") << QString() << QByteArray("utf-8") << QByteArray();
}

void EncodersTest::extendedParameterValue()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, expected);
    const QByteArray encoded = toExtendedParameterValue(value, charset);
    QCOMPARE(encoded, expected);

    // RFC 2231 percent-decoding gives the value back
    const int quotes = encoded.indexOf("''");
    // Decodes only when the text before the apostrophes is the charset, so a plain value is left
    // alone. For "utf-8''a%09b" the pair is at 5, left(5) is "utf-8", and the value starts at 7.
    if (quotes >= 0 && encoded.left(quotes) == charset) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.mid(quotes + 2));
        QCOMPARE(QTextCodec::codecForName(charset)->toUnicode(bytes), value);
    }
}

QTEST_GUILESS_MAIN(EncodersTest)
#include "tst_encoders.moc"
