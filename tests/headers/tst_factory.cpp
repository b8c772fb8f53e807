// The header factory: every name that has a class, in any case, and the
// names that have none.
#include <QTest>

#include <ostrel/headers.h>

#include <memory>

using namespace Ostrel::Headers;

// Feeds header names to createHeader() and checks which object, if any, comes back. The table
// functions fill rows that Qt Test runs one by one through the test of the same name without
// _data, where QFETCH reads the columns. knownNames() compares the text that type() reports, while
// classesMatchNames() checks the C++ class with dynamic_cast, since an object could report the
// right name and still be of another class. A created header belongs to the caller, hence the
// unique_ptr around the results.
class FactoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownNames_data();
    void knownNames();
    void unknownNames_data();
    void unknownNames();
    void nameInsideLine();
    void classesMatchNames_data();
    void classesMatchNames();
};

namespace {
// Each entry is both the name to look up and the text expected from type(), so its spelling and
// case have to be those that the class reports. A class added to the factory is not covered until
// its name is added here.
const char *const allNames[] = {
    "Bcc", "Cc", "Content-Description", "Content-Disposition", "Content-ID", "Content-Location",
    "Content-Transfer-Encoding", "Content-Type", "Control", "Date", "Followup-To", "From",
    "In-Reply-To", "Keywords", "Lines", "Mail-Copies-To", "Message-ID", "MIME-Version",
    "Newsgroups", "Organization", "References", "Reply-To", "Return-Path", "Sender", "Subject",
    "Supersedes", "To", "User-Agent",
};

QByteArray mixedCase(const QByteArray &name)
{
    QByteArray result = name;
    for (int i = 0; i < result.size(); ++i) {
        // Even positions go to upper case and odd ones to lower, hyphens counted: "Content-ID"
        // becomes "CoNtEnT-Id". The cast to uchar keeps a byte above 0x7F from turning into a huge
        // code point where char is signed.
        result[i] = (i % 2) ? QChar::toLower(uint(uchar(result[i]))) : QChar::toUpper(uint(uchar(result[i])));
    }
    return result;
}
} // namespace

void FactoryTest::knownNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expectedType");
    for (const char *name : allNames) {
        const QByteArray n(name);
        // Qt Test copies the row title, so the temporary behind constData() need not outlive this
        // statement.
        QTest::newRow(QByteArray(n + " as written").constData()) << n << n;
        QTest::newRow(QByteArray(n + " in lower case").constData()) << n.toLower() << n;
        QTest::newRow(QByteArray(n + " in upper case").constData()) << n.toUpper() << n;
        QTest::newRow(QByteArray(n + " in mixed case").constData()) << mixedCase(n) << n;
    }
}

void FactoryTest::knownNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expectedType);
    std::unique_ptr<Base> header(createHeader(name));
    QVERIFY(header);
    QCOMPARE(QByteArray(header->type()), expectedType);
    // A new header holds no value until something is parsed or set.
    QVERIFY(header->isEmpty());
}

void FactoryTest::unknownNames_data()
{
    QTest::addColumn<QByteArray>("name");
    // This row and the next pin both ends of the comparison: neither a match of the first four
    // letters nor a match followed by more letters is enough.
    QTest::newRow("a prefix of a name") << QByteArray("Subj");
    QTest::newRow("a name followed by more letters") << QByteArray("Subjects");
    QTest::newRow("an empty name") << QByteArray();
    QTest::newRow("a name without a class") << QByteArray("X-Mailer");
    QTest::newRow("a first letter without names") << QByteArray("Attachment");
    QTest::newRow("a name with the colon") << QByteArray("To:");
    // Where char is signed this byte is negative, so a lookup by first letter has to cope with a
    // value outside the ASCII range.
    QTest::newRow("a non-ASCII first byte") << QByteArray("\xe9To");
    QTest::newRow("Content- alone") << QByteArray("Content-");
}

void FactoryTest::unknownNames()
{
    QFETCH(QByteArray, name);
    std::unique_ptr<Base> header(createHeader(name));
    QVERIFY(!header);
}

void FactoryTest::nameInsideLine()
{
    const char line[] = "To: someone";
    // The length ends the name, not a terminator: 2 reads "To" out of the line, 3 reads "To:" and
    // finds nothing.
    std::unique_ptr<Base> to(createHeader(line, 2));
    QVERIFY(to);
    QVERIFY(dynamic_cast<To *>(to.get()));
    std::unique_ptr<Base> withColon(createHeader(line, 3));
    QVERIFY(!withColon);
    std::unique_ptr<Base> none(createHeader(line, 0));
    QVERIFY(!none);
    QVERIFY(!createHeader(nullptr, 5));
}

void FactoryTest::classesMatchNames_data()
{
    QTest::addColumn<bool>("rightClass");
    // The class is checked while the table is built, because a C++ type cannot be a column value.
    // A null result gives false, so a name without a class fails its row later instead of stopping
    // the table here.
    auto row = [](const char *title, const char *name, auto isRight) {
        std::unique_ptr<Base> h(createHeader(QByteArray(name)));
        QTest::newRow(title) << bool(h && isRight(h.get()));
    };
    row("content-id gives a ContentID", "content-id", [](Base *h) { return dynamic_cast<ContentID *>(h) != nullptr; });
    row("Mime-Version gives a MIMEVersion", "Mime-Version", [](Base *h) { return dynamic_cast<MIMEVersion *>(h) != nullptr; });
    row("followup-to gives a FollowUpTo", "followup-to", [](Base *h) { return dynamic_cast<FollowUpTo *>(h) != nullptr; });
    row("sender gives a Sender", "sender", [](Base *h) { return dynamic_cast<Sender *>(h) != nullptr; });
    row("return-path gives a ReturnPath", "return-path", [](Base *h) { return dynamic_cast<ReturnPath *>(h) != nullptr; });
    row("mail-copies-to gives a MailCopiesTo", "mail-copies-to", [](Base *h) { return dynamic_cast<MailCopiesTo *>(h) != nullptr; });
    row("content-transfer-encoding gives a ContentTransferEncoding", "content-transfer-encoding",
        [](Base *h) { return dynamic_cast<ContentTransferEncoding *>(h) != nullptr; });
    row("keywords gives a Keywords", "keywords", [](Base *h) { return dynamic_cast<Keywords *>(h) != nullptr; });
}

void FactoryTest::classesMatchNames()
{
    QFETCH(bool, rightClass);
    QVERIFY(rightClass);
}

QTEST_GUILESS_MAIN(FactoryTest)

#include "tst_factory.moc"
