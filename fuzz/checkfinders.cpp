// The in-body file finders from hostile text bodies.
#include "checks.h"
#include "checksupport_p.h"
#include "treechecks_p.h"

#include "content/nonmimeparser_p.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>

namespace OstrelFuzz {
namespace {

struct SubjectAndBody {
    QByteArray subject;
    QByteArray body;
};

SubjectAndBody splitInput(const QByteArray &data)
{
    SubjectAndBody s;
    const int lineEnd = data.indexOf('\n');
    if (lineEnd < 0) {
        s.body = data;
    } else {
        s.subject = data.left(lineEnd);
        s.body = data.mid(lineEnd + 1);
    }
    return s;
}

// Results of a finder: one name, type and data entry per file; the
// remaining text never grows beyond the source.
void checkResults(const Ostrel::Parser::NonMimeParser &finder, bool found)
{
    FUZZ_REQUIRE(finder.fileData.size() == finder.fileNames.size(), finder.source);
    FUZZ_REQUIRE(finder.fileData.size() == finder.fileTypes.size(), finder.source);
    FUZZ_REQUIRE(found == !finder.fileData.isEmpty(), finder.source);
    FUZZ_REQUIRE(finder.text.size() <= finder.source.size(), finder.source);
    for (const QByteArray &type : finder.fileTypes) {
        FUZZ_REQUIRE(!type.isEmpty(), finder.source);
    }
}

void runFinders(const SubjectAndBody &s)
{
    Ostrel::Parser::UUEncoded uu(s.body, s.subject);
    const bool uuFound = uu.parse();
    checkResults(uu, uuFound);
    for (const QByteArray &lines : qAsConst(uu.fileData)) {
        FUZZ_REQUIRE(s.body.contains(lines), s.body); // the encoded lines are taken from the body
    }

    Ostrel::Parser::YENCEncoded yenc(s.body);
    const bool yencFound = yenc.parse();
    checkResults(yenc, yencFound);
    for (const QByteArray &file : qAsConst(yenc.fileData)) {
        FUZZ_REQUIRE(file.size() <= s.body.size(), s.body); // every byte decodes from at least one
    }
    qint64 number = 0;
    Ostrel::Parser::readYencNumber(s.body, QByteArrayLiteral("size"), number);
    Ostrel::Parser::typeFromFileName(s.subject);
}

// A text/plain message with the subject and the body.
void readTextMessage(Ostrel::Message &message, const SubjectAndBody &s)
{
    QByteArray head = QByteArrayLiteral("Content-Type: text/plain\n");
    if (!s.subject.isEmpty()) {
        head += QByteArrayLiteral("Subject: ") + s.subject + '\n';
    }
    message.setHead(head);
    message.setBody(s.body);
    message.parse();
}

void checkRebuiltNode(const SubjectAndBody &s, const QByteArray &data)
{
    Ostrel::Message pristine;
    readTextMessage(pristine, s);
    checkRoundTrip(pristine, data);

    Ostrel::Message message;
    readTextMessage(message, s);
    Ostrel::Headers::ContentType *type = message.contentType();
    const QVector<Ostrel::Content *> parts = message.contents();
    if (type->isMultipart()) {
        FUZZ_REQUIRE(parts.size() >= 2, data); // the text and at least one file
        FUZZ_REQUIRE(parts.first()->contentType()->isPlainText(), data);
    } else {
        FUZZ_REQUIRE(parts.isEmpty(), data);
    }
    checkWalk(message, data);
}

} // namespace

void checkFinders(const QByteArray &data)
{
    const SubjectAndBody s = splitInput(data);
    runFinders(s);
    checkRebuiltNode(s, data);
}

} // namespace OstrelFuzz
