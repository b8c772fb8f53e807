// The crypto commands of an ostrel built without the crypto library: each
// says that it is not available and exits with status 2.
#include "commandline.h"
#include "cryptocommands.h"
#include "verificationhook.h"

// The stub is what such a build links in place of crypto_commands.cpp.
#include "crypto_unavailable.cpp"

#include <QTest>

class CryptoUnavailableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandsAreNotAvailable_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("verify") << 0;
        QTest::newRow("decrypt") << 1;
        QTest::newRow("sign") << 2;
        QTest::newRow("encrypt") << 3;
    }

    void commandsAreNotAvailable()
    {
        QFETCH(int, command);
        int (*const commands[])(const QStringList &) = {OstrelTool::runVerify, OstrelTool::runDecrypt,
                                                          OstrelTool::runSign, OstrelTool::runEncrypt};
        QCOMPARE(commands[command]({QStringLiteral("ostrel"), QStringLiteral("x.eml")}), int(OstrelTool::ExitFailure));
    }

    void jsonVerifyIsNotOffered()
    {
        OstrelTool::installCryptoHooks();
        QVERIFY(!OstrelTool::verificationWriter());
    }
};

QTEST_GUILESS_MAIN(CryptoUnavailableTest)
#include "tst_cryptounavailable.moc"
