// Deterministic inputs of the micro-benchmarks.
#include "benchdata.h"

#include "tamber/tamber.h"

namespace OstrelBench {

namespace {

// xorshift64*: a fixed stream of bytes, the same on every machine.
class ByteStream
{
public:
    // Three shift-and-xor steps advance the state and a multiplication scrambles the output. The
    // steps can be undone, so a state other than zero never becomes zero, where the stream would
    // stick.
    quint8 next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        // Unsigned multiplication wraps modulo 2^64 on every platform. The shift by 56 keeps the
        // top eight bits, which the multiplication mixes best, giving 0 to 255.
        return static_cast<quint8>((m_state * 2685821657736338717ULL) >> 56);
    }

private:
    // Must not be zero. Each new stream starts here, so two streams give the same sequence and a
    // shorter randomBytes() result is a prefix of a longer one.
    quint64 m_state = 0x9E3779B97F4A7C15ULL;
};

// The accented letters are single Latin-1 bytes. The last word is written as two literals because
// a hex escape takes in every hex digit after it, and "b" and "e" would be read as part of it.
const char *const words[] = {"the", "message", "header", "body", "part", "mail", "news",
                             "reader", "charset", "\xe9t\xe9", "caf\xe9", "na\xefve",
                             "line", "value", "address", "encoding", "boundary", "\xfc" "ber"};
// With 18 words, a byte modulo this count favours the first four slightly: 256 is 14 * 18 + 4, so
// they have 15 chances in 256 and the others 14.
constexpr int wordCount = sizeof(words) / sizeof(words[0]);

// Joins words chosen by the stream into lines and returns exactly size bytes, for a size of at
// least 1. The stream is taken by reference, so the caller's position in it moves on.
QByteArray wordLines(int size, int lineLength, ByteStream &stream)
{
    QByteArray text;
    // Room for the overshoot: the last word and its separator can pass size by a few bytes before
    // the cut below.
    text.reserve(size + lineLength);
    int lineStart = 0;
    while (text.size() < size) {
        text += words[stream.next() % wordCount];
        // Breaks only after the word that reaches the limit, so words stay whole. With a limit of
        // 70, a line can hold 69 characters, a space and an eight-letter word: 78 in all.
        if (text.size() - lineStart >= lineLength) {
            text += '\n';
            // Set after the newline is added, so that it does not count towards the next line.
            lineStart = text.size();
        } else {
            text += ' ';
        }
    }
    // Leaves one byte for the final newline: for a size of 2048 the text is cut to 2047 bytes,
    // perhaps inside a word, and the newline makes 2048.
    text.truncate(size - 1);
    text += '\n';
    return text;
}

} // namespace

QByteArray randomBytes(int size)
{
    ByteStream stream;
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // Every index is written, which the uninitialized array requires.
        bytes[i] = static_cast<char>(stream.next());
    }
    return bytes;
}

QByteArray latinText(int size)
{
    ByteStream stream;
    // Lines near 70 bytes suit the quoted-printable benchmarks: each accented byte becomes three
    // characters there, which can push a line past the limit of 76 and call for a soft break.
    return wordLines(size, 70, stream);
}

QString mixedHeaderText()
{
    // The dash and the two ideographs lie outside Latin-1, so that charset could not carry the
    // whole text.
    return QStringLiteral("Re: R\u00e9union du comit\u00e9 \u2013 ordre du jour et proc\u00e8s-verbal "
                          "(\u4f1a\u8b70) pour la semaine prochaine");
}

QByteArray encodedWordValue()
{
    // Covers both encodings, upper- and lower-case markers and several charsets. The first two
    // encoded-words are parted only by a space, which a decoder must drop; the spaces beside plain
    // words must stay. In the Q form an underscore stands for a space.
    return QByteArrayLiteral("Re: =?UTF-8?B?UsOpdW5pb24gZHUgY29taXTDqQ==?= =?UTF-8?B?IOKAkyBvcmRyZSBkdSBqb3Vy?= "
                             "and =?ISO-8859-1?Q?caf=E9_cr=E8me?= =?iso-8859-15?q?=A4uro_prix?= "
                             "plain words =?utf-8?q?na=C3=AFve_question?=");
}

QByteArray addressListValue(int count)
{
    // The group counts as one entry but holds two mailboxes, so 60 entries give 70 mailboxes. The
    // modulo below has to match the number of forms.
    const char *const forms[] = {
        "alice@example.org",
        "Bob Smith <bob.smith@example.com>",
        "\"Doe, Jane\" <jane.doe@mail.example.net>",
        "carol@example.org (Carol in accounting)",
        "=?UTF-8?Q?Ren=C3=A9_Dupont?= <rene@example.fr>",
        "team: dave@example.org, \"Eve E.\" <eve@example.org>;",
    };
    QByteArray value;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            value += ", ";
        }
        value += forms[i % 6];
    }
    return value;
}

QByteArray parameterListValue()
{
    // The pieces of name are numbered 0 to 2. Those with a trailing asterisk are percent-encoded,
    // and only the first names the charset; the last is an ordinary quoted string. The boundary
    // needs its quotes because it contains an equals sign.
    return QByteArrayLiteral("; charset=\"utf-8\"; format=flowed; delsp=yes;\n"
                             " name*0*=UTF-8''R%C3%A9union%20du%20comit%C3%A9;\n"
                             " name*1*=%20%E2%80%93%20ordre%20du%20jour;\n"
                             " name*2=\" et proces-verbal.pdf\";\n"
                             " title*=us-ascii'en-us'This%20is%20%2A%2A%2Afun%2A%2A%2A;\n"
                             " boundary=\"----=_Part_1234_567890.1608612345678\"");
}

QByteArray longHeaderLine(int size)
{
    ByteStream stream;
    QByteArray line = "Subject: ";
    while (line.size() < size) {
        line += words[stream.next() % wordCount];
        line += ' ';
    }
    // Cuts the overshoot to exactly size bytes, so the line may end inside a word or on a space. A
    // size below 9 would cut into the field name and its separator.
    line.truncate(size);
    return line;
}

QByteArray typicalHead()
{
    // Ends after the last field's newline with no blank line, so a caller that adds a body must
    // add that line itself. Reply-To carries raw UTF-8 bytes, so the header input is not pure
    // ASCII.
    return QByteArrayLiteral(
        "Return-Path: <sender@example.org>\n"
        "Received: from mx1.example.net (mx1.example.net [192.0.2.10])\n"
        "\tby mail.example.com (Postfix) with ESMTPS id 4F2A1C0123\n"
        "\tfor <user@example.com>; Tue, 22 Dec 2026 04:34:43 +0000 (UTC)\n"
        "Received: from relay.example.org (relay.example.org [198.51.100.7])\n"
        "\tby mx1.example.net with ESMTP id abc123; Tue, 22 Dec 2026 04:34:40 +0000\n"
        "Received: by relay.example.org (Postfix, from userid 1000) id 77A3E2\n"
        "\tTue, 22 Dec 2026 05:34:38 +0100 (CET)\n"
        "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.org; s=mail;\n"
        "\tt=1608612345; bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=;\n"
        "\th=From:To:Subject:Date:Message-ID; b=dGhpcyBpcyBub3QgYSByZWFsIHNpZ25hdHVyZQ==\n"
        "Authentication-Results: mail.example.com; dkim=pass header.d=example.org;\n"
        "\tspf=pass smtp.mailfrom=sender@example.org\n"
        "Message-ID: <20261222043438.77A3E2@relay.example.org>\n"
        "Date: Tue, 22 Dec 2026 05:34:38 +0100\n"
        "From: =?UTF-8?Q?Ren=C3=A9_Dupont?= <rene.dupont@example.org>\n"
        "Reply-To: \"Dupont, Ren\xc3\xa9\" <rene@example.org>\n"
        "To: Alice Example <alice@example.com>, bob@example.com,\n"
        " \"Carol C.\" <carol@example.com>\n"
        "Cc: team: dave@example.org, eve@example.org;\n"
        "Subject: =?UTF-8?B?UsOpdW5pb24gZHUgY29taXTDqSDigJMgb3JkcmUgZHUgam91cg==?=\n"
        "In-Reply-To: <20261221120000.1234@example.com>\n"
        "References: <20261220090000.1111@example.com>\n"
        " <20261221120000.1234@example.com>\n"
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=\"utf-8\"; format=flowed\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "Content-Language: fr\n"
        "User-Agent: Example Mail 5.24\n"
        "Organization: Example Organisation\n"
        "X-Mailer: Example Mail 5.24\n"
        "X-Priority: 3\n"
        "X-Spam-Status: No, score=-2.1 required=5.0 tests=BAYES_00,DKIM_SIGNED,\n"
        "\tDKIM_VALID,SPF_PASS autolearn=ham version=3.4.6\n"
        "X-Original-To: user@example.com\n"
        "Delivered-To: user@example.com\n"
        "List-Id: Example list <list.example.org>\n"
        "List-Unsubscribe: <mailto:list-request@example.org?subject=unsubscribe>\n"
        "Precedence: list\n");
}

QByteArray smallTextMail()
{
    ByteStream stream;
    // The single newline makes the blank line that ends the head. The 2048 bytes are counted
    // before encoding, so the body in the mail is longer.
    return typicalHead() + '\n' + Tamber::quotedPrintableEncode(wordLines(2048, 70, stream));
}

QByteArray attachmentMail(int decodedSize)
{
    // decodedSize counts the attachment before base64, so the mail is over a third larger. The
    // newline put before the closing delimiter belongs to the delimiter and not to the attachment.
    return QByteArrayLiteral("From: alice@example.org\n"
                             "To: bob@example.com\n"
                             "Subject: the file\n"
                             "Date: Tue, 22 Dec 2026 05:34:38 +0100\n"
                             "MIME-Version: 1.0\n"
                             "Content-Type: multipart/mixed; boundary=\"=-outer-boundary\"\n"
                             "\n"
                             "--=-outer-boundary\n"
                             "Content-Type: text/plain; charset=us-ascii\n"
                             "\n"
                             "Here is the file.\n"
                             "\n"
                             "--=-outer-boundary\n"
                             "Content-Type: application/octet-stream; name=\"data.bin\"\n"
                             "Content-Disposition: attachment; filename=\"data.bin\"\n"
                             "Content-Transfer-Encoding: base64\n"
                             "\n")
        + Tamber::base64Encode(randomBytes(decodedSize), true)
        + QByteArrayLiteral("\n--=-outer-boundary--\n");
}

QByteArray multipartMail(int count)
{
    QByteArray mail = QByteArrayLiteral("From: alice@example.org\n"
                                        "To: bob@example.com\n"
                                        "Subject: many parts\n"
                                        "Date: Tue, 22 Dec 2026 05:34:38 +0100\n"
                                        "MIME-Version: 1.0\n"
                                        "Content-Type: multipart/mixed; boundary=\"=-part-boundary\"\n"
                                        "\n"
                                        "This is a multi-part message in MIME format.\n");
    // Each turn writes a delimiter, two fields, a blank line and one line of text. With a count of
    // 0 only the preamble and the closing delimiter remain.
    for (int i = 0; i < count; ++i) {
        mail += "--=-part-boundary\n"
                "Content-Type: text/plain; charset=utf-8\n"
                "Content-Transfer-Encoding: 8bit\n"
                "\n"
                "Part number ";
        // Numbers run from 0 to count - 1, which makes each body different.
        mail += QByteArray::number(i);
        mail += " of the message, with a line of text.\n";
    }
    // The two extra hyphens at the end mark this as the last delimiter.
    mail += "--=-part-boundary--\n";
    return mail;
}

} // namespace OstrelBench
