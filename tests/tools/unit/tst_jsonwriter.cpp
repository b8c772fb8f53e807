// The streamed JSON writer of "ostrel json": tools/ostrel/jsonwriter.cpp.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "jsonwriter.h"

using OstrelTool::JsonWriter;

namespace {

// Collects a whole document in one array. The writer may call the sink several times, so the
// lambda appends instead of assigning, and finish() has to come before the return so that the text
// is complete.
QByteArray written(const QJsonValue &value, JsonWriter::Layout layout)
{
    QByteArray out;
    JsonWriter writer([&out](const QByteArray &bytes) { out += bytes; }, layout);
    writer.writeValue(value);
    writer.finish();
    return out;
}

// The keys go in out of order ("b" before "a"), since QJsonObject keeps them sorted and the output
// has to follow that. The numbers cover zero, a negative, a fraction, an exponent and 2147483648,
// one more than a 32-bit int holds. Empty containers sit beside filled ones because indentation
// treats them differently.
QJsonObject sampleObject()
{
    QJsonObject inner;
    inner.insert(QStringLiteral("empty array"), QJsonArray());
    inner.insert(QStringLiteral("empty object"), QJsonObject());
    inner.insert(QStringLiteral("numbers"), QJsonArray{0, -5, 1796112900.0, 0.5, 1e-7, 2147483648.0});
    QJsonObject object;
    object.insert(QStringLiteral("b"), true);
    object.insert(QStringLiteral("a"), QJsonValue());
    object.insert(QStringLiteral("text"), QStringLiteral("Grüße \"quoted\" back\\slash\ttab\nline \U0001F600"));
    object.insert(QStringLiteral("inner"), inner);
    object.insert(QStringLiteral("list"), QJsonArray{QStringLiteral("x"), QJsonObject{{QStringLiteral("k"), 1}}});
    return object;
}

} // namespace

class JsonWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutOfQJsonDocument_data();
    void layoutOfQJsonDocument();
    void controlsEscaped_data();
    void controlsEscaped();
    void documentWrittenPieceByPiece();
};

void JsonWriterTest::layoutOfQJsonDocument_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("indented") << false;
    QTest::newRow("compact") << true;
}

// Apart from the escapes, the text is the one QJsonDocument writes, so that the output
// of "ostrel json" did not change when it began to stream.
void JsonWriterTest::layoutOfQJsonDocument()
{
    QFETCH(bool, compact);
    const QJsonDocument document(sampleObject());
    QByteArray expected = document.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
    // QJsonDocument ends only its indented form with a line end, while the writer ends both
    // layouts with one, so the compact text gets it here.
    if (!expected.endsWith('\n')) {
        expected += '\n';
    }
    QCOMPARE(written(sampleObject(), compact ? JsonWriter::Layout::Compact : JsonWriter::Layout::Indented),
             expected);
}

void JsonWriterTest::controlsEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("C0 controls") << QStringLiteral("\x1b[31m\x01\b\f\r") << QByteArray("\"\\u001b[31m\\u0001\\b\\f\\r\"");
    QTest::newRow("DEL") << QStringLiteral("a\x7f") << QByteArray("\"a\\u007f\"");
    QTest::newRow("C1 control sequence introducer")
        << QStringLiteral("\u009b31m") << QByteArray("\"\\u009b31m\"");
    // U+0080 and U+009F are the two ends of the escaped range; the no-break space in the next row,
    // U+00A0, is the first character past it and stays plain UTF-8.
    QTest::newRow("first and last C1 controls")
        << QStringLiteral("\u0080\u009f") << QByteArray("\"\\u0080\\u009f\"");
    QTest::newRow("no-break space is text") << QStringLiteral("\u00a0") << QByteArray("\"\xc2\xa0\"");
    // A lone surrogate has no UTF-8 form, so U+FFFD (EF BF BD) takes its place.
    QTest::newRow("unpaired surrogate") << QString(QChar(0xd800)) << QByteArray("\"\xef\xbf\xbd\"");
    // Low before high is no pair, so each half is replaced on its own and two U+FFFD come out. The
    // expected literal is split before "b" because b is a hex digit and would otherwise be read as
    // part of \xbd.
    QTest::newRow("low surrogate first") << QStringLiteral("a") + QChar(0xdc00) + QChar(0xd800) + QStringLiteral("b")
                                         << QByteArray("\"a\xef\xbf\xbd\xef\xbf\xbd" "b\"");
    QTest::newRow("surrogate pair is a character") << QStringLiteral("\U0001F600") << QByteArray("\"\xf0\x9f\x98\x80\"");
    QTest::newRow("noncharacters U+FFFE and U+FDD0")
        << QStringLiteral("\ufffe\ufdd0\ufdef") << QByteArray("\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"");
    // This character takes two UTF-16 units but gives a single U+FFFD: the pair is joined before
    // it is judged.
    QTest::newRow("noncharacter beyond the first plane") << QStringLiteral("\U0010FFFF")
                                                         << QByteArray("\"\xef\xbf\xbd\"");
    QTest::newRow("U+FDF0 and U+FFFD are characters") << QStringLiteral("\ufdf0\ufffd")
                                                      << QByteArray("\"\xef\xb7\xb0\xef\xbf\xbd\"");
}

void JsonWriterTest::controlsEscaped()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QCOMPARE(written(text, JsonWriter::Layout::Compact), json + '\n');
}

void JsonWriterTest::documentWrittenPieceByPiece()
{
    QVector<int> pieces;
    QByteArray out;
    {
        JsonWriter writer(
            [&](const QByteArray &bytes) {
                pieces.append(bytes.size());
                out += bytes;
            },
            JsonWriter::Layout::Compact);
        writer.beginObject();
        writer.writeName(QStringLiteral("parts"));
        writer.beginArray();
        // Five-digit entries such as {"path":"12345"} take 17 bytes with their comma, so the
        // document grows to about 329,000 bytes, enough to need several pieces.
        for (int i = 0; i < 20000; ++i) {
            writer.writeValue(QJsonObject{{QStringLiteral("path"), QString::number(i)}});
        }
        writer.endArray();
        writer.endObject();
        writer.finish();
    }
    QVERIFY(pieces.size() > 2);
    // Stops before the last piece, so the bound is checked on the others only.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        QVERIFY(pieces.at(i) < 80 * 1024);
    }
    // Invalid JSON would parse to a null document and a count of 0, so 20000 shows that the joined
    // pieces form one whole document.
    QCOMPARE(int(QJsonDocument::fromJson(out).object().value(QStringLiteral("parts")).toArray().size()), 20000);
}

QTEST_GUILESS_MAIN(JsonWriterTest)
#include "tst_jsonwriter.moc"
