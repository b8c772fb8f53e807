// Tests of message classification: attachments, the readable text part,
// crypto parts, calendar invitations, signed and encrypted messages.
#include <ostrel/content.h>
#include <ostrel/contentindex.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include <QTest>

#include <memory>

using namespace Ostrel;

namespace {

// Messages are written out as MIME text, parsed into a tree of nodes, and the classification
// functions are then asked about single nodes and about the whole message. The helpers build the
// text and name nodes by their index, and most tests take their inputs and expected answers from
// the rows of a matching data function. Attachment answers are checked from both sides: the list a
// message returns and the verdict on each node have to agree. The tests work with plain pointers
// into the tree, so each keeps its parsed message in a local variable until the last check.
std::unique_ptr<Message> parsed(const QByteArray &text)
{
    std::unique_ptr<Message> message(new Message);
    message->setContent(text);
    message->parse();
    return message;
}

// A multipart/mixed message made of the given parts (each a head, an empty
// line and a body).
QByteArray mixedOf(const QList<QByteArray> &parts, const QByteArray &subType = "mixed")
{
    // The blank line at the end of this literal closes the message's head. Every nested multipart
    // needs a boundary other than b0, or its delimiter lines would split the outer message.
    QByteArray text = "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/" + subType
        + "; boundary=\"b0\"\n\n";
    for (const QByteArray &part : parts) {
        // The newline added after a part ends its last line, so that the next delimiter starts on
        // a line of its own. Parts are therefore written without a final newline.
        text += "--b0\n" + part + '\n';
    }
    text += "--b0--\n";
    return text;
}

// A nested multipart part with its own boundary.
QByteArray multipartPart(const QByteArray &subType, const QByteArray &boundary, const QList<QByteArray> &parts)
{
    // Unlike mixedOf(), this writes no From or MIME-Version line, because the result is a part and
    // not a message. Its head holds only the Content-Type.
    QByteArray text = "Content-Type: multipart/" + subType + "; boundary=\"" + boundary + "\"\n\n";
    for (const QByteArray &part : parts) {
        text += "--" + boundary + '\n' + part + '\n';
    }
    // The closing delimiter has no newline after it, since mixedOf() adds one when it embeds the
    // result as a part.
    text += "--" + boundary + "--";
    return text;
}

// This part has neither a name nor a disposition. Tests put it first when they need a message text
// that no attachment rule can claim.
const QByteArray plainPart = "Content-Type: text/plain\n\nHello";
const QByteArray pdfPart = "Content-Type: application/pdf\nContent-Disposition: attachment; filename=\"a.pdf\"\n"
                           "Content-Transfer-Encoding: base64\n\nJVBERi0=";
// The same bytes serve two opposite expectations: inside a mixed the file name makes this an
// attachment, inside a related it is never reported.
const QByteArray imagePart = "Content-Type: image/png\nContent-Disposition: inline; filename=\"logo.png\"\n"
                             "Content-Transfer-Encoding: base64\n\niVBORw0=";

ContentIndex indexOf(const char *text)
{
    // An index is a dotted path of positions counted from 1, so "2.1.2" is the second child of the
    // first child of the second part.
    return ContentIndex(QString::fromLatin1(text));
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with a partner of the same
// name plus _data runs once for each row of that partner, so the two names must be changed
// together, and the column names and types must match the QFETCH calls.
class ClassificationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textAndPdfAttachment();
    void attachmentRules_data();
    void attachmentRules();
    void cryptoParts_data();
    void cryptoParts();
    void relatedPartsAreNeverReported();
    void forwardedMessage_data();
    void forwardedMessage();
    void oneRuleForEveryPart_data();
    void oneRuleForEveryPart();
    void invitations_data();
    void invitations();
    void signedAndEncrypted_data();
    void signedAndEncrypted();
    void messageWithoutContentType();
    void noTextAmongImages();
    void nullPointers();
    void fileNames_data();
    void fileNames();
    void safeFileNames_data();
    void safeFileNames();
};

void ClassificationTest::fileNames_data()
{
    // Each head ends with its own newline. fileNames() appends another one before the body, and
    // the two together make the empty line that ends the part's head.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("name");
    QTest::newRow("the disposition's file name first")
        << QByteArray("Content-Type: application/pdf; name=\"type.pdf\"\nContent-Disposition: attachment; "
                      "filename=\"disposition.pdf\"\n")
        << QStringLiteral("disposition.pdf");
    QTest::newRow("else the type's name") << QByteArray("Content-Type: application/pdf; name=\"type.pdf\"\n")
                                          << QStringLiteral("type.pdf");
    // The value names its charset, leaves the language between the quotes empty and
    // percent-encodes the rest: the bytes C3 A9 are one é in UTF-8.
    QTest::newRow("an RFC 2231 value, decoded")
        << QByteArray("Content-Disposition: attachment; filename*=utf-8''r%C3%A9sum%C3%A9.pdf\n")
        << QStringLiteral("résumé.pdf");
    // Four base64 characters carry three bytes, but a Cyrillic letter takes two in UTF-8, so the
    // first word ends in the middle of the letter о. The bytes of adjacent words have to be joined
    // before the charset is applied, and the space between the words is dropped.
    QTest::newRow("encoded-words, decoded")
        << QByteArray("Content-Type: application/pdf; name=\"=?utf-8?B?0LTQ?= =?utf-8?B?vtC6LnBkZg==?=\"\n")
        << QStringLiteral("док.pdf");
    // A disposition of attachment gives no name by itself. QString compares a null and an empty
    // string as equal, so this row accepts either.
    QTest::newRow("none") << QByteArray("Content-Type: application/pdf\nContent-Disposition: attachment\n")
                          << QString();
}

void ClassificationTest::fileNames()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, name);
    const auto message = parsed(mixedOf({plainPart, head + "\nbody"}));
    Content *part = message->content(indexOf("2"));
    QVERIFY(part);
    QCOMPARE(part->fileName(), name);
    // A pointer to const can only reach a const member function, so this checks that reading the
    // name through it gives the same answer as through the mutable pointer.
    const Content *constPart = part;
    QCOMPARE(constPart->fileName(), name);
}

void ClassificationTest::safeFileNames_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("safe");
    QTest::newRow("a plain name stays") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    QTest::newRow("no path") << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    // The backslash has to count as a separator on every platform, not only where it is the native
    // one.
    QTest::newRow("no Windows path") << QStringLiteral("C:\\Windows\\evil.exe") << QStringLiteral("evil.exe");
    // Windows reserves AUX even when an extension follows, so the name gets an underscore in front
    // instead of losing its extension.
    QTest::newRow("no device name") << QStringLiteral("aux.txt") << QStringLiteral("_aux.txt");
    // U+202E makes a display run the following text from right to left, so this name would be
    // shown as invoiceexe.pdf although it ends in .exe. The character is removed and nothing takes
    // its place.
    QTest::newRow("no bidirectional override")
        << QString::fromUtf8("invoice\u202Efdp.exe") << QString::fromUtf8("invoicefdp.exe");
    // The whole sequence goes, not just the escape character, which would leave "[31mred.txt".
    QTest::newRow("no escape sequence") << QStringLiteral("\x1b[31mred.txt") << QStringLiteral("red.txt");
    QTest::newRow("no hidden file") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
    // The input has 304 characters and the result 200: the stem is cut to 196 so that the four
    // characters of ".pdf" still fit.
    QTest::newRow("a length limit that keeps the extension")
        << QString(300, QLatin1Char('a')) + QStringLiteral(".pdf") << QString(196, QLatin1Char('a')) + QStringLiteral(".pdf");
    // A name made only of dots leaves nothing, and the result is an empty string. A caller has to
    // be ready for that and supply a name of its own.
    QTest::newRow("nothing usable") << QStringLiteral("...") << QString();
}

void ClassificationTest::safeFileNames()
{
    QFETCH(QString, proposed);
    QFETCH(QString, safe);
    QCOMPARE(safeFileName(proposed), safe);
}

void ClassificationTest::textAndPdfAttachment()
{
    const auto message = parsed(mixedOf({plainPart, pdfPart}));
    Content *text = message->content(indexOf("1"));
    Content *pdf = message->content(indexOf("2"));
    QVERIFY(text && pdf);
    // This compares the whole list, so it also fails if the text part or the multipart itself is
    // reported beside the PDF.
    QCOMPARE(message->attachments(), QVector<Content *>{pdf});
    QVERIFY(hasAttachment(message.get()));
    QCOMPARE(message->textContent(), text);
    QVERIFY(isAttachment(pdf));
    QVERIFY(!isAttachment(text));
    // The root holds an attachment but is not one, which is the difference between isAttachment()
    // and hasAttachment().
    QVERIFY(!isAttachment(message.get()));
}

void ClassificationTest::attachmentRules_data()
{
    QTest::addColumn<QByteArray>("firstPart");
    QTest::addColumn<QByteArray>("secondPart");
    QTest::addColumn<bool>("firstIsAttachment");
    QTest::addColumn<bool>("secondIsAttachment");
    // Both parts of this row have identical bytes, so only the position can make the answers
    // differ: the first is taken as the message text, the second is a file.
    const QByteArray namedText = "Content-Type: text/plain; name=\"notes.txt\"\n\nnotes";
    QTest::newRow("the message text is no attachment, a second named text is")
        << namedText << namedText << false << true;
    const QByteArray textWithFileName = "Content-Type: text/plain\nContent-Disposition: inline; filename=\"read.txt\"\n\nread";
    QTest::newRow("the message text with a file name is no attachment, a second one is")
        << textWithFileName << textWithFileName << false << true;
    QTest::newRow("name parameter alone makes an attachment")
        << plainPart << QByteArray("Content-Type: application/zip; name=\"a.zip\"\n\nzip") << false << true;
    QTest::newRow("an inline image of a mixed without a file name is an attachment, as every unpacker saves it")
        << plainPart << QByteArray("Content-Type: image/png\nContent-Disposition: inline\n\npng") << false << true;
    // Being inline saves the image of the row above from nothing, but a text part without a name
    // stays part of what is read, even when it is not the first text.
    QTest::newRow("an inline text of a mixed without a file name is no attachment")
        << plainPart << QByteArray("Content-Type: text/plain\nContent-Disposition: inline\n\nmore") << false << false;
    QTest::newRow("disposition attachment without file name")
        << plainPart << QByteArray("Content-Type: image/png\nContent-Disposition: attachment\n\npng") << false << true;
    QTest::newRow("file name in an inline disposition")
        << plainPart << imagePart << false << true;
    // No part here is text, so there is no message text to exempt and the first part is reported
    // as well.
    QTest::newRow("non-text parts of a mixed without a disposition or a name are attachments")
        << QByteArray("Content-Type: image/x-portable-bitmap\n\npbm")
        << QByteArray("Content-Type: application/postscript\n\n%!PS") << true << true;
}

void ClassificationTest::attachmentRules()
{
    QFETCH(QByteArray, firstPart);
    QFETCH(QByteArray, secondPart);
    QFETCH(bool, firstIsAttachment);
    QFETCH(bool, secondIsAttachment);
    const auto message = parsed(mixedOf({firstPart, secondPart}));
    Content *first = message->content(indexOf("1"));
    Content *second = message->content(indexOf("2"));
    QVERIFY(first && second);
    QCOMPARE(Ostrel::isAttachment(first), firstIsAttachment);
    QCOMPARE(Ostrel::isAttachment(second), secondIsAttachment);
    // The expected list is filled in part order because QVector compares element by element, so
    // attachments() must also return the parts in message order.
    QVector<Content *> expected;
    if (firstIsAttachment) {
        expected.append(first);
    }
    if (secondIsAttachment) {
        expected.append(second);
    }
    QCOMPARE(message->attachments(), expected);
    QCOMPARE(hasAttachment(message.get()), !expected.isEmpty());
}

void ClassificationTest::cryptoParts_data()
{
    // Every row that expects false must still be an attachment under the general rules, because
    // cryptoParts() checks that too.
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<bool>("crypto");
    QTest::newRow("pgp signature")
        << QByteArray("Content-Type: application/pgp-signature; name=\"signature.asc\"\n\nsig") << true;
    // For an octet stream the file name decides, whatever its letter case. The disposition says
    // attachment here, yet the crypto rule wins.
    QTest::newRow("octet stream named Msg.ASC")
        << QByteArray("Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"Msg.ASC\"\n\nx") << true;
    QTest::newRow("octet stream named encrypted.asc")
        << QByteArray("Content-Type: application/octet-stream\nContent-Disposition: inline; filename=\"encrypted.asc\"\n\nx") << true;
    QTest::newRow("S/MIME signature")
        << QByteArray("Content-Type: application/pkcs7-signature; name=\"smime.p7s\"\n\nx") << true;
    QTest::newRow("old S/MIME enveloped data")
        << QByteArray("Content-Type: application/x-pkcs7-mime; name=\"smime.p7m\"\n\nx") << true;
    QTest::newRow("upper-case subtype")
        << QByteArray("Content-Type: APPLICATION/PGP-ENCRYPTED; name=\"a\"\n\nVersion: 1") << true;
    QTest::newRow("octet stream with another name")
        << QByteArray("Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"data.asc\"\n\nx") << false;
    // Only the disposition's file name counts for this rule. The name in Content-Type still makes
    // the part an ordinary attachment.
    QTest::newRow("octet stream named msg.asc only in Content-Type")
        << QByteArray("Content-Type: application/octet-stream; name=\"msg.asc\"\n\nx") << false;
    // The name parameter is needed here: as a second text part without a name it would be no
    // attachment, and the check for rows that are not crypto would fail.
    QTest::newRow("signature subtype under another media type")
        << QByteArray("Content-Type: text/pgp-signature; name=\"a\"\n\nx") << false;
}

void ClassificationTest::cryptoParts()
{
    QFETCH(QByteArray, part);
    QFETCH(bool, crypto);
    const auto message = parsed(mixedOf({plainPart, part}));
    Content *node = message->content(indexOf("2"));
    QVERIFY(node);
    QCOMPARE(isCryptoPart(node), crypto);
    if (crypto) {
        QVERIFY(!Ostrel::isAttachment(node));
        // The only other part is the message text, so once the crypto part is left out the list
        // has to be empty.
        QVERIFY(message->attachments().isEmpty());
    } else {
        QVERIFY(Ostrel::isAttachment(node));
    }
}

void ClassificationTest::relatedPartsAreNeverReported()
{
    // The image carries no Content-ID for the HTML to refer to, so what keeps it out of the list
    // is its place in the related, not a matching reference.
    const QByteArray related = multipartPart("related", "r1",
        {QByteArray("Content-Type: text/html\n\n<img src=\"cid:logo\">"), imagePart});

    const auto alone = parsed(mixedOf({QByteArray("Content-Type: text/html\n\n<img src=\"cid:logo\">"), imagePart}, "related"));
    QVERIFY(!hasAttachment(alone.get()));
    QVERIFY(alone->attachments().isEmpty());

    const auto nested = parsed(mixedOf({plainPart, related}));
    Content *relatedNode = nested->content(indexOf("2"));
    QVERIFY(relatedNode);
    // The related node is also asked directly, so the rule has to hold when the search starts
    // there and not only when it comes down from the root.
    QVERIFY(!hasAttachment(relatedNode));
    QVERIFY(relatedNode->attachments().isEmpty());
    QVERIFY(!hasAttachment(nested.get()));
    QVERIFY(nested->attachments().isEmpty());
}

void ClassificationTest::forwardedMessage_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("message/rfc822") << QByteArray("message/rfc822");
    QTest::newRow("message/global (RFC 6532 section 3.7)") << QByteArray("message/global");
}

void ClassificationTest::forwardedMessage()
{
    QFETCH(QByteArray, type);
    // The empty line ends the part's head, and what follows is a complete message with a head of
    // its own. That adds a level to the index: the part is 2, the inner message 2.1, its text
    // 2.1.1 and its PDF 2.1.2.
    const QByteArray forwarded = "Content-Type: " + type + "\n\n"
                                 "Subject: inner\nMIME-Version: 1.0\n"
                                 "Content-Type: multipart/mixed; boundary=\"in\"\n\n"
                                 "--in\nContent-Type: text/plain\n\ninner text\n"
                                 "--in\n" + pdfPart + "\n--in--";
    const auto message = parsed(mixedOf({plainPart, forwarded}));
    Content *part = message->content(indexOf("2"));
    QVERIFY(part);
    QVERIFY(Ostrel::isAttachment(part));
    QCOMPARE(message->attachments(), QVector<Content *>{part});

    // A forwarded message is one attachment: the parts inside it are not
    // reported, yet the text is found inside it.
    const auto only = parsed("From: a@example.org\nMIME-Version: 1.0\n"
                             "Content-Type: multipart/mixed; boundary=\"b0\"\n\n--b0\n" + forwarded + "\n--b0--\n");
    Content *onlyPart = only->content(indexOf("1"));
    QVERIFY(onlyPart);
    QVERIFY(hasAttachment(only.get()));
    QCOMPARE(only->attachments(), QVector<Content *>{onlyPart});
    Content *text = only->textContent();
    QVERIFY(text);
    QCOMPARE(text, only->content(indexOf("1.1.1")));
    QCOMPARE(text->body().trimmed(), QByteArray("inner text"));

    // One rule: the parts inside the forwarded message are no attachments
    // of their own, and its body is the encapsulated message's bytes.
    QVERIFY(!isAttachment(message->content(indexOf("2.1.2"))));
    QVERIFY(part->decodedContent().startsWith("Subject: inner\n"));
    QVERIFY(part->decodedContent().contains("inner text"));
}

// isAttachment() of every part answers what attachments() of the message
// finds: the parts of a multipart/related and of a forwarded message belong
// to it; a message that is one file is its own attachment.
void ClassificationTest::oneRuleForEveryPart_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("attachments");
    // The related comes first in its row, so the PDF after it has index 2, while the image at 1.2
    // must not appear.
    const QByteArray related = multipartPart("related", "r1", {"Content-Type: text/html\n\n<img>", imagePart});
    QTest::newRow("a named image of a related is no attachment")
        << mixedOf({related, pdfPart}) << QStringList{QStringLiteral("2")};
    QTest::newRow("unnamed files of a mixed")
        << mixedOf({plainPart, "Content-Type: image/x-portable-bitmap\n\nP1",
                    "Content-Type: application/postscript\n\n%!PS"})
        << QStringList{QStringLiteral("2"), QStringLiteral("3")};
    // The root's index is written as "0". A single file has no parts below it, so the message node
    // itself is what gets reported.
    QTest::newRow("a message that is one file")
        << QByteArray("From: a@example.org\nMIME-Version: 1.0\nContent-Type: application/pdf; name=\"a.pdf\"\n"
                      "Content-Transfer-Encoding: base64\n\nJVBERi0=\n")
        << QStringList{QStringLiteral("0")};
    QTest::newRow("a text message is none") << QByteArray("From: a@example.org\n\nHello\n") << QStringList();
}

void ClassificationTest::oneRuleForEveryPart()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, attachments);
    const auto parsedMessage = parsed(message);
    QStringList found;
    for (Content *attachment : parsedMessage->attachments()) {
        found << attachment->index().toString();
    }
    QCOMPARE(found, attachments);
    QStringList marked;
    // The walk starts with the root itself, otherwise a message that is one file could never be
    // marked.
    QVector<Content *> pending{parsedMessage.get()};
    while (!pending.isEmpty()) {
        Content *node = pending.takeFirst();
        if (isAttachment(node)) {
            marked << node->index().toString();
        }
        // Children go in front of the waiting nodes, which gives document order. For the first row
        // the visits are 0, 1, 1.1, 1.2, 2; with the children at the end, 2 would come before 1.1,
        // and the order could differ from that of attachments().
        pending = node->contents() + pending;
    }
    QCOMPARE(marked, attachments);
    QCOMPARE(hasAttachment(parsedMessage.get()), !attachments.isEmpty());
}

void ClassificationTest::invitations_data()
{
    QTest::addColumn<QByteArray>("calendarType");
    QTest::addColumn<bool>("invitation");
    QTest::newRow("text/calendar") << QByteArray("text/calendar; method=REQUEST") << true;
    // The media type is compared without regard to case, and a missing method parameter does not
    // matter.
    QTest::newRow("TEXT/Calendar") << QByteArray("TEXT/Calendar") << true;
    QTest::newRow("application/ics is none") << QByteArray("application/ics") << false;
}

void ClassificationTest::invitations()
{
    QFETCH(QByteArray, calendarType);
    QFETCH(bool, invitation);
    // The calendar sits two levels below the root, as 1.2, so hasInvitation() has to search deeper
    // than the message's direct parts.
    const QByteArray alternative = multipartPart("alternative", "a1",
        {plainPart, "Content-Type: " + calendarType + "\n\nBEGIN:VCALENDAR\nEND:VCALENDAR"});
    const auto message = parsed(mixedOf({alternative}));
    Content *calendar = message->content(indexOf("1.2"));
    QVERIFY(calendar);
    QCOMPARE(isInvitation(calendar), invitation);
    QCOMPARE(hasInvitation(message.get()), invitation);
    // isInvitation() judges only the node it is given, so the enclosing message is none even when
    // hasInvitation() is true for it.
    QVERIFY(!isInvitation(message.get()));

    // Unlike attachments, invitations are searched inside multipart/related.
    const auto related = parsed(mixedOf({"Content-Type: " + calendarType + "\n\nBEGIN:VCALENDAR"}, "related"));
    QCOMPARE(hasInvitation(related.get()), invitation);
}

void ClassificationTest::signedAndEncrypted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isSignedMessage");
    QTest::addColumn<bool>("isEncryptedMessage");
    QTest::newRow("multipart/signed")
        << QByteArray("From: a@example.org\nMIME-Version: 1.0\n"
                      "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; micalg=pgp-sha256; boundary=\"s\"\n\n"
                      "--s\nContent-Type: text/plain\n\nsigned text\n"
                      "--s\nContent-Type: application/pgp-signature\n\nsig\n--s--\n")
        << true << false;
    QTest::newRow("multipart/encrypted")
        << QByteArray("From: a@example.org\nMIME-Version: 1.0\n"
                      "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=\"e\"\n\n"
                      "--e\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n"
                      "--e\nContent-Type: application/octet-stream\n\n-----BEGIN PGP MESSAGE-----\n--e--\n")
        << false << true;
    QTest::newRow("S/MIME enveloped message")
        << QByteArray("From: a@example.org\nMIME-Version: 1.0\n"
                      "Content-Type: application/pkcs7-mime; smime-type=enveloped-data; name=\"smime.p7m\"\n"
                      "Content-Transfer-Encoding: base64\n\nMIAGCSqGSIb3DQEHA6CAMIAC\n")
        << false << true;
    // The type stands on the root with no multipart/signed around it, and that alone has to count
    // as signed.
    QTest::newRow("S/MIME opaque signature")
        << QByteArray("From: a@example.org\nMIME-Version: 1.0\n"
                      "Content-Type: application/x-pkcs7-signature; name=\"smime.p7s\"\n\nx\n")
        << true << false;
    QTest::newRow("plain text")
        << QByteArray("From: a@example.org\nMIME-Version: 1.0\nContent-Type: text/plain\n\nhello\n")
        << false << false;
}

void ClassificationTest::signedAndEncrypted()
{
    QFETCH(QByteArray, text);
    // The locals end in Message because a local named isSigned or isEncrypted would hide the
    // function called below.
    QFETCH(bool, isSignedMessage);
    QFETCH(bool, isEncryptedMessage);
    const auto message = parsed(text);
    QCOMPARE(isSigned(message.get()), isSignedMessage);
    QCOMPARE(isEncrypted(message.get()), isEncryptedMessage);
}

void ClassificationTest::messageWithoutContentType()
{
    Message message;
    message.setHead("From: a@example.org\nSubject: no type");
    message.setBody("hello\n");
    // This check has to come before the two calls, as they add the header whose absence it
    // confirms.
    QVERIFY(!message.hasHeader("Content-Type"));
    QVERIFY(!isSigned(&message));
    QVERIFY(!isEncrypted(&message));
    // Asking with creation left an empty Content-Type behind.
    QVERIFY(message.hasHeader("Content-Type"));
    // Passing false asks for the header without creating it, so this pointer shows that the
    // earlier calls left it there.
    QVERIFY(message.contentType(false));
    QVERIFY(message.contentType(false)->isEmpty());

    Content bare;
    bare.setBody("hello\n");
    QVERIFY(!hasAttachment(&bare));
    QVERIFY(!Ostrel::isAttachment(&bare));
    QVERIFY(!isInvitation(&bare));
    // The three questions above must leave the node untouched, so this is checked before
    // textContent(), which does add the header.
    QVERIFY(!bare.hasHeader("Content-Type"));
    // A node without a type counts as text, so it is its own text part.
    QCOMPARE(bare.textContent(), &bare);
    QVERIFY(bare.hasHeader("Content-Type"));
}

void ClassificationTest::noTextAmongImages()
{
    const auto message = parsed(mixedOf({QByteArray("Content-Type: image/png\n\npng"),
                                         QByteArray("Content-Type: image/jpeg\n\njpg")}));
    QCOMPARE(message->textContent(), nullptr);

    const auto alternative = parsed(mixedOf({QByteArray("Content-Type: image/png\n\npng"),
                                             QByteArray("Content-Type: text/html\n\n<p>x</p>"), plainPart},
                                            "alternative"));
    // The HTML part wins because it is the first text part in order. textContent() does not prefer
    // the plain text that follows it at 3.
    QCOMPARE(alternative->textContent(), alternative->content(indexOf("2")));
}

void ClassificationTest::nullPointers()
{
    // Callers may pass the result of a failed lookup without testing it: each of these functions
    // answers false for a null pointer.
    QVERIFY(!isCryptoPart(nullptr));
    QVERIFY(!Ostrel::isAttachment(nullptr));
    QVERIFY(!hasAttachment(nullptr));
    QVERIFY(!isInvitation(nullptr));
    QVERIFY(!hasInvitation(nullptr));
    QVERIFY(!isSigned(nullptr));
    QVERIFY(!isEncrypted(nullptr));
}

// The generated main() uses a QCoreApplication, so the test runs without a display. The moc file
// has to be included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ClassificationTest)
#include "tst_classification.moc"
