// The watchlist rows' quotes: at most four requests in flight, each row
// reported as its reply arrives, a failure reported as such, and a reply
// for a company that has left the list dropped.
#include "core/app_constants.h"
#include "market/service_client.h"
#include "routed_server.h"
#include "settings.h"
#include "watchlist/watchlist.h"
#include "watchlist/watchlist_quotes.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace tickora;
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::watchlist::Watchlist;
using tickora::watchlist::WatchlistQuotes;

namespace {

const QByteArray kQuotePath = "/api/quote";

// Decodes percent-escapes fully, so the tests compare the symbol as it was before it was put into
// the URL.
QString symbolOf(const HttpRequest& request)
{
    return request.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
}

} // namespace

class TestWatchlistQuotes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::RoutedServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        test::useSettingsIn(m_dir.filePath("settings"));
        QVERIFY(m_server.listen());
    }

    // The route handlers capture locals of their test by reference, so the server is reset before
    // the next test begins.
    void init()
    {
        test::clearStoredSettings();
        m_server.reset();
    }

    void atMostFourInFlight()
    {
        QList<HttpResponder> held;
        QStringList asked;
        m_server.route(kQuotePath, [&](const HttpRequest& request, HttpResponder& r) {
            asked << symbolOf(request);
            held << r;
        });
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        Watchlist list(settings);
        for (int i = 0; i < 20; ++i)
            list.add(QString::number(1000 + i));
        tickora::market::ServiceClient client;
        WatchlistQuotes quotes(client, list, [](const QString& code) { return code + ".T"; });
        QSignalSpy arrived(&quotes, &WatchlistQuotes::quoteArrived);
        QSignalSpy failed(&quotes, &WatchlistQuotes::quoteFailed);
        QSignalSpy done(&quotes, &WatchlistQuotes::allDone);
        quotes.refreshAll();
        QTRY_COMPARE(held.size(), 4);
        QCOMPARE(quotes.inFlight(), 4);
        QCOMPARE(quotes.waiting(), 16);
        quotes.refreshAll(); // asks nobody twice
        QCOMPARE(quotes.waiting(), 16);
        // The first four of the list, over as many connections: the server
        // sees them in whatever order they come (on Windows seldom in the
        // list's).
        QStringList first = asked;
        first.sort();
        QCOMPARE(first, (QStringList{"1000.T", "1001.T", "1002.T", "1003.T"}));
        const auto codeOf = [&asked](int i) { return asked[i].chopped(2); };

        held[0].respond(200, "{\"price\": 100, \"prev\": 90}");
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(arrived[0][0].toString(), codeOf(0));
        QTRY_COMPARE(held.size(), 5);
        QCOMPARE(asked[4], QStringLiteral("1004.T")); // the next in the list
        held[1].respond(500, "{}");
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), codeOf(1));
        // Answer the rest as they come, never more than four at a time.
        for (int i = 2; i < 20; ++i) {
            QTRY_VERIFY(held.size() > i);
            QVERIFY(quotes.inFlight() <= 4);
            held[i].respond(200, "{\"price\": 1}");
        }
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(arrived.size(), 19);
        // After the first four, one at a time as each reply frees a place:
        // the rest of the list in its order.
        QCOMPARE(asked.size(), 20);
        for (int i = 4; i < 20; ++i)
            QCOMPARE(asked[i], QString::number(1000 + i) + QStringLiteral(".T"));
    }

    void aCompanyThatLeftIsDropped()
    {
        QList<HttpResponder> held;
        m_server.route(kQuotePath, [&](const HttpRequest&, HttpResponder& r) { held << r; });
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        Watchlist list(settings);
        list.add("7203");
        list.add("6758");
        tickora::market::ServiceClient client;
        WatchlistQuotes quotes(client, list, [](const QString& code) { return code + ".T"; });
        QSignalSpy arrived(&quotes, &WatchlistQuotes::quoteArrived);
        QSignalSpy done(&quotes, &WatchlistQuotes::allDone);
        quotes.refreshAll();
        // Both requests must be out before the removal; otherwise 7203 might not be asked for at
        // all.
        QTRY_COMPARE(held.size(), 2);
        list.remove("7203");
        held[0].respond(200, "{\"price\": 1}");
        held[1].respond(200, "{\"price\": 2}");
        // The dropped reply still counts towards the end of the round, so allDone comes although
        // one row reported nothing.
        QTRY_COMPARE(done.size(), 1);
        // Checked after allDone, when both replies have been dealt with, so a signal for 7203
        // would show here.
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived[0][0].toString(), QStringLiteral("6758"));
    }

    void anEmptyListIsDoneAtOnce()
    {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        Watchlist list(settings);
        tickora::market::ServiceClient client;
        WatchlistQuotes quotes(client, list, [](const QString& code) { return code; });
        QSignalSpy done(&quotes, &WatchlistQuotes::allDone);
        quotes.refreshAll();
        // Compared without waiting: with nothing to ask, the signal has to come from within
        // refreshAll(), before the event loop runs again.
        QCOMPARE(done.size(), 1);
        QCOMPARE(m_server.requestCount(kQuotePath), 0);
    }
};

QTEST_GUILESS_MAIN(TestWatchlistQuotes)
#include "tst_watchlist_quotes.moc"
