// Signing and encrypting when composing: what the library makes is checked
// by gpg, gpgsm and openssl, over bytes taken from the written message
// without the library's help, and read back by the library after a trip
// through CR LF and LF.
#include <ostrel/content.h>
#include <ostrel/crypto.h>
#include <ostrel/util.h>

#include <QRegularExpression>
#include <QTest>

#include "fixturehome.h"

using Ostrel::Crypto::Context;
using Ostrel::Crypto::Layer;
using Ostrel::Crypto::Protocol;
using Ostrel::Crypto::Report;
using Ostrel::Crypto::Signature;

// Makes Protocol known to Qt's meta-type system, because the _data tables keep their cells as
// typed values that QFETCH reads back. It stands outside the namespaces because the macro
// specializes a Qt template.
Q_DECLARE_METATYPE(Ostrel::Crypto::Protocol)

namespace {

// A message with what 7bit transport damages: 8-bit text, white space at
// line ends, a "From " line, a long line; and an attachment.
std::unique_ptr<Ostrel::Message> composedMessage(bool withAttachment)
{
    std::unique_ptr<Ostrel::Message> message(new Ostrel::Message);
    message->from()->fromUnicodeString(QStringLiteral("Alice Example <alice@example.org>"), "utf-8");
    message->to()->fromUnicodeString(QStringLiteral("Bob Example <bob@example.net>"), "utf-8");
    message->subject()->fromUnicodeString(QStringLiteral("Grüße"), "utf-8");
    message->contentType()->setMimeType("text/plain");
    message->contentType()->setCharset("utf-8");
    // Each line has its own trap: "Bob. " ends in a space, "From " may be escaped by mail stores,
    // ". a dot" meets SMTP dot-stuffing, the 120 x exceed the 76 characters of a quoted-printable
    // line, and "end" is followed by a tab. The tests search for pieces of this text, so change
    // them together.
    message->fromUnicodeString(QStringLiteral("Grüße, Bob. \nFrom here on\n. a dot\n") + QString(120, QLatin1Char('x'))
                               + QStringLiteral("\nend\t\n"));
    if (withAttachment) {
        auto *attachment = new Ostrel::Content;
        attachment->contentType()->setMimeType("application/octet-stream");
        attachment->contentDisposition()->setDisposition(Ostrel::Headers::DispositionAttachment);
        attachment->contentDisposition()->setFilename(QStringLiteral("data.bin"));
        // The length is given because the first byte is NUL: 4 bytes plus the 7 of " binary" make
        // 11. Taken as a C string, the body would be empty.
        attachment->setBody(QByteArray("\x00\x01\x02\xff binary", 11));
        // The attachment becomes the last child and the top a multipart/mixed; signsOnePart()
        // relies on both.
        message->addContent(attachment);
    }
    // Callers may read encodedContent() straight away, as failuresLeaveTheNode() does for its
    // snapshot, so the message has to be assembled here.
    message->assemble();
    return message;
}

// The value of a parameter of the top-level Content-Type, read from the bytes.
QByteArray topParameter(const QByteArray &wire, const char *name)
{
    // The value runs up to a quote, a semicolon or a line end: boundary="abc"; gives abc. The
    // search covers all the bytes and takes the first match, which is the outermost multipart
    // because its header is written before those of its parts.
    const QRegularExpression re(QStringLiteral("%1=\"?([^\";\\r\\n]+)\"?").arg(QLatin1String(name)));
    // Latin-1 maps each byte to one character and back, so 8-bit bytes pass through unchanged.
    // With no match the result is empty.
    return re.match(QString::fromLatin1(wire)).captured(1).toLatin1();
}

// RFC 1847 section 2.1, done by hand: the first part of the top multipart,
// from after its delimiter line to the CR LF before the next one.
QByteArray firstPartOf(const QByteArray &wire, const QByteArray &boundary)
{
    // The CR LF before the dashes belongs to the delimiter, not to the part, so it is not among
    // the signed bytes. The bytes must therefore have CR LF line ends and hold two delimiter
    // lines.
    const QByteArray delimiter = "\r\n--" + boundary;
    const int first = wire.indexOf(delimiter);
    // Looks for the line end after the delimiter, so white space behind the boundary is skipped
    // too. With boundary b, "H\r\n\r\n--b\r\nX\r\n--b" gives first 3, start 10 and end 11, which
    // leaves "X".
    const int start = wire.indexOf("\r\n", first + delimiter.size()) + 2;
    const int end = wire.indexOf(delimiter, start);
    return wire.mid(start, end - start);
}

// The body of the last part, decoded by the library from the written bytes.
QByteArray lastPartBody(const QByteArray &wire)
{
    Ostrel::Message read;
    // The tree is built from LF text, so the CR LF of the written form is taken out before
    // parsing.
    read.setContent(Ostrel::CRLFtoLF(wire));
    read.parse();
    // In a multipart/signed the last part is the signature, in a multipart/encrypted the cipher
    // text. An S/MIME enveloped message has no parts, so its own body is taken. In each case the
    // transfer encoding is undone, which gives the tools the raw data.
    return read.contents().isEmpty() ? read.decodedContent() : read.contents().last()->decodedContent();
}

// Whether gpg or gpgsm finds the detached signature good over the bytes; its status lines in status.
bool isGoodSignature(const QString &tool, const QString &home, const QByteArray &signedBytes,
                     const QByteArray &signature, QByteArray &status)
{
    // The tools check a detached signature against files, so both go into a directory that is
    // removed on return.
    QTemporaryDir scratch;
    QFile signedFile(scratch.filePath(QStringLiteral("signed")));
    QFile signatureFile(scratch.filePath(QStringLiteral("signature")));
    if (!signedFile.open(QIODevice::WriteOnly) || !signatureFile.open(QIODevice::WriteOnly)) {
        return false;
    }
    signedFile.write(signedBytes);
    // Closing flushes the data to disk; the tool is another process and would otherwise read a
    // short or empty file.
    signedFile.close();
    signatureFile.write(signature);
    signatureFile.close();
    // The order of the last two arguments counts: the signature first, then the signed data.
    // Status lines go to descriptor 1, the standard output, which run() collects in status for the
    // caller's failure message.
    const int exitCode = FixtureHome::run(tool,
                                          {QStringLiteral("--homedir"), home, QStringLiteral("--batch"),
                                           QStringLiteral("--status-fd"), QStringLiteral("1"), QStringLiteral("--verify"),
                                           signatureFile.fileName(), signedFile.fileName()},
                                          QByteArray(), &status);
    return exitCode == 0 && status.contains("GOODSIG");
}

// Whether the bytes could pass a 7bit transport unchanged: lines of at most 998 characters, no
// 8-bit byte, no white space at a line end, no line starting "From " and no stray CR.
bool isTransportSafe(const QByteArray &bytes)
{
    for (const QByteArray &line : bytes.split('\n')) {
        // Only one CR is taken off, so "ab\r\r\n" leaves "ab\r" and is refused. The white space
        // tests must see the line without its CR: "a \r\n" becomes "a " and fails.
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.size() > 998 || text.startsWith("From ") || text.endsWith(' ') || text.endsWith('\t')
            || text.contains('\r')) {
            return false;
        }
        for (const char c : text) {
            // Plain char may be signed, and then 0xC3 would be -61 and slip under the limit; the
            // cast makes it 195.
            if (static_cast<unsigned char>(c) >= 0x80) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class ComposingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots. They all use the keys made here, through a
    // Context on the same home directory.
    void initTestCase() { MAKE_FIXTURES(m_home); }

    void signs_data();
    void signs();
    void encrypts_data();
    void encrypts();
    void signsAndEncrypts_data();
    void signsAndEncrypts();
    void signsOnePart();
    void failuresLeaveTheNode_data();
    void failuresLeaveTheNode();

private:
    QString gpgHome() const { return m_home.homeDirectory(); }
    // "fpr:alice" names alice's key by its fingerprint; anything else is an address.
    QString keyName(const QString &name) const
    {
        // "fpr:" is four characters, so mid(4) leaves "alice", the name the fixture home files the
        // fingerprint under.
        return name.startsWith(QLatin1String("fpr:")) ? QString::fromLatin1(m_home.fingerprint(name.mid(4))) : name;
    }
    FixtureHome m_home;
};

// Alice's key serves the OpenPGP rows and Bob's the S/MIME ones. Each protocol gets one row by
// fingerprint and one by address, and the attachment alternates so that both a plain text and a
// multipart are signed.
void ComposingTest::signs_data()
{
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("signer");
    QTest::addColumn<bool>("withAttachment");
    QTest::newRow("OpenPGP by fingerprint, text") << Protocol::OpenPGP << "fpr:alice" << false;
    QTest::newRow("OpenPGP by address, with an attachment") << Protocol::OpenPGP << "alice@example.org" << true;
    QTest::newRow("S/MIME by fingerprint, text") << Protocol::SMime << "fpr:bob" << false;
    QTest::newRow("S/MIME by address, with an attachment") << Protocol::SMime << "bob@example.net" << true;
}

void ComposingTest::signs()
{
    QFETCH(Protocol, protocol);
    QFETCH(QString, signer);
    QFETCH(bool, withAttachment);
    signer = keyName(signer);
    // Stops here if the fixtures gave no fingerprint, rather than asking the library to sign with
    // an empty name.
    QVERIFY(!signer.isEmpty());
    std::unique_ptr<Ostrel::Message> message = composedMessage(withAttachment);
    Context context(gpgHome());
    // sign() works on the message in place: afterwards the message is itself the multipart/signed
    // and its first child holds what was signed.
    QVERIFY2(context.sign(message.get(), {signer}, protocol), qPrintable(context.errorString()));
    QVERIFY(context.errorString().isEmpty());
    message->assemble();
    // The argument true asks for CR LF line ends, the form a signature is made over and the one
    // firstPartOf() needs.
    const QByteArray wire = message->encodedContent(true);

    // The headers of the message stay at the top.
    QVERIFY(message->contentType()->isMimeType("multipart/signed"));
    QCOMPARE(message->subject()->asUnicodeString(), QStringLiteral("Grüße"));
    const bool openPgp = protocol == Protocol::OpenPGP;
    // Both parameters are read from the written bytes, not from the header objects, so a value set
    // but not written would be noticed.
    QCOMPARE(topParameter(wire, "protocol"),
             QByteArray(openPgp ? "application/pgp-signature" : "application/pkcs7-signature"));
    // The same hash has two spellings: OpenPGP puts "pgp-" before the name, S/MIME writes
    // "sha-256".
    QCOMPARE(topParameter(wire, "micalg"), QByteArray(openPgp ? "pgp-sha256" : "sha-256"));

    // The signed bytes, as written: 7bit, and exactly those the library signed.
    const QByteArray signedPart = firstPartOf(wire, topParameter(wire, "boundary"));
    QVERIFY(isTransportSafe(signedPart));
    // Compares the library's own idea of the signed bytes with the part cut out by hand; one
    // differing byte would make the signature bad for other programs.
    QCOMPARE(Ostrel::Crypto::signedBytes(message->contents().first()), signedPart);

    // gpg, gpgsm and openssl find the signature good.
    QByteArray status;
    const QString tool = openPgp ? QStringLiteral("gpg") : QStringLiteral("gpgsm");
    QVERIFY2(isGoodSignature(tool, gpgHome(), signedPart, lastPartBody(wire), status), status.constData());
    if (!openPgp) {
        QByteArray verified;
        // openssl takes the whole message and splits the multipart itself, so this also tests the
        // structure around the signature. The signer's certificate has to chain up to ca.pem.
        QCOMPARE(FixtureHome::run(QStringLiteral("openssl"),
                                  {QStringLiteral("smime"), QStringLiteral("-verify"), QStringLiteral("-CAfile"),
                                   m_home.path(QStringLiteral("ca.pem"))},
                                  wire, &verified),
                 0);
        // "=46" is the quoted-printable form of "F" (0x46), which keeps the line from starting
        // with "From ". It is still there because verifying does not undo the transfer encoding.
        QVERIFY(verified.contains("=46rom here on")); // the signed entity, as written
    }

    // Read back, stored with LF or with CR LF: valid.
    for (const QByteArray &stored : {wire, Ostrel::CRLFtoLF(wire)}) {
        const std::unique_ptr<Ostrel::Message> read = FixtureHome::parseFrozen(stored);
        const Report report = context.examine(read.get());
        QCOMPARE(report.signatures().size(), 1);
        QCOMPARE(report.signatures().first().status(), Signature::Valid);
        QVERIFY(report.signatures().first().isSenderListed() || !openPgp);
        QVERIFY(report.readableText().contains(QStringLiteral("Grüße, Bob. \nFrom here on")));
    }
}

// signsAndEncrypts_data() uses these rows too, so a recipient added here must also work for signed
// and encrypted mail.
void ComposingTest::encrypts_data()
{
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("recipient");
    QTest::newRow("OpenPGP by address") << Protocol::OpenPGP << "alice@example.org";
    QTest::newRow("OpenPGP by fingerprint") << Protocol::OpenPGP << "fpr:alice";
    QTest::newRow("S/MIME by address") << Protocol::SMime << "bob@example.net";
    QTest::newRow("S/MIME by fingerprint") << Protocol::SMime << "fpr:bob";
}

void ComposingTest::encrypts()
{
    QFETCH(Protocol, protocol);
    QFETCH(QString, recipient);
    recipient = keyName(recipient);
    std::unique_ptr<Ostrel::Message> message = composedMessage(true);
    Context context(gpgHome());
    QVERIFY2(context.encrypt(message.get(), {recipient}, protocol), qPrintable(context.errorString()));
    message->assemble();
    const QByteArray wire = message->encodedContent(true);
    QVERIFY(!wire.contains("From here on"));
    const bool openPgp = protocol == Protocol::OpenPGP;
    // Only OpenPGP makes a multipart here; for S/MIME the message itself carries the enveloped
    // data, the case in which lastPartBody() finds no children.
    QVERIFY(message->contentType()->isMimeType(openPgp ? "multipart/encrypted" : "application/pkcs7-mime"));

    // gpg and gpgsm open it; openssl too.
    QByteArray plain;
    // The cipher text goes in on standard input and the decrypted entity comes back in plain. The
    // home directory holds the recipient's secret key.
    QCOMPARE(FixtureHome::run(openPgp ? QStringLiteral("gpg") : QStringLiteral("gpgsm"),
                              {QStringLiteral("--homedir"), gpgHome(), QStringLiteral("--batch"),
                               QStringLiteral("--decrypt")},
                              lastPartBody(wire), &plain),
             0);
    // Either spelling will do: the line as typed, or with its "F" in quoted-printable.
    QVERIFY2(plain.contains("From here on") || plain.contains("=46rom here on"), plain.constData());
    if (!openPgp) {
        QByteArray opened;
        // openssl does not use the gpgsm key store, so Bob's certificate and key are given as
        // files. That is enough because both S/MIME rows encrypt to him.
        QCOMPARE(FixtureHome::run(QStringLiteral("openssl"),
                                  {QStringLiteral("smime"), QStringLiteral("-decrypt"), QStringLiteral("-recip"),
                                   m_home.path(QStringLiteral("bob.pem")), QStringLiteral("-inkey"),
                                   m_home.path(QStringLiteral("bob.key"))},
                                  wire, &opened),
                 0);
        QVERIFY(opened.contains("data.bin"));
    }
    // The library reads it back: the text and the attachment.
    const std::unique_ptr<Ostrel::Message> read = FixtureHome::parseFrozen(wire);
    const Report report = context.examine(read.get());
    QCOMPARE(report.layers().size(), 1);
    QCOMPARE(report.layers().first().outcome(), Layer::Done);
    // The decrypted entity is a message of its own, kept alive by this shared pointer.
    const QSharedPointer<Ostrel::Message> content = report.layers().first().content();
    QVERIFY(content->textContent()->decodedText().startsWith(QStringLiteral("Grüße, Bob. \nFrom here on")));
    QCOMPARE(content->attachments().size(), 1);
    QCOMPARE(content->attachments().first()->decodedContent(), QByteArray("\x00\x01\x02\xff binary", 11));
}

void ComposingTest::signsAndEncrypts_data()
{
    // Adds the columns and rows to the table of the calling test, so QFETCH finds the same names
    // there.
    encrypts_data();
}

void ComposingTest::signsAndEncrypts()
{
    QFETCH(Protocol, protocol);
    QFETCH(QString, recipient);
    recipient = keyName(recipient);
    // The table names only the recipient; the signer is the person whose secret key the fixtures
    // hold for that protocol.
    const QString signer = protocol == Protocol::OpenPGP ? QStringLiteral("alice@example.org")
                                                         : QStringLiteral("bob@example.net");
    std::unique_ptr<Ostrel::Message> message = composedMessage(false);
    Context context(gpgHome());
    QVERIFY2(context.signAndEncrypt(message.get(), {signer}, {recipient}, protocol), qPrintable(context.errorString()));
    message->assemble();
    const QByteArray wire = message->encodedContent(true);

    // gpg or gpgsm opens it, and checks the signature inside over the bytes
    // as they stand in the decrypted entity.
    const bool openPgp = protocol == Protocol::OpenPGP;
    const QString tool = openPgp ? QStringLiteral("gpg") : QStringLiteral("gpgsm");
    QByteArray plain;
    QCOMPARE(FixtureHome::run(tool, {QStringLiteral("--homedir"), gpgHome(), QStringLiteral("--batch"),
                                     QStringLiteral("--decrypt")},
                              lastPartBody(wire), &plain),
             0);
    // The signature has to be a multipart/signed within the encrypted entity, not one merged into
    // the cipher text, or the two helpers below would find nothing to cut out.
    QVERIFY(plain.contains("multipart/signed"));
    const QByteArray entity = QByteArray("\r\n") + plain; // the head starts the entity
    QByteArray status;
    // In the decrypted entity the multipart/signed comes first, so the first boundary found is its
    // own, and its last part is the signature.
    QVERIFY2(isGoodSignature(tool, gpgHome(), firstPartOf(entity, topParameter(plain, "boundary")),
                             lastPartBody(plain), status),
             status.constData());

    // The library: an encrypted layer and a valid signature inside it.
    const std::unique_ptr<Ostrel::Message> read = FixtureHome::parseFrozen(wire);
    const Report report = context.examine(read.get());
    // Layers are listed from the outside in: encryption at 0, the signature it hides at 1.
    QCOMPARE(report.layers().size(), 2);
    QCOMPARE(report.layers().at(0).kind(), Layer::Encrypted);
    QCOMPARE(report.layers().at(1).kind(), Layer::Signed);
    QVERIFY(report.layers().at(1).isInsideEncryption());
    QVERIFY(report.isFullyVerified());
}

void ComposingTest::signsOnePart()
{
    // Only the attachment is signed; the message around it stays a multipart/mixed.
    std::unique_ptr<Ostrel::Message> message = composedMessage(true);
    // Signing changes this node in place, so the pointer still refers to the same part of the
    // message afterwards.
    Ostrel::Content *attachment = message->contents().last();
    Context context(gpgHome());
    QVERIFY2(context.sign(attachment, {QStringLiteral("alice@example.org")}, Protocol::OpenPGP),
             qPrintable(context.errorString()));
    message->assemble();
    QVERIFY(message->contentType()->isMimeType("multipart/mixed"));
    QVERIFY(attachment->contentType()->isMimeType("multipart/signed"));
    // The attachment's own headers move down with its body into the first child, where the
    // signature covers the file name as well.
    QCOMPARE(attachment->contents().first()->contentDisposition()->filename(), QStringLiteral("data.bin"));
    const std::unique_ptr<Ostrel::Message> read = FixtureHome::parseFrozen(message->encodedContent(true));
    const Report report = context.examine(read.get());
    QCOMPARE(report.layers().size(), 1);
    // "2" is the second part of the top multipart, after the text.
    QCOMPARE(report.layers().first().index().toString(), QStringLiteral("2"));
    QCOMPARE(report.signatures().first().status(), Signature::Valid);
}

void ComposingTest::failuresLeaveTheNode_data()
{
    // The key column is the signer for operation 0 and the recipient for 1 and 2.
    QTest::addColumn<int>("operation"); // 0 sign, 1 encrypt, 2 both
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("key");
    QTest::newRow("signing with a key that is not there") << 0 << Protocol::OpenPGP << "nobody@example.org";
    QTest::newRow("signing with a key without its secret") << 0 << Protocol::OpenPGP << "grace@example.com";
    QTest::newRow("signing with an expired key") << 0 << Protocol::OpenPGP << "eve@example.org";
    QTest::newRow("encrypting to an unknown recipient") << 1 << Protocol::OpenPGP << "nobody@example.org";
    QTest::newRow("encrypting to a key that is not trusted") << 1 << Protocol::OpenPGP << "grace@example.com";
    QTest::newRow("encrypting to an unknown S/MIME recipient") << 1 << Protocol::SMime << "nobody@example.org";
    QTest::newRow("signing and encrypting to an unknown recipient") << 2 << Protocol::OpenPGP << "nobody@example.org";
}

void ComposingTest::failuresLeaveTheNode()
{
    QFETCH(int, operation);
    QFETCH(Protocol, protocol);
    QFETCH(QString, key);
    std::unique_ptr<Ostrel::Message> message = composedMessage(false);
    const QByteArray before = message->encodedContent();
    Context context(gpgHome());
    // Starts as true, so the check below can pass only if the call itself reported failure.
    bool done = true;
    switch (operation) {
    case 0:
        done = context.sign(message.get(), {key}, protocol);
        break;
    case 1:
        done = context.encrypt(message.get(), {key}, protocol);
        break;
    default:
        // Alice can sign, so the failure has to come from the recipient. The comparison at the end
        // then shows that no half-finished, signed-only message is left behind.
        done = context.signAndEncrypt(message.get(), {QStringLiteral("alice@example.org")}, {key}, protocol);
        break;
    }
    QVERIFY(!done);
    QVERIFY(!context.errorString().isEmpty());
    // Assembled again so that a header or body changed on the failed path would show up in the
    // bytes.
    message->assemble();
    QCOMPARE(message->encodedContent(), before);
}

// The GUI-less main needs no display. The moc file is included below because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_GUILESS_MAIN(ComposingTest)
#include "tst_composing.moc"
