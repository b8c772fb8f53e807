// The checks of a base64 body's bytes (RFC 2045 section 6.8), which take
// runs of base64 characters and line feeds many bytes at a time: the
// defects they report stand where they did byte by byte.
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/defect.h>

#include <memory>

using namespace Ostrel;

class BodyChecksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void base64CharactersCountedAtEveryLength();
    void base64InvalidCharacterAtEveryOffset();
};

namespace {

// Base64 characters in lines of 76, as encoders write them.
QByteArray base64Lines(int characters)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray body;
    for (int i = 0; i < characters; ++i) {
        body += alphabet[(i * 7) % 64];
        if (i % 76 == 75) {
            body += '\n';
        }
    }
    return body + '\n';
}

QVector<Defect> bodyDefects(const QByteArray &body)
{
    std::unique_ptr<Content> part(new Content);
    part->setContent("Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n" + body);
    part->parse();
    part->decodedContent();
    return part->defects();
}

const Defect *find(const QVector<Defect> &defects, Defect::Kind kind)
{
    for (const Defect &defect : defects) {
        if (defect.kind() == kind) {
            return &defect;
        }
    }
    return nullptr;
}

} // namespace

// The count of characters decides the padding: a lone last character, or
// two or three without the "=" they need, whatever the length.
void BodyChecksTest::base64CharactersCountedAtEveryLength()
{
    for (int characters = 0; characters <= 200; ++characters) {
        const QVector<Defect> defects = bodyDefects(base64Lines(characters));
        const int remainder = characters % 4;
        QCOMPARE(find(defects, Defect::TruncatedBase64Quantum) != nullptr, remainder == 1);
        QCOMPARE(find(defects, Defect::InvalidBase64Padding) != nullptr, remainder == 2 || remainder == 3);
        QVERIFY(!find(defects, Defect::InvalidBase64Character));
    }
}

void BodyChecksTest::base64InvalidCharacterAtEveryOffset()
{
    const QByteArray body = base64Lines(160);
    for (int at = 0; at < body.size(); ++at) {
        for (const char invalid : {'*', '\xe9', '\0'}) {
            QByteArray broken = body;
            broken.insert(at, invalid);
            const QVector<Defect> defects = bodyDefects(broken);
            const Defect *defect = find(defects, Defect::InvalidBase64Character);
            QVERIFY(defect);
            QCOMPARE(defect->offset(), qsizetype(at));
            QCOMPARE(defect->count(), 1);
        }
    }
}

QTEST_GUILESS_MAIN(BodyChecksTest)
#include "tst_bodychecks.moc"
