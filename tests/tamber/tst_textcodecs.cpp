// Every charset the text codecs must know, under either Qt: the Qt 5 build
// takes QTextCodec from QtCore, the Qt 6 build from Core5Compat.
#include "tamber/tamber.h"
#include "tamber/textcodecs_p.h"

#include <ostrel/content.h>

#include <QTest>
#include <QTextCodec>

#include <memory>

namespace {

// The bytes of a literal, NUL bytes included.
template<int N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the NUL that the compiler appends, hence the minus one. The length is passed
    // because a QByteArray made from the pointer alone would stop at the first NUL, which in the
    // UTF-16BE row is the very first byte.
    return QByteArray(literal, N - 1);
}

} // namespace

// Covers the codecs from two sides. One table of charset rows feeds both a direct test of the
// codec and a test through a parsed message body, so a failure in the second alone points at the
// message handling. The other tests hold the ASCII shortcuts, firstNonAscii(), isAscii() and
// toUnicode(), against a known position or against Qt's own codec.
class TextCodecsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both _data slots fill the same table, so a charset added to addCharsetRows() is tested on
    // both paths.
    void codecDecodesAndEncodes_data() { addCharsetRows(); }
    void codecDecodesAndEncodes();
    void bodyDecodesInCharset_data() { addCharsetRows(); }
    void bodyDecodesInCharset();
    void firstNonAsciiAtEveryOffset();
    void asciiTextReadsAsTheCodecReadsIt_data();
    void asciiTextReadsAsTheCodecReadsIt();

private:
    static void addCharsetRows();
};

// One short text per charset, with its bytes as Python's codecs write them.
void TextCodecsTest::addCharsetRows()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("text");
    // ESC $ B switches to two-byte characters and ESC ( B back to ASCII; all bytes between them
    // are below 0x80. The escape \x22 is a double quote, the second byte of the ideographic comma.
    QTest::newRow("Japanese, JIS X 0208 between escapes") << QByteArray("ISO-2022-JP")
        << bytes("\x1b$B$3$s$K$A$O!\x22@$3&\x1b(B") << QStringLiteral("\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c");
    // Several second bytes lie in the ASCII range, such as "{", "e" and "L", and must not be read
    // as characters of their own. The literal is split because "e" would extend the hex escape
    // before it.
    QTest::newRow("Japanese, two-byte Shift_JIS") << QByteArray("Shift_JIS")
        << bytes("\x93\xfa\x96{\x8c\xea\x82\xcc\x83" "e\x83L\x83X\x83g") << QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8");
    QTest::newRow("Japanese, EUC-JP") << QByteArray("EUC-JP")
        << bytes("\xc6\xfc\xcb\xdc\xb8\xec") << QStringLiteral("\u65e5\u672c\u8a9e");
    QTest::newRow("Korean, EUC-KR") << QByteArray("EUC-KR")
        << bytes("\xc7\xd1\xb1\xb9\xbe\xee \xc5\xd8\xbd\xba\xc6\xae") << QStringLiteral("\ud55c\uad6d\uc5b4 \ud14d\uc2a4\ud2b8");
    // The final "r" is no letter but the second byte of the third character, A6 72.
    QTest::newRow("traditional Chinese, Big5") << QByteArray("Big5")
        << bytes("\xa4\xa4\xa4\xe5\xa6r") << QStringLiteral("\u4e2d\u6587\u5b57");
    // A8 A6 gives U+00E9, and the four bytes 81 35 FE 32 give U+1E9E; the digits "5" and "2" are
    // the second and fourth of them.
    QTest::newRow("Chinese, GB18030 with two- and four-byte sequences") << QByteArray("GB18030")
        << bytes("\xd6\xd0\xce\xc4 \xa8\xa6 \x81" "5\xfe" "2") << QStringLiteral("\u4e2d\u6587 \u00e9 \u1e9e");
    QTest::newRow("simplified Chinese, GBK") << QByteArray("GBK")
        << bytes("\xd6\xd0\xce\xc4") << QStringLiteral("\u4e2d\u6587");
    QTest::newRow("Russian, KOI8-R") << QByteArray("KOI8-R")
        << bytes("\xf0\xd2\xc9\xd7\xc5\xd4") << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    // The fifth byte, A6, tells this charset from KOI8-R, which has a box-drawing character there.
    QTest::newRow("Ukrainian, KOI8-U") << QByteArray("KOI8-U")
        << bytes("\xf0\xd2\xc9\xd7\xa6\xd4") << QStringLiteral("\u041f\u0440\u0438\u0432\u0456\u0442");
    QTest::newRow("Central European, windows-1250") << QByteArray("windows-1250")
        << bytes("\xa3\xf3" "d\x9f") << QStringLiteral("\u0141\u00f3d\u017a");
    QTest::newRow("Cyrillic, windows-1251") << QByteArray("windows-1251")
        << bytes("\xcf\xf0\xe8\xe2\xe5\xf2") << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    // Byte 80 is the euro sign here but a control character in ISO-8859-1, so the row fails if one
    // codec stands in for the other.
    QTest::newRow("Western, windows-1252 with the euro sign") << QByteArray("windows-1252")
        << bytes("caf\xe9 \x80") << QStringLiteral("caf\u00e9 \u20ac");
    QTest::newRow("Greek, windows-1253") << QByteArray("windows-1253")
        << bytes("\xc5\xeb\xeb\xdc\xe4\xe1") << QStringLiteral("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1");
    QTest::newRow("Turkish, windows-1254") << QByteArray("windows-1254")
        << bytes("\xddstanbul \xf0") << QStringLiteral("\u0130stanbul \u011f");
    QTest::newRow("Hebrew, windows-1255") << QByteArray("windows-1255")
        << bytes("\xf9\xec\xe5\xed") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    QTest::newRow("Arabic, windows-1256") << QByteArray("windows-1256")
        << bytes("\xe3\xd1\xcd\xc8\xc7") << QStringLiteral("\u0645\u0631\u062d\u0628\u0627");
    QTest::newRow("Baltic, windows-1257") << QByteArray("windows-1257")
        << bytes("\xc0\xfeuolas") << QStringLiteral("\u0104\u017euolas");
    QTest::newRow("Vietnamese, windows-1258") << QByteArray("windows-1258")
        << bytes("\xd0\xf5n") << QStringLiteral("\u0110\u01a1n");
    QTest::newRow("Latin-1") << QByteArray("ISO-8859-1")
        << bytes("caf\xe9") << QStringLiteral("caf\u00e9");
    // The same text as in the windows-1250 row, but the last letter is BC here and 9F there.
    QTest::newRow("Latin-2") << QByteArray("ISO-8859-2")
        << bytes("\xa3\xf3" "d\xbc") << QStringLiteral("\u0141\u00f3d\u017a");
    QTest::newRow("Latin-3") << QByteArray("ISO-8859-3")
        << bytes("\xa1\xf8") << QStringLiteral("\u0126\u011d");
    QTest::newRow("Latin-4") << QByteArray("ISO-8859-4")
        << bytes("\xa2\xa3") << QStringLiteral("\u0138\u0156");
    QTest::newRow("Cyrillic, ISO-8859-5") << QByteArray("ISO-8859-5")
        << bytes("\xbf\xe0\xd8\xd2\xd5\xe2") << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    QTest::newRow("Arabic, ISO-8859-6") << QByteArray("ISO-8859-6")
        << bytes("\xe5\xd1\xcd\xc8\xc7") << QStringLiteral("\u0645\u0631\u062d\u0628\u0627");
    QTest::newRow("Greek, ISO-8859-7") << QByteArray("ISO-8859-7")
        << bytes("\xc5\xeb\xeb\xdc\xe4\xe1") << QStringLiteral("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1");
    QTest::newRow("Hebrew, ISO-8859-8") << QByteArray("ISO-8859-8")
        << bytes("\xf9\xec\xe5\xed") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    QTest::newRow("Latin-5") << QByteArray("ISO-8859-9")
        << bytes("\xdd\xf0") << QStringLiteral("\u0130\u011f");
    QTest::newRow("Latin-6") << QByteArray("ISO-8859-10")
        << bytes("\xaf\xbb") << QStringLiteral("\u014a\u0167");
    QTest::newRow("Thai, TIS-620") << QByteArray("TIS-620")
        << bytes("\xca\xc7\xd1\xca\xb4\xd5") << QStringLiteral("\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35");
    QTest::newRow("Latin-7") << QByteArray("ISO-8859-13")
        << bytes("\xc0\xfe") << QStringLiteral("\u0104\u017e");
    QTest::newRow("Latin-8") << QByteArray("ISO-8859-14")
        << bytes("\xd0\xfe\xa2") << QStringLiteral("\u0174\u0177\u1e03");
    // A4 and BD are two of the places where this charset differs from ISO-8859-1, which has the
    // currency sign and the fraction one half there.
    QTest::newRow("Latin-9") << QByteArray("ISO-8859-15")
        << bytes("\xa4\xbd") << QStringLiteral("\u20ac\u0153");
    QTest::newRow("Latin-10") << QByteArray("ISO-8859-16")
        << bytes("\xaa\xba\xa4") << QStringLiteral("\u0218\u0219\u20ac");
    // "+Jjo-" is one shifted sequence: the digits encode the UTF-16 unit 263A and the hyphen after
    // them only ends it. The hyphens before and after the sequence are text.
    QTest::newRow("UTF-7, the example of RFC 2152") << QByteArray("UTF-7")
        << bytes("Hi Mom -+Jjo--!") << QStringLiteral("Hi Mom -\u263a-!");
    QTest::newRow("UTF-8 beyond the BMP") << QByteArray("UTF-8")
        << bytes("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9d\x84\x9e") << QStringLiteral("Gr\u00fc\u00dfe \U0001d11e");
    // U+1D11E is the pair D834 DD1E. Its second byte, 34, is the character "4", kept in a separate
    // literal so that it does not extend the escape.
    QTest::newRow("UTF-16BE with a surrogate pair") << QByteArray("UTF-16BE")
        << bytes("\x00G\x00r\x00\xfc\x00\xdf\x00" "e\x00 \xd8" "4\xdd\x1e") << QStringLiteral("Gr\u00fc\u00dfe \U0001d11e");
    QTest::newRow("UTF-16LE with a surrogate pair") << QByteArray("UTF-16LE")
        << bytes("G\x00r\x00\xfc\x00\xdf\x00" "e\x00 \x00" "4\xd8\x1e\xdd") << QStringLiteral("Gr\u00fc\u00dfe \U0001d11e");
    // The mark FF FE selects little-endian order and must not appear in the text.
    QTest::newRow("UTF-16 after a byte order mark") << QByteArray("UTF-16")
        << bytes("\xff\xfeG\x00r\x00\xfc\x00\xdf\x00" "e\x00 \x00" "4\xd8\x1e\xdd") << QStringLiteral("Gr\u00fc\u00dfe \U0001d11e");
    QTest::newRow("UTF-32BE") << QByteArray("UTF-32BE")
        << bytes("\x00\x00\x00G\x00\x00\x00r\x00\x00\x00\xfc\x00\x00\x00\xdf\x00\x00\x00" "e\x00\x00\x00 \x00\x01\xd1\x1e") << QStringLiteral("Gr\u00fc\u00dfe \U0001d11e");
    // The last \x00 is the top byte of the final character; bytes() removes only the NUL added by
    // the compiler.
    QTest::newRow("UTF-32LE") << QByteArray("UTF-32LE")
        << bytes("G\x00\x00\x00r\x00\x00\x00\xfc\x00\x00\x00\xdf\x00\x00\x00" "e\x00\x00\x00 \x00\x00\x00\x1e\xd1\x01\x00") << QStringLiteral("Gr\u00fc\u00dfe \U0001d11e");
    QTest::newRow("UTF-32 after a byte order mark") << QByteArray("UTF-32")
        << bytes("\xff\xfe\x00\x00G\x00\x00\x00r\x00\x00\x00\xfc\x00\x00\x00\xdf\x00\x00\x00" "e\x00\x00\x00 \x00\x00\x00\x1e\xd1\x01\x00") << QStringLiteral("Gr\u00fc\u00dfe \U0001d11e");
}

void TextCodecsTest::codecDecodesAndEncodes()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, encoded);
    QFETCH(QString, text);
    QTextCodec *const codec = Tamber::textCodecForName(charset);
    // A failed QVERIFY leaves the function, so a missing codec is reported here and not
    // dereferenced below.
    QVERIFY(codec);
    QCOMPARE(codec->toUnicode(encoded), text);
    // Encoders may choose other escapes or byte order marks; the text must come back.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (charset.startsWith("UTF-32")) {
        // The expectation applies to the next comparison only, so it must stay directly before it.
        // Should that comparison pass after all, Qt Test reports an unexpected pass as a failure.
        QEXPECT_FAIL("", "Qt 5 writes a stray character after a surrogate pair in UTF-32", Continue);
    }
#endif
    QCOMPARE(codec->toUnicode(codec->fromUnicode(text)), text);
}

// The whole path of a reader: a base64 text body in the charset.
void TextCodecsTest::bodyDecodesInCharset()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, encoded);
    QFETCH(QString, text);
    Ostrel::Content content;
    // Base64 keeps the NULs and high bytes of the encoded text away from the message syntax, and
    // the double line feed ends the header.
    content.setContent("Content-Type: text/plain; charset=" + charset
                       + "\nContent-Transfer-Encoding: base64\n\n" + encoded.toBase64() + "\n");
    content.parse();
    QCOMPARE(content.decodedText(), text);
}

// The scan reads 128 (with AVX2), 64, 16 and 8 bytes a step: one byte of
// 0x80 or above at each offset of inputs of every length up to over two of
// the widest steps, starting at each alignment, is found where it stands,
// and nothing else is.
void TextCodecsTest::firstNonAsciiAtEveryOffset()
{
    // The largest start, 7, plus the largest length, 280, makes 287, which stays within the 296
    // bytes allocated.
    QByteArray buffer(8 + 2 * 128 + 24 + 8, 'a');
    for (int start = 0; start < 8; ++start) {
        for (int length = 0; length <= 2 * 128 + 24; ++length) {
            // The pointers stay valid while the loops write to the buffer because it is not
            // shared. A copy taken in here would make the next write detach, and the scan would
            // then read the old bytes.
            const char *const begin = buffer.constData() + start;
            const char *const end = begin + length;
            // "Nothing found" is reported as the end pointer, also for length 0, where begin and
            // end are equal.
            QCOMPARE(Tamber::firstNonAscii(begin, end), end);
            QVERIFY(Tamber::isAscii(begin, end));
            for (int at = 0; at < length; ++at) {
                // These are the lowest and highest byte values with the top bit set.
                for (const char high : {char(0x80), char(0xFF)}) {
                    buffer[start + at] = high;
                    QCOMPARE(Tamber::firstNonAscii(begin, end) - begin, qptrdiff(at));
                    QVERIFY(!Tamber::isAscii(begin, end));
                }
                // 0x7F is the highest ASCII value and must not be reported.
                buffer[start + at] = 0x7F;
                QCOMPARE(Tamber::firstNonAscii(begin, end), end);
                // Restores the plain text, as each offset expects no other high byte in the input.
                buffer[start + at] = 'a';
            }
        }
    }
}

// Every codec Qt knows, on every ASCII byte and on texts where ASCII bytes
// switch the modes of stateful charsets: the Latin-1 path gives exactly
// what the codec gives, or is not taken.
void TextCodecsTest::asciiTextReadsAsTheCodecReadsIt_data()
{
    QTest::addColumn<int>("mib");
    // The rows are built at run time, since the set of codecs depends on the Qt in use.
    const QList<int> mibs = QTextCodec::availableMibs();
    for (const int mib : mibs) {
        QTextCodec *const codec = QTextCodec::codecForMib(mib);
        QTest::newRow(codec->name().constData()) << mib;
    }
}

void TextCodecsTest::asciiTextReadsAsTheCodecReadsIt()
{
    QFETCH(int, mib);
    QTextCodec *const codec = QTextCodec::codecForMib(mib);
    QByteArray everyByte;
    // The range includes NUL, ESC, "+" and "~", the bytes that some charsets treat specially.
    for (int byte = 0; byte < 0x80; ++byte) {
        everyByte += char(byte);
    }
    const QByteArray texts[] = {
        everyByte,
        QByteArrayLiteral("plain text\n"),
        QByteArrayLiteral("\x1b$B$3$s\x1b(B after an ISO-2022 escape"),
        QByteArrayLiteral("~{<:Ky2;S{#,~} between HZ shifts"),
        QByteArrayLiteral("Hi Mom -+Jjo--! in UTF-7"),
        QByteArrayLiteral("a yen or a backslash: \\ and a tilde: ~"),
    };
    for (const QByteArray &text : texts) {
        // Codecs for which ASCII bytes are not ASCII text are compared too: UTF-16, for one, joins
        // two bytes into one unit.
        QCOMPARE(Tamber::toUnicode(codec, text), codec->toUnicode(text));
    }
    // Null and empty strings compare equal in QCOMPARE, so whether the result is null needs its
    // own check.
    QCOMPARE(Tamber::toUnicode(codec, QByteArray()).isNull(), codec->toUnicode(QByteArray()).isNull());
    // The writers rely on the other direction too: ASCII text is written as its bytes.
    if (Tamber::keepsAsciiAsIs(codec)) {
        // The caller owns the encoder that makeEncoder() returns. IgnoreHeader keeps it from
        // writing a byte order mark, which would break the comparison.
        const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
        // The size is passed because everyByte starts with a NUL, at which the conversion would
        // otherwise stop.
        QCOMPARE(encoder->fromUnicode(QString::fromLatin1(everyByte.constData(), everyByte.size())), everyByte);
    }
}

QTEST_GUILESS_MAIN(TextCodecsTest)
#include "tst_textcodecs.moc"
