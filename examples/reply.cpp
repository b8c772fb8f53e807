// Writes a reply to a message: quoted text, In-Reply-To, References and a
// "Re:" subject (RFC 5322 section 3.6.4), in transport form.
//   reply FILE OUT
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

// Parses the original message, fills a new message from it header by header, quotes its plain text
// and writes the result. Lookups on the original pass false, so an absent header comes back as
// null and is tested before use, while the reply's own accessors create what they return. The
// author found for the recipients also names the person quoted.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: reply FILE OUT\n";
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    QFile output(QString::fromLocal8Bit(argv[2]));
    // The input is tried first: when it cannot be opened, || stops before WriteOnly would empty an
    // existing OUT.
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly)) {
        QTextStream(stderr) << "reply: cannot read the message or write the reply\n";
        return 1;
    }
    Ostrel::Message original;
    original.setContent(Ostrel::CRLFtoLF(input.readAll()));
    original.parse();

    //! [reply]
    Ostrel::Message reply;
    // To the Reply-To addresses when there are any, else to the author.
    const Ostrel::Headers::ReplyTo *replyTo = original.replyTo(false);
    const Ostrel::Headers::From *author = original.from(false);
    // A Reply-To without addresses counts as absent. With no From either, the list is empty and
    // the reply gets no recipient.
    const QVector<Ostrel::Types::Mailbox> recipients = replyTo && !replyTo->isEmpty()
        ? replyTo->mailboxes() : (author ? author->mailboxes() : QVector<Ostrel::Types::Mailbox>());
    for (const Ostrel::Types::Mailbox &recipient : recipients) {
        reply.to()->addAddress(recipient);
    }
    reply.from()->fromUnicodeString(QStringLiteral("Renée Dupré <renee@example.net>"), "utf-8");

    const Ostrel::Headers::Subject *subject = original.subject(false);
    QString title = subject ? subject->asUnicodeString() : QString();
    // "RE: Plan" stays as it is, "Plan" becomes "Re: Plan", and a missing subject gives a bare
    // "Re: ".
    if (!title.startsWith(QLatin1String("Re:"), Qt::CaseInsensitive)) {
        title.prepend(QLatin1String("Re: "));
    }
    reply.subject()->fromUnicodeString(title, "utf-8");

    // References: the parent's References (or its one In-Reply-To), then its Message-ID.
    const Ostrel::Headers::MessageID *parentId = original.messageID(false);
    if (parentId && !parentId->identifier().isEmpty()) {
        const Ostrel::Headers::References *references = original.references(false);
        const Ostrel::Headers::InReplyTo *inReplyTo = original.inReplyTo(false);
        if (references && !references->isEmpty()) {
            reply.references()->fromIdent(references);
        } else if (inReplyTo && inReplyTo->identifiers().size() == 1) {
            reply.references()->fromIdent(inReplyTo);
        }
        // Appended last, so the parent ends the chain: References "a b" and Message-ID "c" give "a
        // b c".
        reply.references()->appendIdentifier(parentId->identifier());
        reply.inReplyTo()->appendIdentifier(parentId->identifier());
    }

    // The plain text of the original, each line quoted with "> ".
    QString text = (author ? author->displayString() : QStringLiteral("You")) + QStringLiteral(" wrote:\n");
    if (Ostrel::Content *plain = original.mainBodyPart("text/plain")) {
        for (const QString &line : plain->decodedText(false, true).split(QLatin1Char('\n'))) {
            // "hi" becomes "> hi", "> hi" becomes ">> hi" so that nested quotes stay compact, and
            // an empty line becomes ">" without a trailing space.
            const bool bare = line.isEmpty() || line.startsWith(QLatin1Char('>'));
            text += (bare ? QStringLiteral(">") : QStringLiteral("> ")) + line + QLatin1Char('\n');
        }
    }
    reply.contentType()->setMimeType("text/plain");
    reply.contentType()->setCharset("utf-8");
    reply.contentTransferEncoding()->setEncoding(Ostrel::Headers::EncodingQuotedPrintable);
    reply.fromUnicodeString(text);
    reply.date()->setDateTime(QDateTime::currentDateTime());
    reply.messageID()->generate("example.net");
    // Comes after the last header change, because the head is written from the header objects
    // here.
    reply.assemble();
    output.write(reply.encodedContent(true));
    //! [reply]
    return output.error() == QFileDevice::NoError ? 0 : 1;
}
