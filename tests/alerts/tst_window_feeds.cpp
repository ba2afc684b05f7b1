// The two feeds and the badges through the real window, against a loopback
// server the test controls, with settings in a temporary directory and a
// pretended tray whose balloons are watched through balloonShown.
#include "alerts/feed_poller.h"
#include "http_server.h"
#include "market/quote_session.h"
#include "shell/edge_tab.h"
#include "shell/header_bar.h"
#include "shell/quote_panel.h"
#include "shell/tickora_window.h"
#include "shell/tray_controller.h"
#include "shell/window_placement.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::httpd::HttpServer;
using tickora::shell::Balloon;
using tickora::shell::TickoraWindow;

namespace {

const QByteArray kIrPath = "/api/important-ir-notices";
const QByteArray kNewsPath = "/api/tickora/notices";

// Puts the items text into the array unchanged, so callers supply the commas themselves and can
// pass malformed or odd members. An empty argument gives a valid empty list.
QByteArray envelope(const QByteArray& items)
{
    return "{\"ok\": true, \"items\": [" + items + "]}";
}

// The arguments are not escaped, so a quote or backslash in them would break the JSON. Code, score
// and body are fixed, which is why balloon texts can be predicted from the title alone.
QByteArray irItem(const QByteArray& id, const QByteArray& title = "T")
{
    return "{\"id\": \"" + id + "\", \"code\": \"7203.T\", \"title\": \"" + title +
           "\", \"importance_score\": 96.5, \"body\": \"B\"}";
}

QByteArray notice(const QByteArray& id, const QByteArray& type = "update")
{
    return "{\"id\": \"" + id + "\", \"type\": \"" + type + "\", \"title\": \"N" + id + "\"}";
}

// Each spy entry is the argument list of one emission, and the balloon is its first argument. The
// index must be below spy.size(), so tests compare the size first.
Balloon balloonAt(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<Balloon>();
}

} // namespace

// Each test sets the server's answers with serve() or routes, builds a window with makeWindow(),
// drives single polls through irTick() and newsTick(), and then checks balloons, badges and stored
// settings. The server and the settings directory are shared by all tests; init() empties what
// they gathered.
class TestWindowFeeds : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    HttpServer server;
    // Every request in order of arrival, logged before a route is looked up, so requests that get
    // a 404 or no answer at all are counted too.
    QList<HttpRequest> requests;
    // Answers by exact path. The handler looks here on each request, so replacing an entry in the
    // middle of a test changes the next poll's answer.
    std::map<QByteArray, std::function<void(const HttpRequest&, HttpResponder&)>> routes;

    // Polling is switched off so that requests come only from the test's own pollIr() and
    // pollNews() calls; timers would upset the exact request counts.
    std::unique_ptr<TickoraWindow> makeWindow(bool withTray = true, int timeoutMs = 0)
    {
        tickora::shell::WindowOptions options;
        options.companiesPath = dir.filePath("none.json");
        options.systemTrayAvailable = [withTray] { return withTray; };
        options.startPolling = false;
        options.requestTimeoutMs = timeoutMs;
        return std::make_unique<TickoraWindow>(options);
    }

    // Status and body are captured by value, since the route is used long after this call has
    // returned.
    void serve(const QByteArray& path, int status, const QByteArray& body)
    {
        routes[path] = [status, body](const HttpRequest&, HttpResponder& r) {
            r.respond(status, body);
        };
    }

    int requestCount(const QByteArray& path) const
    {
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const HttpRequest& r) { return r.path == path; }));
    }

    // Reads through a new QSettings under the same organization and application names that init()
    // clears. A key that was never written comes back as an empty string.
    QString stored(const QString& key)
    {
        QSettings settings(QStringLiteral("ORIVEX"), QStringLiteral("ORVI Tickora for Windows"));
        return settings.value(key).toString();
    }

    // Returns once the whole poll is over, including a fallback to the news endpoint, so the
    // caller can check results directly. QTRY_VERIFY runs the event loop while it waits.
    void irTick(TickoraWindow& w)
    {
        w.feeds()->pollIr();
        QTRY_VERIFY(!w.feeds()->isIrPolling());
    }

    // Also checks that one news poll sends exactly one request, whether it succeeds or fails. The
    // count is taken as a difference because IR fallbacks may have hit the same path earlier.
    void newsTick(TickoraWindow& w)
    {
        const int before = requestCount(kNewsPath);
        w.feeds()->pollNews();
        QTRY_VERIFY(!w.feeds()->isNewsPolling());
        QCOMPARE(requestCount(kNewsPath), before + 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Has to come before the first QSettings is created, because setPath() does not affect
        // existing objects. Otherwise the tests would work on the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        // Windows come and go between tests, and closing the last one must not end the
        // application.
        QApplication::setQuitOnLastWindowClosed(false);
        server.setHandler([this](const HttpRequest& request, HttpResponder& responder) {
            requests << request;
            const auto route = routes.find(request.path);
            if (route != routes.end())
                route->second(request, responder);
            else
                responder.respond(404, "{}");
        });
        QVERIFY(server.listen());
        // Set after listen(), once the server's address is known, and before any window is built.
        qputenv("TICKORA_SERVICE_ORIGIN", server.baseUrl().toString().toUtf8());
    }

    // Clears the stored sets and baseline flags, so every test starts as a first run. The news
    // path gets an empty list by default, while the IR path has no route and would answer 404
    // until the test serves it.
    void init()
    {
        QSettings(QStringLiteral("ORIVEX"), QStringLiteral("ORVI Tickora for Windows")).clear();
        requests.clear();
        routes.clear();
        serve(kNewsPath, 200, envelope(""));
    }

    void irBaselineThenANewItem()
    {
        // On a first run the listed items are the baseline: all three go into both the seen and
        // the read set, so there is neither a balloon nor an unread count.
        serve(kIrPath, 200, envelope(irItem("a") + "," + irItem("b") + "," + irItem("c")));
        auto w = makeWindow();
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        irTick(*w);
        QCOMPARE(w->feeds()->irItems().size(), 3);
        QCOMPARE(balloons.size(), 0);
        QVERIFY(w->feeds()->store().irBaselineInitialized);
        QCOMPARE(stored("ir/seen_ids"), QStringLiteral("[\"a\", \"b\", \"c\"]"));
        QCOMPARE(stored("ir/read_ids"), QStringLiteral("[\"a\", \"b\", \"c\"]"));
        QCOMPARE(stored("ir/baseline_initialized"), QStringLiteral("true"));
        QCOMPARE(w->header()->bellButton()->text(), QStringLiteral("🔔"));
        QCOMPARE(w->header()->bellButton()->toolTip(), QStringLiteral("重要IR / ORIVEX NEWS"));

        // The new item is listed first and "c" is gone from the feed. The seen set still keeps "c"
        // and appends "d" at the end, giving a, b, c, d.
        serve(kIrPath, 200, envelope(irItem("d", "決算") + "," + irItem("a") + "," + irItem("b")));
        irTick(*w);
        QCOMPARE(balloons.size(), 1);
        const Balloon b = balloonAt(balloons, 0);
        QCOMPARE(b.title, QStringLiteral("🔴 ORVI Tickora 重要IR"));
        // Built from the item's fields: code 7203.T loses its suffix, then come the title and the
        // score 96.5, with the body on a second line.
        QCOMPARE(b.text, QStringLiteral("7203 決算｜96.5点\nB"));
        QCOMPARE(b.icon, QSystemTrayIcon::Warning);
        QCOMPARE(b.durationMs, 7000);
        QCOMPARE(stored("ir/seen_ids"), QStringLiteral("[\"a\", \"b\", \"c\", \"d\"]"));
        QCOMPARE(w->header()->bellButton()->text(), QStringLiteral("🔔1"));
        QCOMPARE(w->header()->bellButton()->toolTip(),
                 QStringLiteral("重要IR 未読 1件｜NEWS 未読 0件"));
        QCOMPARE(w->edgeTab()->button()->text(), QStringLiteral("OV 🔴1"));
        // The names a screen reader says follow the counts.
        QCOMPARE(w->header()->bellButton()->accessibleName(),
                 QStringLiteral("通知を開く（重要IR 未読 1件）"));
        QCOMPARE(w->edgeTab()->button()->accessibleName(),
                 QStringLiteral("ウィンドウを戻す（重要IR 未読 1件）"));
        QCOMPARE(w->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS"));
        QCOMPARE(w->tray()->icon()->toolTip(),
                 QStringLiteral("ORVI Tickora for Windows｜重要IR 1件 / NEWS 0件"));

        // Nothing new: no balloon, the badges are still refreshed.
        irTick(*w);
        QCOMPARE(balloons.size(), 1);
    }

    // Each row is a way for the primary to fail, and an HTTP 200 does not count as success by
    // itself: the body must be an object whose items are an array and whose ok is not false.
    void aFailedPrimaryFallsBackOnceToTheNewsEndpoint_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("HTTP 500") << 500 << QByteArray("{}");
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok": false, "items": []})");
        QTest::newRow("items an object") << 200 << QByteArray(R"({"items": {}})");
        QTest::newRow("top-level array") << 200 << QByteArray("[]");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        // The text after the mark is a valid empty list, so if the mark were tolerated there would
        // be no fallback and the request count would show it.
        QTest::newRow("byte-order mark") << 200 << QByteArray("\xEF\xBB\xBF{\"items\": []}");
    }
    void aFailedPrimaryFallsBackOnceToTheNewsEndpoint()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        serve(kIrPath, status, body);
        // Only "y" qualifies as IR from the mixed endpoint: "x" has no type, "z" spells it with
        // capitals, "n" is an update and 5 is not an object.
        serve(kNewsPath, 200,
              envelope(irItem("x") + R"(, {"id": "y", "type": "important_ir", "title": "Y"},
                                        {"id": "z", "type": "Important_IR", "title": "Z"},
                                        {"id": "n", "type": "update"}, 5)"));
        auto w = makeWindow();
        irTick(*w);
        QCOMPARE(requestCount(kIrPath), 1);
        QCOMPARE(requestCount(kNewsPath), 1);
        QCOMPARE(w->feeds()->irItems().size(), 1);
        QCOMPARE(w->feeds()->irItems()[0].id, QStringLiteral("y"));
    }

    void bothFailingChangesNothing()
    {
        serve(kIrPath, 200, envelope(irItem("a")));
        auto w = makeWindow();
        irTick(*w);
        serve(kIrPath, 500, "{}");
        serve(kNewsPath, 500, "{}");
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        irTick(*w);
        // Two IR requests but one news request: the first tick succeeded and needed no fallback,
        // the second failed on both paths. The item from the first tick stays listed.
        QCOMPARE(requestCount(kIrPath), 2);
        QCOMPARE(requestCount(kNewsPath), 1);
        QCOMPARE(w->feeds()->irItems().size(), 1);
        QCOMPARE(balloons.size(), 0);
        irTick(*w); // the next tick starts afresh with the primary
        QCOMPARE(requestCount(kIrPath), 3);
    }

    void ticksWhileAFetchIsOutAreDropped()
    {
        QList<HttpResponder> held;
        // Storing the responder without answering leaves the request open, so the poll stays in
        // progress until the test responds.
        routes[kIrPath] = [&held](const HttpRequest&, HttpResponder& r) { held << r; };
        auto w = makeWindow();
        w->feeds()->pollIr();
        QTRY_COMPARE(held.size(), 1);
        w->feeds()->pollIr();
        w->feeds()->pollIr();
        // Gives a wrongly sent request time to arrive; checking at once would pass even if the two
        // extra polls had gone out.
        QTest::qWait(50);
        QCOMPARE(requestCount(kIrPath), 1);
        held[0].respond(200, envelope(irItem("a")));
        QTRY_VERIFY(!w->feeds()->isIrPolling());
        // Shows that the dropped ticks were not queued and that the feed accepts a new poll after
        // the answer: the second held request comes from this call.
        w->feeds()->pollIr();
        QTRY_COMPARE(held.size(), 2);
    }

    void aHungPrimaryTimesOutIntoTheFallback()
    {
        routes[kIrPath] = [](const HttpRequest&, HttpResponder&) {}; // accepts, never answers
        serve(kNewsPath, 200, envelope(R"({"id": "y", "type": "important_ir"})"));
        // The 300 ms request timeout ends the unanswered primary, and the fallback then has to
        // finish within the 5 seconds allowed below.
        auto w = makeWindow(true, 300);
        w->feeds()->pollIr();
        QTRY_VERIFY_WITH_TIMEOUT(!w->feeds()->isIrPolling(), 5000);
        QCOMPARE(requestCount(kNewsPath), 1);
        QCOMPARE(w->feeds()->irItems().size(), 1);
    }

    void oddItemsAndManyItems()
    {
        // Ten members, of which five survive: IDs 7, 1.5 and true are turned into text, the
        // escaped string is decoded, and the last item has no id but gets one built from its other
        // fields.
        QByteArray items = "1, \"s\", null, [], {\"id\": 7, \"title\": {\"a\": [1]}}, "
                           "{\"id\": 1.5}, {\"id\": true}, "
                           "{\"headline\": \"only headline\", \"symbol\": \"9999\"}, "
                           "{\"id\": \"q\\\"b\\\\s\\u0001日本😀\"}, "
                           "{\"code\": \"7203.T\", \"title\": \"Q\"}";
        for (int i = 0; i < 10000; ++i)
            items += ",{\"id\": \"many" + QByteArray::number(i) + "\"}";
        serve(kIrPath, 200, envelope(items));
        auto w = makeWindow();
        irTick(*w);
        QCOMPARE(requestCount(kNewsPath), 0); // no fallback needed
        // Non-objects and the item without any ID member are dropped.
        QCOMPARE(w->feeds()->irItems().size(), 5 + 10000);
        QCOMPARE(w->feeds()->irItems()[0].id, QStringLiteral("7"));
        // A title that is not a string is kept as compact JSON text, so the space after the colon
        // disappears.
        QCOMPARE(w->feeds()->irItems()[0].title, QStringLiteral("{\"a\":[1]}"));
        QCOMPARE(w->feeds()->irItems()[1].id, QStringLiteral("1.5"));
        QCOMPARE(w->feeds()->irItems()[2].id, QStringLiteral("true"));
        QCOMPARE(w->feeds()->irItems()[3].id, QStringLiteral("q\"b\\s\u0001日本😀"));
        // Without an id, the parts are joined with bars: the code, the title and two empty parts
        // for fields this item lacks. The code keeps its .T suffix here, unlike in the balloon.
        QCOMPARE(w->feeds()->irItems()[4].id, QStringLiteral("7203.T|Q||"));

        // The stored set keeps the last 500 and reads back as written.
        auto next = makeWindow();
        // The first window is still alive, so the set was saved during the tick and not on
        // closing. Of the 10005 IDs, many9500 to many9999 remain.
        QCOMPARE(next->feeds()->store().seenIrIds.size(), 500);
        QVERIFY(next->feeds()->store().seenIrIds.contains(QStringLiteral("many9999")));
    }

    void theNewsBaselineMarksSeenButNotRead()
    {
        // Notice 4 is left out because its type marks it as IR, even in capitals, so four of the
        // five are listed and stored.
        serve(kNewsPath, 200,
              envelope(notice("1") + "," + notice("2") + "," + notice("3") + "," +
                       notice("4", "IMPORTANT_IR") + "," + notice("5", "daily_pick")));
        auto w = makeWindow();
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        newsTick(*w);
        QCOMPARE(w->feeds()->newsItems().size(), 4);
        QCOMPARE(balloons.size(), 0);
        QCOMPARE(stored("notice/seen_ids"), QStringLiteral("[\"1\", \"2\", \"3\", \"5\"]"));
        // Unlike the IR baseline, the news baseline leaves the read set alone, so the existing
        // notices count as unread and the badge shows 4 without any balloon.
        QVERIFY(stored("notice/read_ids").isEmpty());
        QCOMPARE(w->header()->bellButton()->text(), QStringLiteral("🔔4"));
        QCOMPARE(w->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS (4)"));
        QCOMPARE(w->edgeTab()->button()->text(), QStringLiteral("OV")); // IR only

        // Two new notices listed first and second: the second-listed shows first.
        serve(kNewsPath, 200,
              envelope(notice("7") + "," + notice("6", "daily_pick") + "," + notice("1")));
        newsTick(*w);
        QCOMPARE(balloons.size(), 2);
        // The first line is the title and the second a label chosen by type: daily_pick here,
        // update for N7. Notice 1 was already seen and gets no balloon.
        QCOMPARE(balloonAt(balloons, 0).text, QStringLiteral("N6\n本日の一押し"));
        QCOMPARE(balloonAt(balloons, 0).title, QStringLiteral("🔔 ORIVEX NEWS"));
        QCOMPARE(balloonAt(balloons, 0).icon, QSystemTrayIcon::Information);
        QCOMPARE(balloonAt(balloons, 0).durationMs, 6000);
        QCOMPARE(balloonAt(balloons, 1).text, QStringLiteral("N7\n新機能・アップデート"));
    }

    void aFailedNewsPollChangesNothing()
    {
        serve(kNewsPath, 200, envelope(notice("1")));
        auto w = makeWindow();
        newsTick(*w);
        // Two kinds of failure follow, an HTTP error and a refusal inside a valid answer. Neither
        // may empty the list, and newsTick() confirms that neither is retried.
        serve(kNewsPath, 500, "{}");
        newsTick(*w);
        serve(kNewsPath, 200, R"({"ok": false, "items": []})");
        newsTick(*w);
        QCOMPARE(w->feeds()->newsItems().size(), 1);
    }

    void withoutATrayIdsAreStillSaved()
    {
        serve(kIrPath, 200, envelope(irItem("a")));
        serve(kNewsPath, 200, envelope(notice("1")));
        {
            // The first window ends with this block, so the second one has to get its baseline and
            // seen sets from the stored settings.
            auto w = makeWindow(false);
            irTick(*w);
            newsTick(*w);
        }
        serve(kIrPath, 200, envelope(irItem("b") + "," + irItem("a")));
        serve(kNewsPath, 200, envelope(notice("2") + "," + notice("1")));
        auto w = makeWindow(false);
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        irTick(*w);
        newsTick(*w);
        QCOMPARE(balloons.size(), 0);
        QCOMPARE(stored("ir/seen_ids"), QStringLiteral("[\"a\", \"b\"]"));
        QCOMPARE(stored("notice/seen_ids"), QStringLiteral("[\"1\", \"2\"]"));
        // IR counts 1 because its baseline "a" was marked read; news counts 2 because nothing
        // there has been read.
        QCOMPARE(w->header()->bellButton()->text(), QStringLiteral("🔔3")); // IR b, news 1 and 2
    }

    void aRestartAnnouncesOnlyWhatIsNew()
    {
        serve(kIrPath, 200, envelope(irItem("a") + "," + irItem("b")));
        {
            auto first = makeWindow();
            irTick(*first);
        }
        serve(kIrPath, 200, envelope(irItem("c") + "," + irItem("a") + "," + irItem("b")));
        // Starts with the baseline flag already stored, so its first tick announces "c". Without
        // the flag, "c" would be taken silently into a new baseline.
        auto second = makeWindow();
        QSignalSpy balloons(second->tray(), &tickora::shell::TrayController::balloonShown);
        irTick(*second);
        QCOMPARE(balloons.size(), 1);
        QVERIFY(balloonAt(balloons, 0).text.startsWith(QStringLiteral("7203 T")));
    }

    void anUnwritableSettingsLocationCostsOnlyTheWrites()
    {
        // Must precede makeWindow(), as only settings objects created later use the new path.
        // /proc is a kernel file system on Linux where such a directory cannot be created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("/proc/tickora-cannot-write-here"));
        serve(kIrPath, 200, envelope(irItem("a")));
        {
            auto w = makeWindow();
            QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
            irTick(*w);
            serve(kIrPath, 200, envelope(irItem("b") + "," + irItem("a")));
            // The first tick took "a" as baseline and this one announces "b". The third lists the
            // same items and must stay silent, using the set in memory alone.
            irTick(*w);
            irTick(*w);
            QCOMPARE(balloons.size(), 1); // the run itself remembers what it announced
            QCOMPARE(w->header()->bellButton()->text(), QStringLiteral("🔔1"));
        }
        // Restored after the window is gone, so that later tests store their settings in the
        // temporary directory again.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
    }

    void theTimersAndTheEarlyPolls()
    {
        // A valid empty list keeps the IR poll from falling back to the news path, which would
        // spoil the news counts below.
        serve(kIrPath, 200, envelope(""));
        // startPolling is not set here, unlike in makeWindow(), so the window runs on its own
        // timers.
        tickora::shell::WindowOptions options;
        options.companiesPath = dir.filePath("none.json");
        options.systemTrayAvailable = [] { return false; };
        TickoraWindow w(options);
        QCOMPARE(w.feeds()->pollIntervalMs(), 300000);
        QVERIFY(w.feeds()->isRunning());
        // Building the window sends nothing by itself; the first IR poll follows once the event
        // loop runs, long before the regular interval of 300000 ms, or five minutes, has passed.
        QCOMPARE(requestCount(kIrPath), 0);
        QTRY_COMPARE_WITH_TIMEOUT(requestCount(kIrPath), 1, 5000);
        QCOMPARE(requestCount(kNewsPath), 0); // the news poll comes later
        QTRY_COMPARE_WITH_TIMEOUT(requestCount(kNewsPath), 1, 5000);
    }
};

// Creates a QApplication, which the real widgets in these tests need.
QTEST_MAIN(TestWindowFeeds)
#include "tst_window_feeds.moc"
