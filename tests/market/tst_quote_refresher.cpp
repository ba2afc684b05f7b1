// The live quote: refreshes of the company on show while the Tokyo exchange
// trades, driven by a clock the test sets, against a loopback server.
#include "company/company.h"
#include "market/quote_refresher.h"
#include "market/quote_session.h"
#include "market/service_client.h"
#include "routed_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace tickora::market;
using tickora::company::Company;
using tickora::test::RoutedServer;

namespace {

// Routes and request counts are keyed by this path, so it has to equal the one the service client
// asks for.
const QByteArray kQuotePath = "/api/quote";

// A fixed offset of nine hours is enough, since Japan keeps no daylight saving time, and it does
// not depend on the time zone of the machine running the tests.
QDateTime tokyo(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone(9 * 3600));
}

Company toyota()
{
    Company c;
    c.code = QStringLiteral("7203");
    c.name = QStringLiteral("トヨタ自動車");
    return c;
}

} // namespace

// The tests share one server, one settable clock and one price counter. Each test builds its own
// client, session and refresher, so market state and pending requests do not carry over.
class TestQuoteRefresher : public QObject {
    Q_OBJECT

    RoutedServer server;
    // Setting this does not notify the refresher. A test sets it and then calls recheck(), or
    // waits for a timer, to have the new time seen.
    QDateTime now;
    // Goes up by one with each default reply, so two replies never carry the same price. It is not
    // reset between tests; compare prices with each other, not with fixed numbers.
    int price = 2000;

    // The order of the members matters: the session is built from the client and the refresher
    // from the session, and destruction runs the other way round.
    struct Rig {
        tickora::market::ServiceClient client;
        QuoteSession session{client};
        QuoteRefresher refresher;
        explicit Rig(QuoteRefresher::Clock clock) : refresher(session, std::move(clock)) {}
    };

    // The clock lambda reads the member at each call, so a test may change the time after building
    // the rig. The short default interval lets several refreshes happen within the waiting time of
    // QTRY.
    std::unique_ptr<Rig> makeRig(int intervalMs = 20)
    {
        auto rig = std::make_unique<Rig>([this] { return now; });
        rig->refresher.setIntervalMs(intervalMs);
        return rig;
    }

    // Shows the company and waits for its first quote.
    void showToyota(Rig& rig)
    {
        // The spy has to exist before show(), or the signal could be missed. Waiting for the quote
        // also ends the pending search, during which the session would refuse a refresh.
        QSignalSpy arrived(&rig.session, &QuoteSession::quoteArrived);
        rig.session.show(toyota());
        QTRY_COMPARE(arrived.size(), 1);
    }

private slots:
    void initTestCase() { QVERIFY(server.listen()); }

    // Runs before each test and each data row. It clears the request counts and puts back the
    // default route, which some tests replace with one that holds or ignores requests.
    void init()
    {
        server.reset();
        server.route(kQuotePath,
                     [this](const tickora::httpd::HttpRequest&, tickora::httpd::HttpResponder& r) {
                         r.respond(200, QByteArray("{\"price\": ") + QByteArray::number(price++) +
                                            ", \"prev\": 1990}");
                     });
    }

    void refreshesEveryIntervalWhileTrading()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        auto rig = makeRig();
        showToyota(*rig);
        // The spies are created after the first quote has arrived, so they count what the
        // refresher causes and not the initial search.
        QSignalSpy states(&rig->refresher, &QuoteRefresher::stateChanged);
        QSignalSpy refreshed(&rig->session, &QuoteSession::refreshArrived);
        QSignalSpy companies(&rig->session, &QuoteSession::companyChanged);
        rig->refresher.recheck();
        QCOMPARE(states.size(), 1);
        QCOMPARE(states[0][0].value<MarketState>(), MarketState::Open);
        QVERIFY(rig->refresher.isRefreshing());
        // Refreshes go on while the test waits, so the count may already be past three when it is
        // looked at; an exact comparison could fail.
        QTRY_VERIFY(refreshed.size() >= 3);
        // Quiet: the company is not shown anew, and each refresh carries
        // the newest price.
        QCOMPARE(companies.size(), 0);
        QVERIFY(refreshed.last()[0].value<QuoteDisplay>().price !=
                refreshed.first()[0].value<QuoteDisplay>().price);
        // The next wake-up is the end of the morning session, not the next tick of the interval.
        QCOMPARE(rig->refresher.nextWakeUp(), tokyo(2026, 12, 16, 11, 30));
    }

    // Outside the sessions nothing ticks: only the wake-up for the next
    // change of state is armed, and no request is sent.
    void staysStillOutsideTradingHours_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("state");
        QTest::addColumn<QDateTime>("wakeUp");
        // 3 November is a national holiday on a weekday, so this row needs the holiday calendar
        // and not just the day of the week.
        QTest::newRow("holiday") << tokyo(2026, 11, 3, 10, 0) << int(MarketState::Holiday)
                                 << tokyo(2026, 11, 4, 0, 0);
        // On a day without trading the wake-up is the coming midnight, even though Sunday has no
        // session either; the state is worked out day by day.
        QTest::newRow("Saturday") << tokyo(2026, 12, 19, 10, 0) << int(MarketState::Holiday)
                                  << tokyo(2026, 12, 20, 0, 0);
        // One second before nine is still BeforeOpen, which fixes the edge of the state to the
        // second.
        QTest::newRow("before the opening")
            << tokyo(2026, 12, 16, 8, 59, 59) << int(MarketState::BeforeOpen)
            << tokyo(2026, 12, 16, 9, 0);
        QTest::newRow("lunch") << tokyo(2026, 12, 16, 12, 29, 59) << int(MarketState::LunchBreak)
                               << tokyo(2026, 12, 16, 12, 30);
        QTest::newRow("evening") << tokyo(2026, 12, 16, 20, 0) << int(MarketState::Closed)
                                 << tokyo(2026, 12, 17, 0, 0);
    }
    void staysStillOutsideTradingHours()
    {
        QFETCH(QDateTime, at);
        now = at;
        auto rig = makeRig();
        showToyota(*rig);
        // Taken after the first quote, so the request made by show() is part of the baseline.
        const int requests = server.requestCount(kQuotePath);
        QSignalSpy sent(&rig->refresher, &QuoteRefresher::refreshSent);
        rig->refresher.recheck();
        QTEST(int(rig->refresher.state()), "state");
        QVERIFY(!rig->refresher.isRefreshing());
        QTEST(rig->refresher.nextWakeUp(), "wakeUp");
        QCOMPARE(sent.size(), 0);
        QCOMPARE(server.requestCount(kQuotePath), requests);
    }

    // Each close brings one last refresh for the closing price; each
    // opening starts the refreshes again.
    void acrossClosesAndOpenings()
    {
        auto rig = makeRig(3600 * 1000); // the interval never fires here
        now = tokyo(2026, 12, 16, 11, 29, 59);
        showToyota(*rig);
        QSignalSpy sent(&rig->refresher, &QuoteRefresher::refreshSent);
        QSignalSpy refreshed(&rig->session, &QuoteSession::refreshArrived);
        // This first look puts the refresher into Open. Without it the next look would be no
        // change from an open session, and no closing refresh would be due.
        rig->refresher.recheck();
        QVERIFY(rig->refresher.isRefreshing());

        // A session ends at its closing time exactly: 11:30:00 already belongs to the lunch break.
        now = tokyo(2026, 12, 16, 11, 30);
        rig->refresher.recheck();
        QCOMPARE(rig->refresher.state(), MarketState::LunchBreak);
        QCOMPARE(sent.size(), 1);
        QVERIFY(!rig->refresher.isRefreshing());
        // The reply is awaited because the session allows one refresh in flight; a pending one
        // would block the refresh due at the afternoon close.
        QTRY_COMPARE(refreshed.size(), 1);
        rig->refresher.recheck(); // nothing more while the state stands
        QCOMPARE(sent.size(), 1);

        now = tokyo(2026, 12, 16, 12, 30);
        rig->refresher.recheck();
        QCOMPARE(rig->refresher.state(), MarketState::Open);
        QVERIFY(rig->refresher.isRefreshing());

        now = tokyo(2026, 12, 16, 15, 30);
        rig->refresher.recheck();
        QCOMPARE(rig->refresher.state(), MarketState::Closed);
        // Two sent in all, one for each close. The opening at 12:30 started the timer but sent
        // nothing itself.
        QCOMPARE(sent.size(), 2);
        QTRY_COMPARE(refreshed.size(), 2);
        QCOMPARE(rig->refresher.nextWakeUp(), tokyo(2026, 12, 17, 0, 0));
    }

    // A clock set by hours, backwards or forwards, is followed at the next
    // look; a jump out of a session counts as a close.
    void clockJumps_data()
    {
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("lastRefresh");
        // The state reached is BeforeOpen, not a closed one, yet leaving Open is what triggers the
        // last refresh.
        QTest::newRow("back to the night")
            << tokyo(2026, 12, 16, 3, 0) << int(MarketState::BeforeOpen) << true;
        QTest::newRow("on to Saturday")
            << tokyo(2026, 12, 19, 10, 0) << int(MarketState::Holiday) << true;
        // From 10:00 to 14:00 the lunch break is skipped. Open is followed by Open, so no close is
        // seen and nothing is sent.
        QTest::newRow("on within the session")
            << tokyo(2026, 12, 16, 14, 0) << int(MarketState::Open) << false;
    }
    void clockJumps()
    {
        QFETCH(QDateTime, to);
        QFETCH(bool, lastRefresh);
        // With an interval of an hour the timer cannot fire during the test, so a request sent
        // here comes from the jump.
        auto rig = makeRig(3600 * 1000);
        now = tokyo(2026, 12, 16, 10, 0);
        showToyota(*rig);
        rig->refresher.recheck();
        QSignalSpy sent(&rig->refresher, &QuoteRefresher::refreshSent);
        now = to;
        rig->refresher.recheck();
        QTEST(int(rig->refresher.state()), "state");
        QCOMPARE(rig->refresher.isRefreshing(), !lastRefresh);
        QCOMPARE(sent.size(), lastRefresh ? 1 : 0);
    }

    void offMeansNoRefreshEvenAtAClose()
    {
        // An interval of 0 switches refreshing off, including the one at a close, while the market
        // state is still followed.
        auto rig = makeRig(0);
        now = tokyo(2026, 12, 16, 15, 29);
        showToyota(*rig);
        QSignalSpy sent(&rig->refresher, &QuoteRefresher::refreshSent);
        rig->refresher.recheck();
        QVERIFY(!rig->refresher.isRefreshing());
        now = tokyo(2026, 12, 16, 15, 30);
        rig->refresher.recheck();
        QCOMPARE(rig->refresher.state(), MarketState::Closed);
        QCOMPARE(sent.size(), 0);
        // Switched on again in a session: the refreshes start at once.
        now = tokyo(2026, 12, 17, 10, 0);
        // No recheck() comes between the new time and this call, and the last state seen was
        // Closed. Setting the interval therefore has to look at the clock itself.
        rig->refresher.setIntervalMs(20);
        QVERIFY(rig->refresher.isRefreshing());
    }

    void noCompanyNoRequest()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        auto rig = makeRig(10);
        QSignalSpy sent(&rig->refresher, &QuoteRefresher::refreshSent);
        rig->refresher.recheck();
        // isRefreshing() of the refresher tells that the interval is running, not that a request
        // is under way; without a company each attempt ends in the session, which returns false.
        QVERIFY(rig->refresher.isRefreshing());
        QVERIFY(!rig->session.refresh());
        QCOMPARE(sent.size(), 0);
        QCOMPARE(server.requestCount(kQuotePath), 0);
    }

    // A search made while a refresh is on its way wins; the refresh reply
    // is dropped, and no refresh goes out while the search is pending.
    void aSearchMeanwhileWins()
    {
        // Requests are kept unanswered in order of arrival, so the test decides when each reply
        // comes: 0 is the first search, 1 the refresh, 2 the second search.
        QList<tickora::httpd::HttpResponder> held;
        server.route(kQuotePath, [&held](const tickora::httpd::HttpRequest&,
                                         tickora::httpd::HttpResponder& r) { held << r; });
        tickora::market::ServiceClient client;
        QuoteSession session(client);
        QSignalSpy arrived(&session, &QuoteSession::quoteArrived);
        QSignalSpy refreshed(&session, &QuoteSession::refreshArrived);
        session.show(toyota());
        QTRY_COMPARE(held.size(), 1);
        QVERIFY(!session.refresh()); // the search is pending
        held[0].respond(200, "{\"price\": 1}");
        QTRY_COMPARE(arrived.size(), 1);

        QVERIFY(session.refresh());
        QVERIFY(session.isRefreshing());
        QVERIFY(!session.refresh()); // at most one in flight
        QTRY_COMPARE(held.size(), 2);
        Company sony;
        sony.code = QStringLiteral("6758");
        // The search goes out at once although a refresh is in flight; the limit of one applies to
        // refreshes.
        session.show(sony);
        QTRY_COMPARE(held.size(), 3);
        held[1].respond(200, "{\"price\": 2}"); // the refresh of the earlier company
        QTRY_VERIFY(!session.isRefreshing());
        held[2].respond(200, "{\"price\": 3}");
        QTRY_COMPARE(arrived.size(), 2);
        QCOMPARE(arrived[1][0].value<QuoteDisplay>().price, QStringLiteral("3"));
        QCOMPARE(refreshed.size(), 0);
    }

    // A refresh that hangs ends at the request time limit, as a failure.
    void aHungRefreshEndsAtTheTimeLimit()
    {
        tickora::market::ServiceClient client;
        // The first value is the time limit of a request in milliseconds, kept short so that the
        // hang below ends soon.
        client.setLimits(150, 0);
        QuoteSession session(client);
        QSignalSpy arrived(&session, &QuoteSession::quoteArrived);
        session.show(toyota());
        QTRY_COMPARE(arrived.size(), 1);
        // Replaced only after the first quote, which needs the default route. The new handler
        // never responds, so the request stays open until the client gives up.
        server.route(kQuotePath,
                     [](const tickora::httpd::HttpRequest&, tickora::httpd::HttpResponder&) {});
        QSignalSpy failed(&session, &QuoteSession::refreshFailed);
        QVERIFY(session.refresh());
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!session.isRefreshing());
        QVERIFY(!failed[0][0].toString().isEmpty());
    }

    // Just before a change of the market state the refresher waits for it
    // on a real event loop and looks at the clock a few times only: a
    // wake-up that comes early waits the rest instead of looking again at
    // once.
    void aBoundaryCostsAFewClockReads_data()
    {
        QTest::addColumn<QDateTime>("boundary");
        QTest::addColumn<int>("offsetMs");
        QTest::addColumn<int>("after");
        const struct {
            const char* name;
            QDateTime at;
            MarketState after;
        } boundaries[] = {
            {"opening", tokyo(2026, 12, 16, 9, 0), MarketState::Open},
            {"lunch", tokyo(2026, 12, 16, 11, 30), MarketState::LunchBreak},
            {"afternoon", tokyo(2026, 12, 16, 12, 30), MarketState::Open},
            {"close", tokyo(2026, 12, 16, 15, 30), MarketState::Closed},
            {"midnight", tokyo(2026, 12, 17, 0, 0), MarketState::BeforeOpen},
        };
        // Five boundaries with nine offsets give 45 rows. Offset 0 starts on the boundary itself,
        // so the first look already finds the new state.
        for (const auto& b : boundaries) {
            for (int offset : {0, 1, 100, 400, 499, 500, 501, 700, 900})
                QTest::addRow("%s, %d ms before", b.name, offset) << b.at << offset << int(b.after);
        }
    }
    void aBoundaryCostsAFewClockReads()
    {
        QFETCH(QDateTime, boundary);
        QFETCH(int, offsetMs);
        QFETCH(int, after);
        int reads = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        // The clock starts just before the boundary and then runs in real time: for the close with
        // offset 400 it begins at 15:29:59.600 and reaches 15:30 after 400 ms.
        const QDateTime start = boundary.addMSecs(-offsetMs);
        tickora::market::ServiceClient client;
        QuoteSession session(client);
        QuoteRefresher refresher(session, [&] {
            ++reads;
            return start.addMSecs(elapsed.elapsed());
        });
        refresher.recheck();
        QTRY_COMPARE_WITH_TIMEOUT(int(refresher.state()), after, 3000);
        // Three reads leave room for the first look, one early wake-up and the one that finds the
        // new state. A refresher that looked again without waiting would read far more often.
        QVERIFY2(reads <= 3, qPrintable(QString::number(reads)));
        // And it then waits for the next change, far away.
        const int settled = reads;
        // From each of these boundaries the next change is at least an hour away, so a read within
        // 50 ms would mean that a wake-up was armed too early.
        QTest::qWait(50);
        QCOMPARE(reads, settled);
    }

    void storedIntervals_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("seconds");
        // Whatever is not one of the offered choices falls back to 60 seconds, while a stored 0 is
        // a valid choice and means off.
        QTest::newRow("missing") << QVariant() << 60;
        QTest::newRow("off") << QVariant(0) << 0;
        QTest::newRow("15") << QVariant(15) << 15;
        // Settings kept in a text format come back as strings, so plain digits are accepted as
        // well as numbers.
        QTest::newRow("300 as text") << QVariant(QStringLiteral("300")) << 300;
        QTest::newRow("not a choice") << QVariant(45) << 60;
        QTest::newRow("negative") << QVariant(-15) << 60;
        // A fraction is refused as a whole, not cut down to the valid 15.
        QTest::newRow("fraction") << QVariant(15.5) << 60;
        QTest::newRow("text with a sign") << QVariant(QStringLiteral("+15")) << 60;
        QTest::newRow("words") << QVariant(QStringLiteral("fast")) << 60;
        // A bool converts to 1 in a QVariant, so its type has to be told apart from a number.
        QTest::newRow("bool") << QVariant(true) << 60;
        // Stricter than the quote reader, which takes full-width digits in a price.
        QTest::newRow("full-width digits") << QVariant(QStringLiteral("１５")) << 60;
    }
    void storedIntervals()
    {
        QFETCH(QVariant, stored);
        QTEST(refreshSecondsFromStored(stored), "seconds");
    }
};

// Timers and network replies need a running event loop, so a core application is created, but no
// GUI.
QTEST_GUILESS_MAIN(TestQuoteRefresher)
#include "tst_quote_refresher.moc"
