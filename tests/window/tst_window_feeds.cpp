// What the two feeds show through the real window: the unread badges in
// every place, and the balloons raised through a pretended tray and watched
// through balloonShown. The feed rules themselves are FeedPoller's own
// tests (tst_feed_poller); here a loopback server the test controls stands
// in for the service and the settings live in a temporary directory.
#include "balloons.h"
#include "core/app_constants.h"
#include "feed_replies.h"
#include "market/endpoints.h"
#include "menus.h"
#include "routed_server.h"
#include "settings.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tickora::alerts::FeedPoller;
using tickora::app::Application;
using tickora::market::IrItem;
using tickora::market::NewsItem;
using tickora::shell::Balloon;
using tickora::shell::TrayController;
using tickora::test::balloonAt;
using tickora::test::envelope;
using tickora::test::irItem;
using tickora::test::notice;
using tickora::test::storedText;

namespace {

// The two route paths, held as byte arrays so that the same values can be handed to the test
// server. Serving a path a second time replaces its reply, which is how a test moves a feed from
// its first list to the next.
const QByteArray kIrPath = tickora::market::kImportantIrApi;
const QByteArray kNewsPath = tickora::market::kNewsApi;

// `count` items with the IDs <prefix>0, <prefix>1, ...
template <typename Item> QList<Item> itemsNamed(const QString& prefix, int count)
{
    // Only the ID is filled in, a field both item types have, so one template serves both feeds.
    // The IDs must differ because the unread counts go by them: the prefix "ir" with a count of 2
    // gives ir0 and ir1. A count of 0 gives an empty list.
    QList<Item> items;
    for (int i = 0; i < count; ++i) {
        Item item;
        item.id = prefix + QString::number(i);
        items << item;
    }
    return items;
}

} // namespace

// Each test scripts the lists the server returns, builds a window, polls by hand and compares what
// the window, the tray and the notifier show. A feed's first list is its baseline and raises no
// balloon, so a test that expects one polls at least twice with the reply changed in between. The
// server and the settings are shared by all tests and put back in init().
class TestWindowFeeds : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    tickora::test::RoutedServer m_server;

    // No test here writes none.json, so windows built this way have no company names to show: a
    // balloon then reads "7203 決算", where a window with a master file says "7203 トヨタ自動車".
    std::unique_ptr<Application> makeWindow(bool withTray = true)
    {
        return tickora::test::makeWindow(
            tickora::test::windowOptions(m_dir.filePath("none.json"), withTray));
    }

    // One poll of a feed through the window's poller, waited for to its end.
    static bool poll(Application& w, bool ir)
    {
        FeedPoller* feeds = w.feeds();
        // The spy is connected before the poll starts, so a signal emitted during the call itself
        // is not lost.
        QSignalSpy finished(feeds,
                            ir ? &FeedPoller::irPollFinished : &FeedPoller::newsPollFinished);
        ir ? feeds->pollIr() : feeds->pollNews();
        // wait() only returns true for a signal that comes after it is called, so one already
        // recorded has to be looked for first. False means that no end was signalled within ten
        // seconds.
        return !finished.isEmpty() || finished.wait(10000);
    }

private slots:
    // Runs once before all tests; if a check fails here, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(tickora::test::startWindowTests(m_dir));
        QVERIFY(m_server.listen());
    }

    // Runs before every test and every data row. Without the clearing, IDs stored by one test
    // would count as seen in the next, and its baseline would no longer be a first list. Only the
    // news path gets a default reply, an empty list; a test that polls IR serves that path itself.
    void init()
    {
        tickora::test::clearStoredSettings();
        m_server.reset();
        m_server.serve(kNewsPath, 200, envelope(""));
    }

    void theWindowStartsThePollingUnlessTold()
    {
        auto quiet = makeWindow(false);
        QVERIFY(!quiet->feeds()->isRunning());
        // The options as the fixture gives them leave polling off, so in the other tests a list
        // arrives only when the test asks for it.
        auto options = tickora::test::windowOptions(m_dir.filePath("none.json"));
        options.startPolling = true;
        auto polling = tickora::test::makeWindow(options);
        QVERIFY(polling->feeds()->isRunning());
    }

    void aNewIrItemRaisesABalloon()
    {
        m_server.serve(kIrPath, 200, envelope(irItem("a") + "," + irItem("b") + "," + irItem("c")));
        auto w = makeWindow();
        // Connected before the first poll, so that a balloon wrongly raised for the baseline would
        // be counted too.
        QSignalSpy balloons(w->notifier(), &tickora::shell::Notifier::balloonShown);
        QVERIFY(poll(*w, true));
        QCOMPARE(balloons.size(), 0); // the first list is a silent baseline
        // No number on the bell: the IR items of the baseline count as read, unlike the notices of
        // a first news list.
        QCOMPARE(w->window()->header()->bellButton()->text(), QStringLiteral("🔔"));
        QCOMPARE(w->window()->header()->bellButton()->toolTip(),
                 QStringLiteral("重要IR / ORIVEX NEWS"));

        // "d" is new, "c" has dropped off the list, "a" and "b" have moved down. Just one balloon
        // may follow, since what is new is decided by ID and not by position or list length.
        m_server.serve(kIrPath, 200,
                       envelope(irItem("d", "決算") + "," + irItem("a") + "," + irItem("b")));
        QVERIFY(poll(*w, true));
        QCOMPARE(balloons.size(), 1);
        const Balloon b = balloonAt(balloons, 0);
        QCOMPARE(b.title, QStringLiteral("🔴 ORVI Tickora 重要IR"));
        QCOMPARE(b.text, QStringLiteral("7203 決算｜96.5点\nB"));
        QCOMPARE(b.icon, QSystemTrayIcon::Warning);
        QCOMPARE(b.durationMs, 7000);
        QCOMPARE(w->window()->header()->bellButton()->text(), QStringLiteral("🔔1"));
        QCOMPARE(w->window()->edgeTab()->button()->text(), QStringLiteral("OV 🔴1"));
        QCOMPARE(w->tray()->icon()->toolTip(),
                 QStringLiteral("ORVI Tickora for Windows｜重要IR 1件 / NEWS 0件"));

        // Nothing new: no balloon.
        QVERIFY(poll(*w, true));
        QCOMPARE(balloons.size(), 1);
    }

    // IR items of companies on the watchlist are marked, named and stay
    // longer; with "ウォッチリストの企業のみ" the others raise no balloon but
    // still count as unread and stand in the centre.
    void watchedCompaniesFirst()
    {
        const QString master = tickora::test::writeMaster(
            m_dir.filePath("master.json"),
            "[{\"code\": \"7203\", \"name\": \"トヨタ自動車\", \"aliases\": []},"
            " {\"code\": \"6758\", \"name\": \"ソニーグループ\", \"aliases\": []}]");
        // Watchlist and scope are stored before the window is built, so it starts with both in
        // force.
        QSettings settings(tickora::kSettingsOrganization, tickora::kSettingsApplication);
        settings.setValue("watchlist/codes", "[\"7203\"]");
        settings.setValue("alerts/ir_scope", "watchlist");
        settings.sync();
        auto w = tickora::test::makeWindow(tickora::test::windowOptions(master, true));
        QSignalSpy balloons(w->notifier(), &tickora::shell::Notifier::balloonShown);
        // An empty baseline, so that both items of the next reply are new. Had they come in the
        // first list, neither would raise a balloon.
        m_server.serve(kIrPath, 200, envelope(""));
        QVERIFY(poll(*w, true)); // the baseline
        // The code carries a ".T" suffix that the balloon text leaves out. The item has no score
        // and no summary, so its balloon is a single line without the points.
        const auto sony = [](const QByteArray& id) {
            return "{\"id\": \"" + id + "\", \"code\": \"6758.T\", \"title\": \"S\"}";
        };
        m_server.serve(kIrPath, 200, envelope(irItem("a", "決算") + "," + sony("b")));
        QVERIFY(poll(*w, true));
        QCOMPARE(balloons.size(), 1);
        QCOMPARE(balloonAt(balloons, 0).text,
                 QStringLiteral("7203 トヨタ自動車｜★ 決算｜96.5点\nB"));
        QCOMPARE(balloonAt(balloons, 0).durationMs, 12000);
        // Both new items are unread although only the watched company's raised a balloon: the
        // scope limits the balloons, not the count.
        QCOMPARE(w->window()->header()->bellButton()->text(), QStringLiteral("🔔2"));

        // Every item again: the other company's is named, not marked.
        QAction* all = tickora::test::menuEntry(w->tray()->irScopeMenu(), QStringLiteral("すべて"));
        // Changed through the tray menu while the window runs: the choice is stored at once and
        // the next poll already follows it.
        all->trigger();
        QCOMPARE(tickora::test::storedText("alerts/ir_scope"), QStringLiteral("all"));
        // Only "c" is new. "b" raised no balloon under the narrower scope but was noted as seen,
        // so widening the scope does not announce it late.
        m_server.serve(kIrPath, 200,
                       envelope(sony("c") + "," + irItem("a", "決算") + "," + sony("b")));
        QVERIFY(poll(*w, true));
        QCOMPARE(balloons.size(), 2);
        QCOMPARE(balloonAt(balloons, 1).text, QStringLiteral("6758 ソニーグループ｜S"));
        QCOMPARE(balloonAt(balloons, 1).durationMs, 7000);
    }

    void newNoticesRaiseBalloonsOldestFirst()
    {
        // Five notices but four unread: the one of type IMPORTANT_IR is left out of the news
        // count, while the daily_pick one is included.
        m_server.serve(kNewsPath, 200,
                       envelope(notice("1") + "," + notice("2") + "," + notice("3") + "," +
                                notice("4", "IMPORTANT_IR") + "," + notice("5", "daily_pick")));
        auto w = makeWindow();
        QSignalSpy balloons(w->notifier(), &tickora::shell::Notifier::balloonShown);
        QVERIFY(poll(*w, false));
        QCOMPARE(balloons.size(), 0);
        QCOMPARE(w->window()->header()->bellButton()->text(), QStringLiteral("🔔4"));
        QCOMPARE(w->window()->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS (4)"));
        QCOMPARE(w->window()->edgeTab()->button()->text(), QStringLiteral("OV")); // IR only

        // Two new notices listed first and second: the second-listed shows first.
        m_server.serve(kNewsPath, 200,
                       envelope(notice("7") + "," + notice("6", "daily_pick") + "," + notice("1")));
        QVERIFY(poll(*w, false));
        QCOMPARE(balloons.size(), 2);
        QCOMPARE(balloonAt(balloons, 0).text, QStringLiteral("N6\n本日の一押し"));
        QCOMPARE(balloonAt(balloons, 0).title, QStringLiteral("🔔 ORIVEX NEWS"));
        QCOMPARE(balloonAt(balloons, 0).icon, QSystemTrayIcon::Information);
        QCOMPARE(balloonAt(balloons, 0).durationMs, 6000);
        QCOMPARE(balloonAt(balloons, 1).text, QStringLiteral("N7\n新機能・アップデート"));
    }

    // Every place that carries the unread counts, for each mix of them.
    void theBadgesInEveryPlace_data()
    {
        // Each row below must stream its values in the order of these columns, with the two counts
        // as int.
        QTest::addColumn<int>("ir");
        QTest::addColumn<int>("news");
        QTest::addColumn<QString>("bell");
        QTest::addColumn<QString>("bellTip");
        QTest::addColumn<QString>("bellSpoken");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("tabTip");
        QTest::addColumn<QString>("tabSpoken");
        QTest::addColumn<QString>("newsButton");
        QTest::addColumn<QString>("trayTip");
        QTest::newRow("nothing unread")
            << 0 << 0 << QStringLiteral("🔔") << QStringLiteral("重要IR / ORIVEX NEWS")
            << QStringLiteral("通知を開く") << QStringLiteral("OV")
            << QStringLiteral("ORVI Tickora") << QStringLiteral("ウィンドウを戻す")
            << QStringLiteral("ORIVEX NEWS") << QStringLiteral("ORVI Tickora for Windows");
        QTest::newRow("IR only") << 1 << 0 << QStringLiteral("🔔1")
                                 << QStringLiteral("重要IR 未読 1件｜NEWS 未読 0件")
                                 << QStringLiteral("通知を開く（重要IR 未読 1件）")
                                 << QStringLiteral("OV 🔴1") << QStringLiteral("重要IR 未読 1件")
                                 << QStringLiteral("ウィンドウを戻す（重要IR 未読 1件）")
                                 << QStringLiteral("ORIVEX NEWS")
                                 << QStringLiteral(
                                        "ORVI Tickora for Windows｜重要IR 1件 / NEWS 0件");
        // The edge tab and its texts stay as with nothing unread, because they carry the IR count
        // alone.
        QTest::newRow("news only")
            << 0 << 4 << QStringLiteral("🔔4") << QStringLiteral("重要IR 未読 0件｜NEWS 未読 4件")
            << QStringLiteral("通知を開く（NEWS 未読 4件）") << QStringLiteral("OV")
            << QStringLiteral("ORVI Tickora") << QStringLiteral("ウィンドウを戻す")
            << QStringLiteral("ORIVEX NEWS (4)")
            << QStringLiteral("ORVI Tickora for Windows｜重要IR 0件 / NEWS 4件");
        // The bell adds both feeds, 2 + 3 = 5, while the edge tab shows the 2 and the news button
        // the 3.
        QTest::newRow("both") << 2 << 3 << QStringLiteral("🔔5")
                              << QStringLiteral("重要IR 未読 2件｜NEWS 未読 3件")
                              << QStringLiteral("通知を開く（重要IR 未読 2件、NEWS 未読 3件）")
                              << QStringLiteral("OV 🔴2") << QStringLiteral("重要IR 未読 2件")
                              << QStringLiteral("ウィンドウを戻す（重要IR 未読 2件）")
                              << QStringLiteral("ORIVEX NEWS (3)")
                              << QStringLiteral("ORVI Tickora for Windows｜重要IR 2件 / NEWS 3件");
    }
    void theBadgesInEveryPlace()
    {
        QFETCH(int, ir);
        QFETCH(int, news);
        auto w = makeWindow();
        // Lists handed in as if polls had brought them: an empty IR
        // baseline first, so that the IR items that follow are unread; the
        // news baseline leaves its notices unread by itself.
        w->feeds()->applyIrItems({});
        // With a count of 0 this hands in a second empty list, which leaves nothing unread.
        w->feeds()->applyIrItems(itemsNamed<IrItem>(QStringLiteral("ir"), ir));
        w->feeds()->applyNewsItems(itemsNamed<NewsItem>(QStringLiteral("n"), news));

        const QPushButton* bell = w->window()->header()->bellButton();
        // QTEST compares with the value the current row holds in the named column, so the names
        // must match those added in the data function.
        QTEST(bell->text(), "bell");
        QTEST(bell->toolTip(), "bellTip");
        QTEST(bell->accessibleName(), "bellSpoken");
        const QPushButton* tab = w->window()->edgeTab()->button();
        QTEST(tab->text(), "tab");
        QTEST(tab->toolTip(), "tabTip");
        QTEST(tab->accessibleName(), "tabSpoken");
        QTEST(w->window()->panel()->newsButton()->text(), "newsButton");
        QTEST(w->tray()->icon()->toolTip(), "trayTip");
    }

    // Without a tray nothing is announced, yet the IDs are stored: a
    // restart of the window announces only what came since.
    void withoutATrayIdsAreStillSaved()
    {
        m_server.serve(kIrPath, 200, envelope(irItem("a")));
        m_server.serve(kNewsPath, 200, envelope(notice("1")));
        {
            // This window is destroyed at the end of the block, so the next one can know "a" and
            // "1" only from the stored settings.
            auto w = makeWindow(false);
            QVERIFY(poll(*w, true));
            QVERIFY(poll(*w, false));
        }
        // The second window's first poll is not a silent baseline, because stored IDs exist: "b"
        // and "2" are announced, "a" and "1" are not.
        m_server.serve(kIrPath, 200, envelope(irItem("b") + "," + irItem("a")));
        m_server.serve(kNewsPath, 200, envelope(notice("2") + "," + notice("1")));
        auto w = makeWindow(false);
        // The poller's own signals are watched beside the balloons: each feed announces once, and
        // without a tray neither announcement becomes a balloon.
        QSignalSpy irAnnounced(w->feeds(), &FeedPoller::irAnnounced);
        QSignalSpy newsAnnounced(w->feeds(), &FeedPoller::newsAnnounced);
        QSignalSpy balloons(w->notifier(), &tickora::shell::Notifier::balloonShown);
        QVERIFY(poll(*w, true));
        QVERIFY(poll(*w, false));
        QCOMPARE(irAnnounced.size(), 1);
        QCOMPARE(newsAnnounced.size(), 1);
        QCOMPARE(balloons.size(), 0);
        // New IDs are stored after the older ones, although the reply lists "b" before "a".
        QCOMPARE(storedText("ir/seen_ids"), QStringLiteral("[\"a\", \"b\"]"));
        QCOMPARE(storedText("notice/seen_ids"), QStringLiteral("[\"1\", \"2\"]"));
        // Notice "1" is still unread from the first window, so the unread state outlives a restart
        // as well. "a" was the IR baseline and does not count.
        QCOMPARE(w->window()->header()->bellButton()->text(),
                 QStringLiteral("🔔3")); // IR b, news 1 and 2
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindowFeeds)
#include "tst_window_feeds.moc"
