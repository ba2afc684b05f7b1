/*
 * Checks how service addresses are put together: the origin, the fixed paths and the text encoded
 * into them. The origin comes from the build unless TICKORA_SERVICE_ORIGIN overrides it, and the
 * tests change that variable in their own process. The URL builders are then compared as whole
 * strings, so origin, path and encoding are covered at once.
 */
#include "market/endpoints.h"

#include <QRegularExpression>
#include <QTest>

using namespace tickora::market;

class TestEndpoints : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so an origin set by one row
    // cannot reach the next.
    void init() { qunsetenv("TICKORA_SERVICE_ORIGIN"); }
    void cleanupTestCase() { qunsetenv("TICKORA_SERVICE_ORIGIN"); }

    void percentEncode_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("expected");
        QTest::newRow("symbol") << "7203.T"
                                << "7203.T";
        QTest::newRow("code with a letter") << "130A"
                                            << "130A";
        QTest::newRow("lower case kept") << "abc.t"
                                         << "abc.t";
        QTest::newRow("unreserved marks") << "~_.-"
                                          << "~_.-";
        QTest::newRow("space") << "a b"
                               << "a%20b";
        QTest::newRow("slash") << "a/b"
                               << "a%2Fb";
        QTest::newRow("percent") << "%"
                                 << "%25";
        // The percent sign is encoded whatever follows it: "%20" becomes "%25" plus "20". Callers
        // must therefore pass plain text, since encoding twice changes the value.
        QTest::newRow("already encoded text is encoded again") << "%20"
                                                               << "%2520";
        QTest::newRow("query delimiters") << "?&=#+"
                                          << "%3F%26%3D%23%2B";
        // Encoding works on UTF-8 bytes, so this one character gives three escapes.
        QTest::newRow("katakana") << QString::fromUtf8("ト") << "%E3%83%88";
        QTest::newRow("full-width digit") << QString::fromUtf8("７") << "%EF%BC%97";
        QTest::newRow("emoji") << QString::fromUtf8("😀") << "%F0%9F%98%80";
        QTest::newRow("empty") << ""
                               << "";
    }
    void percentEncode()
    {
        QFETCH(QString, component);
        QFETCH(QString, expected);
        // The qualified name is needed: inside the class, the plain name finds this test slot,
        // which takes no argument.
        QCOMPARE(tickora::market::percentEncode(component), expected);
    }

    void builtInOrigin()
    {
        QCOMPARE(serviceOrigin(),
                 QStringLiteral(TICKORA_BUILD_ORIGIN).remove(QRegularExpression("/$")));
        // Not implied by the line above, which strips one slash: a build origin ending in two
        // would still fail here.
        QVERIFY(!serviceOrigin().endsWith('/'));
    }

    void environmentOverridesOrigin_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("host and port")
            << QByteArray("http://127.0.0.1:8080") << "http://127.0.0.1:8080";
        QTest::newRow("one trailing slash dropped")
            << QByteArray("https://staging.example.net/") << "https://staging.example.net";
    }
    void environmentOverridesOrigin()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QString, expected);
        qputenv("TICKORA_SERVICE_ORIGIN", environment);
        QCOMPARE(serviceOrigin(), expected);
        QCOMPARE(homeUrl(), expected + "/");
    }

    void emptyEnvironmentKeepsBuiltInOrigin()
    {
        // Read while init() has the variable unset, so this is the origin from the build.
        const QString builtIn = serviceOrigin();
        // On Windows an empty value removes the variable, elsewhere it stays set but empty; both
        // must count as no override.
        qputenv("TICKORA_SERVICE_ORIGIN", QByteArray());
        QCOMPARE(serviceOrigin(), builtIn);
    }

    void urls()
    {
        qputenv("TICKORA_SERVICE_ORIGIN", "https://svc.example.com");
        QCOMPARE(endpointUrl(kQuoteApi), "https://svc.example.com/api/quote");
        QCOMPARE(endpointUrl(kVoteApi), "https://svc.example.com/api/stock-vote");
        QCOMPARE(endpointUrl(kImportantIrApi), "https://svc.example.com/api/important-ir-notices");
        QCOMPARE(endpointUrl(kNewsApi), "https://svc.example.com/api/tickora/notices");
        QCOMPARE(quoteUrl("7203.T"), "https://svc.example.com/api/quote?symbol=7203.T");
        QCOMPARE(quoteUrl(QString::fromUtf8("ト ヨ")),
                 "https://svc.example.com/api/quote?symbol=%E3%83%88%20%E3%83%A8");
        QCOMPARE(voteUrl("130A"), "https://svc.example.com/api/stock-vote?code=130A");
        QCOMPARE(voteUrl("a&b=c"), "https://svc.example.com/api/stock-vote?code=a%26b%3Dc");
        QCOMPARE(cardUrl("7203"), "https://svc.example.com/fundamental/html/7203.html");
        // The slash is encoded, so the code stays a single path segment and cannot climb out of
        // the directory.
        QCOMPARE(cardUrl("../x"), "https://svc.example.com/fundamental/html/..%2Fx.html");
        QCOMPARE(homeUrl(), "https://svc.example.com/");
    }
};

QTEST_APPLESS_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
