// The live quote through the real window: quiet refreshes during trading
// hours, the failure mark, the market state, the interval choice in the
// tray and the catch-up after a wake-up, with a clock the test sets.
#include "core/app_constants.h"
#include "market/quote_refresher.h"
#include "menus.h"
#include "platform/system_events.h"
#include "routed_server.h"
#include "settings.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <ctime>

using namespace tickora;
using tickora::test::RoutedServer;

namespace {

const QByteArray kVotePath = "/api/stock-vote";
const QByteArray kQuotePath = "/api/quote";
const QByteArray kIrPath = "/api/important-ir-notices";
const QByteArray kNewsPath = "/api/tickora/notices";

QDateTime tokyo(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(9 * 3600));
}

// The computer's own time zone, for as long as it lives.
class LocalZone {
public:
    explicit LocalZone(const QByteArray& zone)
        : m_was(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_was);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_was;
    bool m_wasSet;
};

} // namespace

class TestWindowLive : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RoutedServer server;
    QDateTime now;
    int price = 2000;
    int quoteStatus = 200;

    std::unique_ptr<app::Application> makeWindow(bool withTray = false)
    {
        app::Options options = test::windowOptions(dir.filePath("master.json"), withTray);
        options.clock = [this] { return now; };
        options.refreshMsPerSecond = 1; // "15 seconds" lasts 15 ms
        return test::makeWindow(options);
    }

    // Ends a test's refreshes, so that none of its requests reaches the
    // server while the next test runs.
    void stopRefreshing(app::Application& w)
    {
        w.refresher()->setIntervalMs(0);
        QTRY_VERIFY(!w.quotes()->isRefreshing());
    }

    void searchToyota(app::Application& w)
    {
        test::search(w, QStringLiteral("7203"));
        QTRY_COMPARE(w.window()->panel()->status()->text(),
                     QStringLiteral("ORIVEXから株価を取得しました。"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QFile master(dir.filePath("master.json"));
        QVERIFY(master.open(QIODevice::WriteOnly));
        master.write("[{\"code\": \"7203\", \"name\": \"トヨタ自動車\", \"aliases\": []}]");
        master.close();
        test::useSettingsIn(dir.filePath("settings"));
        QVERIFY(server.listen());
    }

    void init()
    {
        test::clearStoredSettings();
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("quote/refresh_seconds", 15);
        server.reset();
        quoteStatus = 200;
        server.route(kQuotePath, [this](const httpd::HttpRequest&, httpd::HttpResponder& r) {
            if (quoteStatus != 200)
                r.respond(quoteStatus, "{}");
            else
                r.respond(200, "{\"price\": " + QByteArray::number(price++) +
                                   ", \"prev\": 1990, \"updatedAt\": \"10:00\"}");
        });
        server.serve(kIrPath, 200, "{\"items\": []}");
        server.serve(kNewsPath, 200, "{\"items\": []}");
    }

    void theShownPriceFollowsTheMarketQuietly()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        auto w = makeWindow();
        QCOMPARE(w->window()->panel()->marketState()->text(), QStringLiteral("取引中"));
        QCOMPARE(w->window()->panel()->marketState()->accessibleName(),
                 QStringLiteral("市場 取引中"));
        searchToyota(*w);
        const QString first = w->window()->panel()->price()->text();
        QTRY_VERIFY(w->window()->panel()->price()->text() != first);
        QTRY_VERIFY(server.requestCount(kQuotePath) >= 4);
        // Quiet: the status line and the search button stay as they were.
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("ORIVEXから株価を取得しました。"));
        QVERIFY(w->window()->panel()->searchButton()->isEnabled());
        QVERIFY(w->refresher()->isRefreshing());
        stopRefreshing(*w);
    }

    // Hidden in the tray or stashed to the edge, the widget still tells the
    // company on show: both tooltips follow each refresh, and a failed one
    // keeps the last figures as the panel does.
    void theCompanyOnShowAtAGlance()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        price = 2000;
        auto w = makeWindow(true);
        const auto tray = [&w] { return w->tray()->icon()->toolTip(); };
        const auto tab = [&w] { return w->window()->edgeTab()->button()->toolTip(); };
        QCOMPARE(tray(), kWindowTitle);
        searchToyota(*w);
        const QString first =
            QStringLiteral("トヨタ自動車 ") + w->window()->panel()->price()->text() + u' ';
        QVERIFY2(tray().startsWith(kWindowTitle + u'\n' + first), qPrintable(tray()));
        QVERIFY2(tab().startsWith(QStringLiteral("ORVI Tickora\n") + first), qPrintable(tab()));
        QVERIFY(tray().endsWith(u'%'));
        // A refresh brings the next price to both.
        QTRY_VERIFY(!tray().startsWith(kWindowTitle + u'\n' + first));
        QVERIFY(tab().endsWith(tray().section(u'\n', 1)));
        // Unread counts come first, the company after them.
        w->window()->edgeTab()->setUnreadCount(2);
        QVERIFY(tab().startsWith(QStringLiteral("重要IR 未読 2件\nトヨタ自動車 ")));
        quoteStatus = 500;
        QTRY_VERIFY(!w->window()->panel()->refreshFailure()->text().isEmpty());
        const QString kept = tray();
        const int failed = server.requestCount(kQuotePath);
        QTRY_VERIFY(server.requestCount(kQuotePath) >= failed + 2);
        QCOMPARE(tray(), kept);
        QVERIFY(kept.contains(w->window()->panel()->price()->text()));
        stopRefreshing(*w);
    }

    // Searched while the service is down, the company shows its failures;
    // once the service is back, the live refresh brings the price, the
    // status line says so and the vote box asks again and fills in.
    void theScreenHealsWhenTheServiceIsBack()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        quoteStatus = 503;
        server.serve(kVotePath, 503, "{}");
        auto w = makeWindow();
        test::search(*w, QStringLiteral("7203"));
        QTRY_VERIFY(w->window()->panel()->status()->text().startsWith(
            QStringLiteral("株価を取得できませんでした: ")));
        QTRY_VERIFY(w->window()->panel()->voteStatus()->text().startsWith(
            QStringLiteral("評価を取得できませんでした: ")));
        QTRY_VERIFY(server.requestCount(kQuotePath) >= 3); // refreshes fail too
        QCOMPARE(server.requestCount(kVotePath), 1);       // not asked per refresh

        quoteStatus = 200;
        server.serve(kVotePath, 200, "{\"buy_pct\": 60, \"sell_pct\": 40, \"total\": 10}");
        QTRY_COMPARE(w->window()->panel()->status()->text(),
                     QStringLiteral("ORIVEXから株価を取得しました。"));
        QTRY_COMPARE(w->window()->panel()->voteResult()->text(),
                     QStringLiteral("買いたい 60% / 売りたい 40%"));
        QVERIFY(w->window()->panel()->voteStatus()->text().isEmpty());
        QVERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        const int quotes = server.requestCount(kQuotePath);
        QTRY_VERIFY(server.requestCount(kQuotePath) >= quotes + 3);
        QCOMPARE(server.requestCount(kVotePath), 2); // once per recovery
        stopRefreshing(*w);
    }

    // A failed refresh keeps the figures and adds one grey mark, its time
    // in Tokyo as the market state is, on a computer in New York too; the
    // next good refresh clears it. A whole day of failures stays one mark.
    void aFailedRefreshKeepsWhatTheUserHad()
    {
        const LocalZone newYork("America/New_York");
        now = tokyo(2026, 12, 16, 10, 0);
        QCOMPARE(now.toLocalTime().time(), QTime(20, 0)); // the evening before there
        auto w = makeWindow(true);
        QSignalSpy balloons(w->notifier(), &shell::Notifier::balloonShown);
        searchToyota(*w);
        quoteStatus = 500;
        QTRY_COMPARE(w->window()->panel()->refreshFailure()->text(),
                     QStringLiteral("（自動更新に失敗 10:00）"));
        QVERIFY(w->window()->panel()->refreshFailure()->isVisibleTo(w->window()));
        // What the last good reply showed; failures from here on keep it.
        const QString shownPrice = w->window()->panel()->price()->text();
        const QString shownChange = w->window()->panel()->change()->text();
        const QString shownTime = w->window()->panel()->updated()->text();
        const int failedSoFar = server.requestCount(kQuotePath);
        QTRY_VERIFY(server.requestCount(kQuotePath) >= failedSoFar + 5);
        QCOMPARE(w->window()->panel()->price()->text(), shownPrice);
        QCOMPARE(w->window()->panel()->change()->text(), shownChange);
        QCOMPARE(w->window()->panel()->updated()->text(), shownTime);
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("ORIVEXから株価を取得しました。"));
        QCOMPARE(balloons.size(), 0);

        quoteStatus = 200;
        QTRY_VERIFY(w->window()->panel()->refreshFailure()->text().isEmpty());
        QVERIFY(!w->window()->panel()->refreshFailure()->isVisibleTo(w->window()));
        QVERIFY(w->window()->panel()->price()->text() != shownPrice);
        stopRefreshing(*w);
    }

    // On a holiday the search asks once, and nothing follows it.
    void aHolidayBringsNoRefresh()
    {
        now = tokyo(2026, 11, 3, 10, 0);
        auto w = makeWindow();
        searchToyota(*w);
        QCOMPARE(w->window()->panel()->marketState()->text(), QStringLiteral("休場日"));
        QVERIFY(!w->refresher()->isRefreshing());
        QCOMPARE(w->refresher()->nextWakeUp(), tokyo(2026, 11, 4, 0, 0));
        QCOMPARE(server.requestCount(kQuotePath), 1);
    }

    void theTrayOffersTheIntervals()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("quote/refresh_seconds", "45"); // no choice
        auto w = makeWindow(true);
        QCOMPARE(w->refresher()->seconds(), 60);
        QMenu* refresh = w->tray()->refreshMenu();
        QVERIFY(refresh);
        QCOMPARE(refresh->title(), QStringLiteral("自動更新"));
        QStringList texts;
        QStringList checked;
        for (QAction* a : refresh->actions()) {
            texts << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        QCOMPARE(texts, QStringList({"オフ", "15秒", "30秒", "1分", "5分"}));
        QCOMPARE(checked, QStringList({"1分"}));
        // The submenu sits after the home page entry.
        QMenu* menu = w->tray()->menu();
        QAction* refreshEntry = tickora::test::menuEntry(menu, QStringLiteral("自動更新"));
        QCOMPARE(refreshEntry->menu(), refresh);
        QCOMPARE(menu->actions().indexOf(refreshEntry),
                 menu->actions().indexOf(
                     tickora::test::menuEntry(menu, QStringLiteral("ORIVEXを開く"))) +
                     1);

        tickora::test::menuEntry(refresh, QStringLiteral("5分"))->trigger();
        QCOMPARE(w->refresher()->seconds(), 300);
        QCOMPARE(w->refresher()->intervalMs(), 300);
        QCOMPARE(test::storedValue("quote/refresh_seconds").toInt(), 300);
        QCOMPARE(tickora::test::menuEntry(refresh, QStringLiteral("1分"))->isChecked(), false);
        QCOMPARE(tickora::test::menuEntry(refresh, QStringLiteral("5分"))->isChecked(), true);

        tickora::test::menuEntry(refresh, QStringLiteral("オフ"))->trigger();
        QVERIFY(!w->refresher()->isRefreshing());
        QCOMPARE(test::storedValue("quote/refresh_seconds").toInt(), 0);
    }

    // Without a tray the window's own context menu offers the same choice.
    void withoutATrayTheWindowOffersTheIntervals()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        auto w = makeWindow(false);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QStringList offered;
        QTimer::singleShot(0, w.get(), [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QMenu* refresh = tickora::test::menuEntry(menu, QStringLiteral("自動更新"))->menu();
            QVERIFY(refresh);
            for (QAction* a : refresh->actions())
                offered << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
            tickora::test::menuEntry(refresh, QStringLiteral("30秒"))->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                w->window()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(w->window(), &event);
        QCOMPARE(offered, QStringList({"オフ", "15秒*", "30秒", "1分", "5分"}));
        QCOMPARE(w->refresher()->seconds(), 30);
        QCOMPARE(test::storedValue("quote/refresh_seconds").toInt(), 30);
    }

    // After a wake-up the quote and both feeds are asked for at once.
    void aWakeUpCatchesUp()
    {
        now = tokyo(2026, 12, 16, 10, 0);
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("quote/refresh_seconds", 300);
        auto w = makeWindow();
        searchToyota(*w);
        const int quotes = server.requestCount(kQuotePath);
        emit w->systemEvents()->resumed();
        QTRY_COMPARE(server.requestCount(kIrPath), 1);
        QTRY_COMPARE(server.requestCount(kNewsPath), 1);
        QTRY_COMPARE(server.requestCount(kQuotePath), quotes + 1);
    }
};

QTEST_MAIN(TestWindowLive)
#include "tst_window_live.moc"
