// Real messages from other projects' test suites, read in place: every one
// parses; is written back byte for byte, with or without assembly, after its
// bodies were read, and with CR LF line ends where it had them; a Subject
// changed changes the Subject line and nothing else; and an
// assemble-and-parse round trip, also of the normalized tree, keeps the tree.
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

// Messages whose bytes do not come back unchanged from a save with no edit
// or with a Subject changed, with the reason.
const QSet<QString> &rawRoundTripExceptions()
{
    // None at present: what the program did not change is written as read.
    static const QSet<QString> exceptions;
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

// The file's bytes without an mbox envelope line, which is no part of the message.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("From ")) {
        const int lineEnd = bytes.indexOf('\n');
        bytes = lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1);
    }
    return bytes;
}

// Whether every line of @p bytes ends in CR LF.
bool hasCrLfLineEnds(const QByteArray &bytes)
{
    const int lineFeeds = bytes.count('\n');
    return lineFeeds > 0 && bytes.count("\r\n") == lineFeeds;
}

// The message without its first Subject field (its name, whatever white
// space stands before the colon, its value and its folded lines).
QByteArray withoutSubject(const QByteArray &message)
{
    for (int line = 0; line < message.size();) {
        int end = message.indexOf('\n', line);
        end = end < 0 ? message.size() : end + 1;
        if (message.at(line) == '\n') {
            break; // the head ends here
        }
        const int colon = message.indexOf(':', line);
        if (colon >= 0 && colon < end && message.mid(line, colon - line).trimmed().toLower() == "subject") {
            while (end < message.size() && (message.at(end) == ' ' || message.at(end) == '\t')) {
                const int next = message.indexOf('\n', end);
                end = next < 0 ? message.size() : next + 1;
            }
            return message.left(line) + message.mid(end);
        }
        line = end;
    }
    return message;
}

// Where two byte strings first differ, for a failure message.
QString whereTheyDiffer(const QByteArray &expected, const QByteArray &actual)
{
    int at = 0;
    while (at < qMin(expected.size(), actual.size()) && expected.at(at) == actual.at(at)) {
        ++at;
    }
    return QStringLiteral("bytes differ from offset %1 of %2: «%3» became «%4»")
        .arg(at)
        .arg(expected.size())
        .arg(excerpt(expected, at), excerpt(actual, at));
}

// Reads every leaf as a program that shows the message does.
void readEveryLeaf(Content *node)
{
    const QVector<Content *> subNodes = node->contents();
    if (subNodes.isEmpty()) {
        node->decodedContent();
        node->decodedText();
        node->readableText();
    }
    for (Content *c : subNodes) {
        readEveryLeaf(c);
    }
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
        if (h->isEmpty()) {
            continue;
        }
        // A multipart that reading made of the files in a text body gets a
        // boundary of its own each time.
        QString value = h->asUnicodeString();
        if (const auto *type = dynamic_cast<const Headers::ContentType *>(h)) {
            if (type->isMultipart() && type->boundary().startsWith("nextPart")) {
                value = QString::fromLatin1(type->mimeType());
            }
        }
        d.headers.append(QString::fromLatin1(h->type()) + QLatin1String(": ") + value);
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
    const QByteArray file = readFile(QDir(corpusDir()).filePath(path));
    const QByteArray input = CRLFtoLF(file);
    QStringList problems;
    const auto expect = [&](const QString &what, const QByteArray &expected, const QByteArray &actual) {
        if (actual != expected) {
            problems << what + QLatin1String(": ") + whereTheyDiffer(expected, actual);
        }
    };

    Message message;
    message.setContent(input);
    message.parse();
    // A save with no edit: the bytes read, with assembly or without, also
    // once every body was read, and CR LF where the file had them.
    const QByteArray unassembled = message.encodedContent();
    message.assemble();
    const QByteArray assembled = message.encodedContent();
    readEveryLeaf(&message);
    message.assemble();
    const QByteArray afterReading = message.encodedContent();
    const bool exception = rawRoundTripExceptions().contains(path);
    if (!exception) {
        expect(QStringLiteral("written without assembly"), input, unassembled);
        expect(QStringLiteral("assembled"), input, assembled);
        expect(QStringLiteral("after the bodies were read"), input, afterReading);
        if (hasCrLfLineEnds(file)) {
            expect(QStringLiteral("with CR LF"), file, message.encodedContent(true));
        }
    }

    // A Subject changed: that field and nothing else.
    Message edited;
    edited.setContent(input);
    edited.parse();
    edited.subject()->fromUnicodeString(QStringLiteral("A changed subject"), "utf-8");
    edited.assemble();
    const QByteArray editedBytes = edited.encodedContent();
    if (!exception) {
        expect(QStringLiteral("beside the Subject changed"), withoutSubject(input), withoutSubject(editedBytes));
    } else if (problems.isEmpty() && assembled == input
               && withoutSubject(input) == withoutSubject(editedBytes)) {
        problems << QStringLiteral("listed as not reproducible, but now comes back unchanged");
    }
    Message editedAgain;
    editedAgain.setContent(editedBytes);
    editedAgain.parse();
    if (editedAgain.subject()->asUnicodeString() != QLatin1String("A changed subject")) {
        problems << QStringLiteral("the changed Subject reads back as «%1»").arg(editedAgain.subject()->asUnicodeString());
    }

    // Assembled, written and parsed again, the tree is the same; and so it
    // is when every head and body is written by the rules.
    for (const bool normalized : {false, true}) {
        Message source;
        source.setContent(input);
        source.parse();
        if (normalized) {
            source.normalize();
        }
        source.assemble();
        QVector<NodeDigest> before;
        digest(&source, QStringLiteral("0"), before);
        Message reread;
        reread.setContent(source.encodedContent());
        reread.parse();
        QVector<NodeDigest> after;
        digest(&reread, QStringLiteral("0"), after);
        const QString difference = firstDifference(before, after);
        const QString where = normalized ? QStringLiteral("normalized: ") : QString();
        if (treeRoundTripExceptions().contains(path)) {
            if (difference.isEmpty()) {
                problems << where + QStringLiteral("listed as changing its tree, but now keeps it");
            }
        } else if (!difference.isEmpty()) {
            problems << where + difference;
        }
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
