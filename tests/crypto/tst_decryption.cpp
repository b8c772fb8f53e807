// Opening encrypted messages: multipart/encrypted (RFC 3156 section 4) and
// S/MIME enveloped-data (RFC 8551 section 3.3) made by gpg, gpgsm and
// openssl; signatures inside; the nesting limit; text in the clear beside
// decrypted text; errors as results; nothing secret in the log.
#include <ostrel/content.h>
#include <ostrel/crypto.h>

#include <QLoggingCategory>
#include <QMutex>
#include <QTest>

#include "fixturehome.h"

using Ostrel::Crypto::Context;
using Ostrel::Crypto::Layer;
using Ostrel::Crypto::Report;
using Ostrel::Crypto::Signature;

namespace {

// The provider and the log check in passphraseAndPlainTextAreNotLogged() share this constant, so
// the search is for exactly what was handed over.
const QByteArray passphrase = "correct horse battery staple";

// Everything written to Qt's log while a capture lives.
class LogCapture
{
public:
    // Starts with an empty text, so nothing from an earlier capture counts, and keeps the handler
    // it replaces for the destructor.
    LogCapture()
    {
        s_text.clear();
        // Turns on debug output for every category. Messages that are normally filtered out could
        // hold a secret too, and would otherwise never reach the handler.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts the earlier handler back and clears the filter rules, so tests that follow log as
    // usual.
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QByteArray text() const { return s_text.toUtf8(); }

private:
    // Qt takes a plain function pointer as handler, hence a static function and a static text.
    // Captures therefore share one buffer and must not overlap. Messages are only collected, not
    // passed on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_text += message + QLatin1Char('\n'); }
    static QString s_text;
    QtMessageHandler m_previous = nullptr;
};
QString LogCapture::s_text;

} // namespace

class DecryptionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Makes the keys and messages once, before the first test; the other slots read them through
    // m_home.
    void initTestCase() { MAKE_FIXTURES(m_home); }

    void decrypts_data();
    void decrypts();
    void signedInsideEncryptedIsVerified();
    void combinedSignatureIsChecked();
    void unknownRecipientIsAResult();
    void brokenCipherTextIsAResult();
    void nestingIsLimited();
    void readableTextSaysWhatWasEncrypted();
    void unwrappedContentHoldsTheDecryptedEntity();
    // Qt Test runs the slots in the order they are declared. This one has to stay before
    // passphraseAndPlainTextAreNotLogged(), after which the agent may remember the right
    // passphrase and not ask again.
    void wrongPassphraseIsAResult();
    void passphraseAndPlainTextAreNotLogged();

private:
    FixtureHome m_home;
};

// Three fixtures, each with LF and with CR LF line ends, make six rows. The row name carries the
// line end, as in "gpg, CR LF".
void DecryptionTest::decrypts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("smime");
    for (const bool crlf : {false, true}) {
        const char *ends = crlf ? "CR LF" : "LF";
        QTest::addRow("gpg, %s", ends) << "pgp-encrypted" << crlf << false;
        QTest::addRow("openssl smime, %s", ends) << "smime-encrypted-openssl" << crlf << true;
        QTest::addRow("gpgsm, %s", ends) << "smime-encrypted-gpgsm" << crlf << true;
    }
}

void DecryptionTest::decrypts()
{
    QFETCH(QString, fixture);
    QFETCH(bool, crlf);
    QFETCH(bool, smime);
    const std::unique_ptr<Ostrel::Message> message = FixtureHome::parseFrozen(m_home.message(fixture, crlf));
    // Taken before anything is decrypted, to be compared at the end: examining must not write into
    // the message.
    const QByteArray before = message->encodedContent();
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    QCOMPARE(report.layers().size(), 1);
    const Layer layer = report.layers().first();
    QCOMPARE(layer.kind(), Layer::Encrypted);
    QCOMPARE(layer.protocol(), smime ? Ostrel::Crypto::Protocol::SMime : Ostrel::Crypto::Protocol::OpenPGP);
    QCOMPARE(layer.outcome(), Layer::Done);
    QVERIFY(layer.errorString().isEmpty());
    QVERIFY(!layer.recipients().isEmpty());
    QVERIFY(report.hasEncryption());
    // Decryption alone says nothing about who wrote the text, so a layer without a signature must
    // not count as verified.
    QVERIFY(!report.isFullyVerified()); // encrypted, not signed

    // The decrypted entity is a tree of its own: its text and its attachment.
    const QSharedPointer<Ostrel::Message> content = layer.content();
    QVERIFY(content);
    // The report tells nodes of the decrypted tree from those of the message that arrived: true
    // for the root and for the attachment inside it, false for the outer message.
    QVERIFY(report.isDecryptedNode(content.data()));
    QCOMPARE(content->textContent()->decodedText(true), QStringLiteral("The secret text."));
    const QVector<Ostrel::Content *> attachments = content->attachments();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments.first()->contentDisposition()->filename(), QStringLiteral("plan.txt"));
    QVERIFY(report.isDecryptedNode(attachments.first()));
    QVERIFY(!report.isDecryptedNode(message.get()));
    // The message it came from is as it was.
    QCOMPARE(message->encodedContent(), before);
    // Saving or forwarding the message after reading it must not put the plain text into its
    // bytes.
    QVERIFY(!message->encodedContent().contains("The secret text."));
}

void DecryptionTest::signedInsideEncryptedIsVerified()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-signed-inside-encrypted")));
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    // One layer for the encryption and one for the multipart/signed found after opening it, the
    // outer one first.
    QCOMPARE(report.layers().size(), 2);
    const Layer outer = report.layers().at(0);
    const Layer inner = report.layers().at(1);
    QCOMPARE(outer.kind(), Layer::Encrypted);
    QCOMPARE(outer.outcome(), Layer::Done);
    QCOMPARE(inner.kind(), Layer::Signed);
    QCOMPARE(inner.depth(), 2);
    QVERIFY(inner.isInsideEncryption());
    // The signed layer's node is the root of the decrypted tree, the very same object and not a
    // copy. The report must therefore keep that tree alive while its layers are in use.
    QCOMPARE(inner.node(), outer.content().data());
    QCOMPARE(inner.signatures().size(), 1);
    QCOMPARE(inner.signatures().first().status(), Signature::Valid);
    QVERIFY(inner.signatures().first().isSenderListed());
    QVERIFY(report.isFullyVerified());
}

// Here the signature sits within the OpenPGP message itself. The result is one layer with both the
// decrypted content and the signature, where a multipart/signed inside gives two.
void DecryptionTest::combinedSignatureIsChecked()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-combined")));
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    QCOMPARE(report.layers().size(), 1);
    const Layer layer = report.layers().first();
    QCOMPARE(layer.outcome(), Layer::Done);
    QCOMPARE(layer.signatures().size(), 1);
    QCOMPARE(layer.signatures().first().status(), Signature::Valid);
    QCOMPARE(layer.signatures().first().fingerprint(), m_home.fingerprint(QStringLiteral("alice")));
    QVERIFY(report.isFullyVerified());
}

void DecryptionTest::unknownRecipientIsAResult()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-encrypted-unknown-key")));
    Context context(m_home.homeDirectory());
    // decrypt() handles a single node and returns its layer, where examine() walks the whole
    // message and returns a report.
    const Layer layer = context.decrypt(message.get());
    QCOMPARE(layer.outcome(), Layer::NoSecretKey);
    QVERIFY(!layer.errorString().isEmpty());
    QVERIFY(!layer.content());
    // The recipient is known even though the message can't be opened, so a user can be told which
    // key is wanted.
    QCOMPARE(layer.recipients().size(), 1);
    // Enveloped data is decrypted, not checked for a signature.
    const std::unique_ptr<Ostrel::Message> enveloped =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("smime-encrypted-gpgsm")));
    // verify() on enveloped data answers NotSupported rather than decrypting on the side;
    // decrypt() on the same node then succeeds.
    QCOMPARE(context.verify(enveloped.get()).outcome(), Layer::NotSupported);
    QCOMPARE(context.decrypt(enveloped.get()).outcome(), Layer::Done);
}

void DecryptionTest::brokenCipherTextIsAResult()
{
    QByteArray raw = m_home.message(QStringLiteral("pgp-encrypted"));
    const int armour = raw.indexOf("-----BEGIN PGP MESSAGE-----");
    // Stops if the fixture has no armour, because the cut in the next statement depends on this
    // position.
    QVERIFY(armour > 0);
    // Keeps the headers and the parts before the armour and replaces the cipher text with
    // something that is not OpenPGP. Cutting also removes the closing delimiter, so it is written
    // again by hand and must match the boundary of the fixture.
    raw = raw.left(armour) + "-----BEGIN PGP MESSAGE-----\n\nhQEMA0not+an+OpenPGP+message==\n-----END PGP MESSAGE-----\n"
        "--=-encrypted-boundary--\n";
    const std::unique_ptr<Ostrel::Message> message = FixtureHome::parseFrozen(raw);
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    QCOMPARE(report.layers().size(), 1);
    const Layer layer = report.layers().first();
    // The structure around the armour is intact, so either outcome is accepted; what counts is an
    // error text and no content.
    QVERIFY2(layer.outcome() == Layer::Failed || layer.outcome() == Layer::Malformed,
             qPrintable(layer.errorString()));
    QVERIFY(!layer.errorString().isEmpty());
    QVERIFY(!layer.content());
    // A multipart/encrypted that lacks its parts, and a home with no keys at all.
    const std::unique_ptr<Ostrel::Message> empty = FixtureHome::parseFrozen(
        "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=b\n\n--b\n\n--b--\n");
    QCOMPARE(context.examine(empty.get()).layers().first().outcome(), Layer::Malformed);
    QTemporaryDir nowhere(QStringLiteral("/tmp/ostrel-nokeys-XXXXXX"));
    Context keyless(nowhere.path());
    QCOMPARE(keyless.decrypt(message.get()).outcome() == Layer::Done, false);
    // Stops the GnuPG daemons that may have been started for this home, so none outlives the
    // temporary directory.
    QProcess::execute(QStringLiteral("gpgconf"),
                      {QStringLiteral("--homedir"), nowhere.path(), QStringLiteral("--kill"), QStringLiteral("all")});
}

void DecryptionTest::nestingIsLimited()
{
    // Ten encryptions one inside another: eight are opened, the ninth is
    // reported too deep and left alone.
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-encrypted-deep")));
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    // Fixed as a number because the fixture has only ten levels: with a limit of ten or more the
    // refusal would never be reached.
    QCOMPARE(Ostrel::Crypto::maximumLayerDepth(), 8);
    // Eight opened layers plus the refused one make nine entries. The tenth encryption is not
    // listed, since it lies inside the ninth, which stays shut.
    QCOMPARE(report.layers().size(), Ostrel::Crypto::maximumLayerDepth() + 1);
    for (int i = 0; i < Ostrel::Crypto::maximumLayerDepth(); ++i) {
        QCOMPARE(report.layers().at(i).outcome(), Layer::Done);
        // Depth counts from 1: the outermost layer, at index 0, has depth 1, and the refused one
        // has 9.
        QCOMPARE(report.layers().at(i).depth(), i + 1);
    }
    const Layer last = report.layers().last();
    QCOMPARE(last.outcome(), Layer::TooDeep);
    QCOMPARE(last.depth(), Ostrel::Crypto::maximumLayerDepth() + 1);
    QVERIFY(!last.content());
}

void DecryptionTest::readableTextSaysWhatWasEncrypted()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-efail-mixed")));
    Context context(m_home.homeDirectory());
    const Report report = context.examine(message.get());
    QCOMPARE(report.layers().size(), 1);
    QCOMPARE(report.layers().first().outcome(), Layer::Done);
    // Each stretch of text is labelled, so clear text placed around an encrypted part can't pass
    // for part of it. "2.1" is the first part inside the entity that was decrypted at position 2.
    QCOMPARE(report.readableText(), QStringLiteral("[unencrypted part 1]\nText in the clear before.\n"
                                                   "[encrypted part 2.1]\nThe secret text.\n"
                                                   "[unencrypted part 3]\nText in the clear after."));
    // The message's own text never holds what was decrypted.
    for (Ostrel::Content *part : message->contents()) {
        QVERIFY(!part->readableText().contains(QStringLiteral("secret")));
    }
    QVERIFY(!message->textContent()->readableText().contains(QStringLiteral("secret")));
    // A wholly encrypted message says so too.
    const std::unique_ptr<Ostrel::Message> whole =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-encrypted")));
    QCOMPARE(context.examine(whole.get()).readableText(), QStringLiteral("[encrypted part 1]\nThe secret text."));
}

void DecryptionTest::unwrappedContentHoldsTheDecryptedEntity()
{
    Context context(m_home.homeDirectory());
    for (const char *fixture : {"pgp-efail-mixed", "pgp-encrypted", "smime-encrypted-gpgsm", "pgp-signed-inside-encrypted"}) {
        const std::unique_ptr<Ostrel::Message> message =
            FixtureHome::parseFrozen(m_home.message(QLatin1String(fixture)));
        const Report report = context.examine(message.get());
        // Gives the message as bytes, with each encrypted part replaced by what it held. Parsing
        // and examining the result again shows that it stands on its own.
        const QByteArray unwrapped = report.unwrappedContent();
        const std::unique_ptr<Ostrel::Message> opened = FixtureHome::parseFrozen(unwrapped);
        // The headers of the message stay; no encrypted layer is left, a signed one is.
        QCOMPARE(opened->subject()->asUnicodeString(), message->subject()->asUnicodeString());
        const Report again = context.examine(opened.get());
        QVERIFY2(!again.hasEncryption(), fixture);
        // The signature has to survive the unwrapping, so the signed bytes must come through
        // unchanged; a rewritten header or line break would make it invalid.
        if (qstrcmp(fixture, "pgp-signed-inside-encrypted") == 0) {
            QCOMPARE(again.layers().size(), 1);
            QCOMPARE(again.signatures().first().status(), Signature::Valid);
            // Taking the encryption away must not shift the numbering: the signed layer keeps the
            // index it had as the second layer of the first report.
            QCOMPARE(again.layers().first().index().toString(), report.layers().at(1).index().toString());
        } else {
            QVERIFY2(unwrapped.contains("The secret text."), fixture);
        }
    }
    // In a multipart the decrypted entity takes the place of the encrypted part.
    const std::unique_ptr<Ostrel::Message> mixed =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-efail-mixed")));
    const std::unique_ptr<Ostrel::Message> opened =
        FixtureHome::parseFrozen(context.examine(mixed.get()).unwrappedContent());
    // Still three parts, clear, decrypted and clear, so the neighbours keep their positions.
    QCOMPARE(opened->contents().size(), 3);
    QVERIFY(opened->contents().at(1)->contentType()->isMimeType("multipart/mixed"));
    QCOMPARE(opened->contents().at(1)->contents().at(0)->decodedText(true), QStringLiteral("The secret text."));
    QCOMPARE(opened->contents().at(2)->decodedText(true), QStringLiteral("Text in the clear after."));
}

void DecryptionTest::wrongPassphraseIsAResult()
{
    // First, before the agent holds the right passphrase.
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-encrypted-passphrase")));
    Context context(m_home.homeDirectory());
    int asked = 0;
    // The first call gives a wrong answer and later ones an empty one, so the attempt comes to an
    // end instead of asking for ever.
    context.setPassphraseProvider([&asked](const QString &, bool) {
        ++asked;
        return asked == 1 ? QByteArray("wrong passphrase") : QByteArray(); // then cancel
    });
    const Layer layer = context.decrypt(message.get());
    // Shows that the provider was really called, so the failure isn't due to something that went
    // wrong before the passphrase was needed.
    QVERIFY(asked >= 1);
    QVERIFY(layer.outcome() != Layer::Done);
    QVERIFY(!layer.content());
}

void DecryptionTest::passphraseAndPlainTextAreNotLogged()
{
    const std::unique_ptr<Ostrel::Message> message =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-encrypted-passphrase")));
    Context context(m_home.homeDirectory());
    QString hint;
    // Keeps the hint for a later check: it has to name the key, so a user knows which passphrase
    // is being asked for.
    context.setPassphraseProvider([&hint](const QString &keyHint, bool) {
        hint = keyHint;
        return passphrase;
    });
    // Made just before examine() and alive to the end of the test, so it takes in the successful
    // decryption as well as the failed one below.
    LogCapture log;
    const Report report = context.examine(message.get());
    QCOMPARE(report.layers().size(), 1);
    // The decryption must succeed first; if it failed, neither the passphrase nor the plain text
    // would have been in play.
    QCOMPARE(report.layers().first().outcome(), Layer::Done);
    QVERIFY2(hint.contains(QStringLiteral("paula@example.org")), qPrintable(hint));
    QVERIFY(report.readableText().contains(QStringLiteral("The secret text.")));
    // A failure is logged too, in words that hold neither.
    const std::unique_ptr<Ostrel::Message> unknown =
        FixtureHome::parseFrozen(m_home.message(QStringLiteral("pgp-encrypted-unknown-key")));
    QCOMPARE(context.examine(unknown.get()).layers().first().outcome(), Layer::NoSecretKey);
    // Without this the checks that follow would pass on an empty log and prove nothing.
    QVERIFY(!log.text().isEmpty());
    QVERIFY(!log.text().contains(passphrase));
    // Part of "The secret text.", which the report above has just given out in full.
    QVERIFY(!log.text().contains("secret text"));
    QVERIFY(!log.text().contains("attached plan"));
}

// The generated main runs under a QCoreApplication, so no display is needed. The moc output has to
// be included here because the Q_OBJECT class has no header.
QTEST_GUILESS_MAIN(DecryptionTest)
#include "tst_decryption.moc"
