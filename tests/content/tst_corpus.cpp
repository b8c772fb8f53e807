// Real messages from other projects' test suites, read in place: every one
// parses, is written back byte for byte without assembly, and survives an
// assemble-and-parse round trip with the same tree.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTest>

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include "foundation/singularheaders_p.h"

#include <memory>

using namespace Ostrel;

namespace {

QString corpusDir()
{
    return QStringLiteral(OSTREL_CORPUS_DIR);
}

// Messages whose bytes cannot come back unchanged from parse() and
// encodedContent(), with the rule of the format that prevents it.
const QSet<QString> &rawRoundTripExceptions()
{
    static const QSet<QString> exceptions = {
        // A boundary that repeats an enclosing one (or extends it with
        // characters that cannot tell it apart, such as "--") cuts the
        // outer body at the inner delimiter lines: RFC 2046 section 5.1.1
        // leaves such boundaries to the sender to avoid.
        QStringLiteral("gmime/tests/data/mbox/input/substring.mbox"),
        QStringLiteral("gmime/tests/data/mbox/input/substring.mbox.split/000.eml"),
        QStringLiteral("gmime/tests/data/mbox/input/substring.mbox.split/001.eml"),
        QStringLiteral("mail-parser/eml/malformed/001.eml"),
        QStringLiteral("mail-parser/eml/malformed/003.eml"),
        QStringLiteral("mail-parser/eml/malformed/005.eml"),
        QStringLiteral("mail-parser/eml/malformed/006.eml"),
        QStringLiteral("mail-parser/eml/malformed/008.eml"),
        QStringLiteral("mail-parser/eml/malformed/016.eml"),

        // Text after the boundary on a delimiter line (white space, or a
        // single "-" that does not make it a closing delimiter) is not
        // kept; the line is written as "--" and the boundary alone.
        QStringLiteral("mail-parser/eml/rfc/007.eml"),
        QStringLiteral("ruby-mail/emails/mime_emails/raw_email4.eml"),

        // A closing delimiter line without a line feed of its own (at the
        // end of the message, or right before the enclosing multipart's
        // delimiter) is written with one.
        QStringLiteral("gmime/tests/rfc2060.msg"),
        QStringLiteral("mail-parser/eml/thirdparty/006.eml"),
        QStringLiteral("mail-parser/eml/thirdparty/007.eml"),
        QStringLiteral("mail-parser/eml/thirdparty/008.eml"),
        QStringLiteral("mail-parser/eml/thirdparty/010.eml"),
        QStringLiteral("node-mailparser/test/fixtures/nested.eml"),
        QStringLiteral("ruby-mail/emails/attachment_emails/attachment_with_quoted_filename.eml"),
        QStringLiteral("ruby-mail/emails/mime_emails/raw_email_encoded_stack_level_too_deep.eml"),
        QStringLiteral("ruby-mail/emails/mime_emails/two_from_in_message.eml"),
        QStringLiteral("ruby-mail/emails/multi_charset/japanese_attachment.eml"),
        QStringLiteral("ruby-mail/emails/multi_charset/japanese_attachment_long_name.eml"),

        // A multipart without a closing delimiter (none at all, or one that
        // does not stand at a line start) is written with one.
        QStringLiteral("mail-parser/eml/malformed/009.eml"),
        QStringLiteral("mail-parser/eml/malformed/011.eml"),
        QStringLiteral("mail-parser/eml/malformed/012.eml"),
        QStringLiteral("mail-parser/eml/malformed/014.eml"),
        QStringLiteral("mail-parser/eml/malformed/020.eml"),
        QStringLiteral("mail-parser/eml/malformed/021.eml"),
        QStringLiteral("mail-parser/eml/thirdparty/005.eml"),

        // A message or part that is all head (no empty line after its
        // header block; an empty message/rfc822 body is one such) is
        // written with the empty line that separates head and body.
        QStringLiteral("gmime/tests/empty0.msg"),
        QStringLiteral("gmime/tests/empty1.msg"),
        QStringLiteral("mail-parser/eml/malformed/000.eml"),
        QStringLiteral("mail-parser/eml/malformed/013.eml"),
        QStringLiteral("mail-parser/eml/malformed/019.eml"),
        QStringLiteral("mail-parser/eml/malformed/022.eml"),
        QStringLiteral("mail-parser/eml/malformed/COPYING"),
        QStringLiteral("mail-parser/eml/rfc/008.eml"),
        QStringLiteral("mail-parser/eml/thirdparty/011.eml"),
        QStringLiteral("mail-parser/eml/thirdparty/015.eml"),
        QStringLiteral("mail-parser/eml/thirdparty/COPYING"),
        QStringLiteral("node-mailparser/test/fixtures/decoderended.eml"),
        QStringLiteral("ruby-mail/emails/attachment_emails/attachment_message_rfc822_inline_image.eml"),

        // A uuencoded file in a text body turns the node into a
        // multipart/mixed with the file as an attachment.
        QStringLiteral("mail-parser/eml/legacy/026.eml"),
        QStringLiteral("mail-parser/eml/legacy/049.eml"),
    };
    return exceptions;
}

// Messages whose tree changes in an assemble-and-parse round trip.
const QSet<QString> &treeRoundTripExceptions()
{
    // None at present: a line without a colon in a head, which once
    // joined the next header's name, is no field (RFC 5322 section 2.2).
    static const QSet<QString> exceptions;
    return exceptions;
}

// A short excerpt with its line ends visible, for failure messages.
QString excerpt(const QByteArray &bytes, int at)
{
    QString text = QString::fromLatin1(bytes.mid(qMax(at - 20, 0), 60));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

bool isMessageFile(const QFileInfo &info)
{
    const QString name = info.fileName();
    return !name.startsWith(QLatin1String("LICENSE")) && !name.contains(QLatin1String("-LICENSE"))
        && !name.startsWith(QLatin1String("README")) && !name.endsWith(QLatin1String(".json"))
        && !info.path().endsWith(QLatin1String("/LICENSES"));
}

QByteArray readMessage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    QByteArray bytes = CRLFtoLF(file.readAll());
    // An mbox envelope line is no part of the message.
    if (bytes.startsWith("From ")) {
        const int lineEnd = bytes.indexOf('\n');
        bytes = lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1);
    }
    return bytes;
}

// A readable description of one node: its headers and its decoded body,
// and those of everything below it.
struct NodeDigest {
    QString path;
    QStringList headers;
    QByteArray decoded;
    bool isLeaf = false;
    bool quotedPrintable = false;
};

void digest(Content *node, const QString &path, QVector<NodeDigest> &out)
{
    NodeDigest d;
    d.path = path;
    const auto headers = node->headers();
    // Of a header that may stand once, the library reads the first and
    // writes only that one.
    quint32 singularMet = 0;
    for (const Headers::Base *h : headers) {
        const int singular = singularHeaderIndex(h->type());
        if (singular >= 0) {
            if (singularMet & (1u << singular)) {
                continue;
            }
            singularMet |= 1u << singular;
        }
        if (!h->isEmpty()) {
            d.headers.append(QString::fromLatin1(h->type()) + QLatin1String(": ") + h->asUnicodeString());
        }
    }
    const QVector<Content *> subNodes = node->contents();
    d.isLeaf = subNodes.isEmpty();
    if (d.isLeaf) {
        d.decoded = node->decodedContent();
        const Headers::ContentTransferEncoding *cte = node->contentTransferEncoding(false);
        d.quotedPrintable = cte && cte->encoding() == Headers::EncodingQuotedPrintable;
    }
    out.append(d);
    for (int i = 0; i < subNodes.size(); ++i) {
        digest(subNodes.at(i), path + QLatin1Char('.') + QString::number(i + 1), out);
    }
}

// The first difference between two digests, or an empty string.
QString firstDifference(const QVector<NodeDigest> &a, const QVector<NodeDigest> &b)
{
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        const NodeDigest &x = a.at(i);
        const NodeDigest &y = b.at(i);
        if (x.path != y.path) {
            return QStringLiteral("part %1 became %2").arg(x.path, y.path);
        }
        if (x.headers != y.headers) {
            for (int k = 0; k < qMax(x.headers.size(), y.headers.size()); ++k) {
                const QString hx = x.headers.value(k);
                const QString hy = y.headers.value(k);
                if (hx != hy) {
                    return QStringLiteral("part %1 header «%2» became «%3»").arg(x.path, hx, hy);
                }
            }
        }
        // assemble() gives a 7bit body that holds 8-bit bytes a
        // quoted-printable encoding; decoding that drops one final line
        // feed, which a 7bit body held as it was read keeps.
        const bool lostFinalLineFeedOnly = x.quotedPrintable && y.quotedPrintable && x.decoded == y.decoded + '\n';
        if (x.isLeaf != y.isLeaf || (x.decoded != y.decoded && !lostFinalLineFeedOnly)) {
            return QStringLiteral("part %1: the decoded body changed").arg(x.path);
        }
    }
    if (a.size() != b.size()) {
        return QStringLiteral("%1 parts became %2").arg(a.size()).arg(b.size());
    }
    return QString();
}

} // namespace

class CorpusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void exceptionsExist();
};

void CorpusTest::initTestCase()
{
    if (!QDir(corpusDir()).exists()) {
        QSKIP("the corpus of real messages is not here");
    }
}

void CorpusTest::roundTrip_data()
{
    QTest::addColumn<QString>("path");
    const QDir root(corpusDir());
    QStringList paths;
    QDirIterator it(corpusDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (isMessageFile(it.fileInfo())) {
            paths.append(root.relativeFilePath(it.filePath()));
        }
    }
    paths.sort();
    for (const QString &path : qAsConst(paths)) {
        QTest::newRow(path.toUtf8().constData()) << path;
    }
}

void CorpusTest::roundTrip()
{
    QFETCH(QString, path);
    const QByteArray input = readMessage(QDir(corpusDir()).filePath(path));

    Message message;
    message.setContent(input);
    message.parse();

    QStringList problems;

    // Written back without assembly, the bytes are those that were read.
    const QByteArray unassembled = message.encodedContent();
    const bool sameBytes = unassembled == input;
    if (rawRoundTripExceptions().contains(path)) {
        if (sameBytes) {
            problems << QStringLiteral("listed as not reproducible, but now comes back unchanged");
        }
    } else if (!sameBytes) {
        int at = 0;
        while (at < qMin(input.size(), unassembled.size()) && input.at(at) == unassembled.at(at)) {
            ++at;
        }
        problems << QStringLiteral("bytes differ from offset %1 of %2: «%3» became «%4»")
                        .arg(at)
                        .arg(input.size())
                        .arg(excerpt(input, at), excerpt(unassembled, at));
    }

    // Assembled, written and parsed again, the tree is the same.
    QVector<NodeDigest> before;
    message.assemble();
    digest(&message, QStringLiteral("0"), before);
    Message reread;
    reread.setContent(message.encodedContent());
    reread.parse();
    QVector<NodeDigest> after;
    digest(&reread, QStringLiteral("0"), after);
    const QString difference = firstDifference(before, after);
    if (treeRoundTripExceptions().contains(path)) {
        if (difference.isEmpty()) {
            problems << QStringLiteral("listed as changing its tree, but now keeps it");
        }
    } else if (!difference.isEmpty()) {
        problems << difference;
    }

    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String(" | "))));
}

void CorpusTest::exceptionsExist()
{
    const QDir root(corpusDir());
    for (const QString &path : rawRoundTripExceptions() + treeRoundTripExceptions()) {
        QVERIFY2(QFile::exists(root.filePath(path)), qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(CorpusTest)
#include "tst_corpus.moc"
