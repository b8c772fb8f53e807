// Checking signatures: multipart/signed of OpenPGP (RFC 3156 section 5)
// and S/MIME (RFC 8551 section 3.5), and S/MIME signed-data, made by gpg,
// gpgsm and openssl; the bytes a signature covers; no network.
#include <ostrel/content.h>
#include <ostrel/crypto.h>

#include <QFileInfo>
#include <QTest>

#include "fixturehome.h"

using Ostrel::Crypto::Context;
using Ostrel::Crypto::Layer;
using Ostrel::Crypto::Report;
using Ostrel::Crypto::Signature;

// Checks the verdicts, the signed bytes and the treatment of single nodes for signed messages,
// against what is known of each fixture. One fixture home is filled before the tests and all of
// them read from it. A test parses a message, opens a Context of its own on the home's directory
// and asks for results: examine() gives a Report with the layers of the whole message, verify()
// and decrypt() give the Layer of the one node passed in. The tests then read the layer's outcome,
// its signatures and, for opaque signed data, the content it carried.
class VerificationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test function, so the fixtures exist before a test
    // asks m_home for a message.
    void initTestCase() { MAKE_FIXTURES(m_home); }

    void verdicts_data();
    void verdicts();
    void signedBytesAreTheSignedEntity_data();
    void signedBytesAreTheSignedEntity();
    void opaqueSignedDataHoldsItsContent();
    void verifyTakesOneNode();
    void nodesOfOtherKindsAreNotSupported();
    void nothingAsksTheNetwork();

private:
    // One instance serves the whole run; tests must not change its files, because later tests read
    // the same home.
    FixtureHome m_home;
};

void VerificationTest::verdicts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("signer"); // a user id of the key, empty when unknown
    QTest::addColumn<bool>("senderListed");
    QTest::addColumn<bool>("smime");
    const struct {
        const char *fixture;
        Signature::Status status;
        const char *signer;
        bool senderListed;
        bool smime;
    } rows[] = {
        {"pgp-signed", Signature::Valid, "Alice Example <alice@example.org>", true, false},
        {"pgp-signed-tampered", Signature::Bad, "Alice Example <alice@example.org>", true, false},
        {"pgp-signed-nested", Signature::Valid, "Alice Example <alice@example.org>", true, false},
        {"pgp-signed-unknown-key", Signature::NoPublicKey, "", false, false},
        {"pgp-signed-expired-key", Signature::KeyExpired, "Eve Expired <eve@example.org>", true, false},
        {"pgp-signed-revoked-key", Signature::KeyRevoked, "Frank Revoked <frank@example.org>", true, false},
        {"pgp-signed-untrusted", Signature::KeyNotTrusted, "Grace Untrusted <grace@example.com>", true, false},
        {"pgp-signed-from-mismatch", Signature::Valid, "Alice Example <alice@example.org>", false, false},
        {"smime-signed-openssl", Signature::Valid, "<bob@example.net>", true, true},
        {"smime-signed-gpgsm", Signature::Valid, "<bob@example.net>", true, true},
        {"smime-opaque-openssl", Signature::Valid, "<bob@example.net>", true, true},
    };
    // Each fixture runs twice, once for each way of storing line ends, with the same expected
    // values: the verdict must not depend on how the message was stored. Eleven fixtures give 22
    // rows.
    for (const auto &row : rows) {
        for (const bool crlf : {false, true}) {
            // The status travels as an int, so the enum needs no metatype registration; verdicts()
            // casts it back.
            QTest::addRow("%s, %s", row.fixture, crlf ? "stored with CR LF" : "stored with LF")
                << QString::fromLatin1(row.fixture) << crlf << int(row.status) << QString::fromUtf8(row.signer)
                << row.senderListed << row.smime;
        }
    }
}

void VerificationTest::verdicts()
{
    QFETCH(QString, fixture);
    QFETCH(bool, crlf);
    QFETCH(int, status);
    QFETCH(QString, signer);
    QFETCH(bool, senderListed);
    QFETCH(bool, smime);

    // The layers refer to nodes of this message, so it is declared before the report and thus
    // destroyed after it.
    const std::unique_ptr<Ostrel::Message> message = FixtureHome::parseFrozen(m_home.message(fixture, crlf));
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    // QCOMPARE leaves the function when it fails, so this size check also guards the first() below
    // against an empty list. The check of signatures() further down does the same.
    QCOMPARE(report.layers().size(), 1);
    const Layer layer = report.layers().first();
    QCOMPARE(layer.kind(), Layer::Signed);
    QCOMPARE(layer.protocol(), smime ? Ostrel::Crypto::Protocol::SMime : Ostrel::Crypto::Protocol::OpenPGP);
    QCOMPARE(layer.outcome(), Layer::Done);
    QCOMPARE(layer.depth(), 1);
    QVERIFY(!layer.isInsideEncryption());
    QCOMPARE(layer.signatures().size(), 1);
    const Signature signature = layer.signatures().first();
    // The names are compared instead of the numbers, so that a failure prints readable words.
    QCOMPARE(Signature::statusName(signature.status()), Signature::statusName(Signature::Status(status)));
    QCOMPARE(signature.isSenderListed(), senderListed);
    // Only the status decides here, not the sender. The row "pgp-signed-from-mismatch" is Valid
    // with senderListed false, and its report still counts as fully verified; a caller who cares
    // about the sender has to ask isSenderListed() as well.
    QCOMPARE(report.isFullyVerified(), status == Signature::Valid);
    // This holds for an unknown key too: the signature still says which key made it, although no
    // user id can be given.
    QVERIFY(!signature.fingerprint().isEmpty());
    // gpg gives neither time nor hash for a bad signature.
    QCOMPARE(signature.creationTime().isValid(), status != Signature::Bad);
    QCOMPARE(signature.hashAlgorithm(), status != Signature::Bad ? QStringLiteral("SHA256") : QString());
    if (signer.isEmpty()) {
        QVERIFY(signature.userIds().isEmpty());
    } else {
        // The signer needs to be only one of the key's user ids, since a key may carry several. On
        // failure the whole list is printed, joined by "|".
        QVERIFY2(signature.userIds().contains(signer), qPrintable(signature.userIds().join(QLatin1Char('|'))));
    }
    // An error text goes with every status but Valid, so an empty one can be relied on to mean
    // that nothing was wrong.
    if (status == Signature::Valid) {
        QVERIFY(signature.errorString().isEmpty());
    } else {
        QVERIFY(!signature.errorString().isEmpty());
    }
    // Checking changes nothing that the message writes.
    QCOMPARE(message->encodedContent(), Ostrel::CRLFtoLF(m_home.message(fixture)));
}

void VerificationTest::signedBytesAreTheSignedEntity_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("signedFile");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("frozen");
    // Three kinds of signed entity, two line ends and two ways of reading give twelve rows. Within
    // each kind the expected file is the same, so neither storage nor earlier reading may change a
    // byte.
    for (const bool crlf : {false, true}) {
        for (const bool frozen : {true, false}) {
            const char *how = frozen ? "frozen" : "read for the text first";
            const char *ends = crlf ? "CR LF" : "LF";
            QTest::addRow("a leaf, %s, %s", ends, how) << "pgp-signed" << "work/pgp-signed.signed" << crlf << frozen;
            QTest::addRow("a multipart with transport padding, preamble and epilogue, %s, %s", ends, how)
                << "pgp-signed-nested" << "work/pgp-signed-nested.signed" << crlf << frozen;
            QTest::addRow("an S/MIME multipart, %s, %s", ends, how)
                << "smime-signed-gpgsm" << "work/smime-gpgsm.signed" << crlf << frozen;
        }
    }
}

void VerificationTest::signedBytesAreTheSignedEntity()
{
    QFETCH(QString, fixture);
    QFETCH(QString, signedFile);
    QFETCH(bool, crlf);
    QFETCH(bool, frozen);
    std::unique_ptr<Ostrel::Message> message;
    if (frozen) {
        message = FixtureHome::parseFrozen(m_home.message(fixture, crlf));
    } else {
        // Not frozen, and every text decoded for reading before the check:
        // what nobody changed is still written as it was read.
        message.reset(new Ostrel::Message);
        message->setContent(Ostrel::CRLFtoLF(m_home.message(fixture, crlf)));
        message->parse();
        // The call matters as much as the check: readableText() makes the message decode its text
        // before the signed bytes are asked for.
        QVERIFY(!message->textContent()->readableText().isEmpty());
    }
    // The two children are the signed entity and its signature, in this order, which is why
    // first() below is what the signature covers.
    QCOMPARE(message->contents().size(), 2);
    // Exactly the bytes that gpg and gpgsm signed.
    QCOMPARE(Ostrel::Crypto::signedBytes(message->contents().first()), m_home.file(signedFile));
    // A null node is allowed and gives an empty array.
    QVERIFY(Ostrel::Crypto::signedBytes(nullptr).isEmpty());
    Context context(m_home.homeDirectory());
    // Comparing bytes shows that they match the file; this shows that the verdict agrees in both
    // ways of reading.
    QCOMPARE(context.examine(message.get()).signatures().first().status(), Signature::Valid);
}

void VerificationTest::opaqueSignedDataHoldsItsContent()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("smime-opaque-openssl")));
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    QCOMPARE(report.layers().size(), 1);
    // Opaque signed data carries its content inside the signature structure, so the layer hands it
    // out as a message of its own, held by a shared pointer.
    const QSharedPointer<Ostrel::Message> content = report.layers().first().content();
    QVERIFY(content);
    QVERIFY(content->contentType()->isMimeType("multipart/mixed"));
    QCOMPARE(content->contents().size(), 2);
    QCOMPARE(content->contents().at(0)->decodedText(true), QStringLiteral("The text of a signed multipart."));
    // The length is passed because the first byte is NUL; without it the array would end there and
    // be empty.
    QCOMPARE(content->contents().at(1)->decodedContent(), QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10));
    // The content came out of a signature, not out of encryption, so it must not be reported as
    // decrypted.
    QVERIFY(!report.isDecryptedNode(content.data()));
}

void VerificationTest::verifyTakesOneNode()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-signed-nested")));
    Context context(m_home.homeDirectory());
    // Unlike examine(), verify() returns the layer of the given node directly, and node() points
    // back to that node.
    const Layer layer = context.verify(message.get());
    QCOMPARE(layer.outcome(), Layer::Done);
    QCOMPARE(layer.node(), message.get());
    QCOMPARE(layer.signatures().size(), 1);
    QCOMPARE(layer.signatures().first().status(), Signature::Valid);
    QCOMPARE(layer.signatures().first().fingerprint(), m_home.fingerprint(QStringLiteral("alice")));
    QVERIFY(layer.signatures().first().isSenderListed());
}

void VerificationTest::nodesOfOtherKindsAreNotSupported()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-signed-nested")));
    Context context(m_home.homeDirectory());
    // In this fixture the first child is itself a multipart, but not a signed one, so there is
    // nothing in it for verify() to check.
    Ostrel::Content *text = message->contents().first();
    QCOMPARE(context.verify(text).outcome(), Layer::NotSupported);
    // The reverse case: a signed node holds nothing encrypted, so decrypt() declines it with an
    // outcome of its own instead of a failure.
    QCOMPARE(context.decrypt(message.get()).outcome(), Layer::NotSupported);
    QCOMPARE(context.verify(nullptr).outcome(), Layer::NotSupported);
    // S/MIME signed-data is checked, not decrypted.
    const std::unique_ptr<Ostrel::Message> opaque =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("smime-opaque-openssl")));
    QCOMPARE(context.decrypt(opaque.get()).outcome(), Layer::NotSupported);
    QCOMPARE(context.verify(opaque.get()).outcome(), Layer::Done);
    // A multipart/signed without its signature is a result, not a crash.
    const std::unique_ptr<Ostrel::Message> broken = FixtureHome::parseFrozen(
        "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=b\n\n"
        "--b\nContent-Type: text/plain\n\nno signature follows\n--b--\n");
    // The boundary encloses one part only. The layer still appears in the report as Malformed, so
    // a caller sees that a signature was announced, and the report cannot pass as verified.
    const Report report = context.examine(broken.get());
    QCOMPARE(report.layers().size(), 1);
    QCOMPARE(report.layers().first().outcome(), Layer::Malformed);
    QVERIFY(!report.isFullyVerified());
}

void VerificationTest::nothingAsksTheNetwork()
{
    // The home's gpg.conf asks for keys from a key server; an unknown key is
    // still only reported, and no dirmngr is started to fetch it.
    QVERIFY(m_home.file(QStringLiteral("home/gpg.conf")).contains("auto-key-retrieve"));
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-signed-unknown-key")));
    Context context(m_home.homeDirectory());
    // This has to run before the socket is looked up, since it is the step that could have started
    // dirmngr.
    QCOMPARE(context.examine(message.get()).signatures().first().status(), Signature::NoPublicKey);
    QByteArray socket;
    QCOMPARE(FixtureHome::run(QStringLiteral("gpgconf"),
                              {QStringLiteral("--homedir"), m_home.homeDirectory(), QStringLiteral("--list-dirs"),
                               QStringLiteral("dirmngr-socket")},
                              QByteArray(), &socket),
             0);
    // gpgconf ends the path with a line feed. Without trimmed() the name would match no file and
    // the check would pass whatever happened.
    QVERIFY2(!QFileInfo::exists(QString::fromLocal8Bit(socket.trimmed())), socket.constData());
}

QTEST_GUILESS_MAIN(VerificationTest)
#include "tst_verification.moc"
