// The day's prices through the real window: the replies it receives draw
// the chart of the company on show and the rows' lines, their words go to
// the accessibility bus, the chart's fold is kept, a restart at lunch shows
// the morning again, and on a short screen the chart gives way first.
#include "core/app_constants.h"
#include "market/day_history.h"
#include "market/day_series.h"
#include "market/quote_refresher.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/quote/day_chart.h"
#include "shell/watchlist/watchlist_controller.h"
#include "shell/watchlist/watchlist_panel.h"
#include "watchlist/watchlist_quotes.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

using namespace tickora;
using tickora::test::RoutedServer;

namespace {

QDateTime tokyo(int h, int min)
{
    return QDateTime(QDate(2026, 12, 16), QTime(h, min), QTimeZone(9 * 3600));
}

QString codesJson(int count)
{
    static const QStringList codes{"7203", "6758", "9984", "8306", "7974", "8035"};
    QStringList quoted;
    for (int i = 0; i < count; ++i)
        quoted << u'"' + codes.at(i) + u'"';
    return u'[' + quoted.join(u',') + u']';
}

} // namespace

class TestWindowDay : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RoutedServer server;
    QDateTime now;
    QHash<QString, int> prices;

    std::unique_ptr<app::Application> makeWindow(const QString& screenName = QString())
    {
        app::Options options = test::windowOptions(dir.filePath("master.json"));
        options.clock = [this] { return now; };
        auto w = test::makeWindow(options);
        test::placeOnScreen(*w, screenName);
        w->show();
        if (!QTest::qWaitForWindowExposed(w->window()))
            return nullptr;
        return w;
    }

    // The company on show and every row asked again at the clock's time,
    // and all their replies in.
    void refreshAt(app::Application& w, const QDateTime& at)
    {
        now = at;
        QSignalSpy shown(w.quotes(), &market::QuoteSession::refreshArrived);
        QSignalSpy rows(w.watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QVERIFY(w.quotes()->refresh());
        w.watchlistController()->refresh();
        QTRY_VERIFY(!shown.isEmpty() && !rows.isEmpty());
    }

    // From 10:00 the company on show and two rows, each a minute apart.
    void aMorning(app::Application& w, int minutes)
    {
        now = tokyo(10, 0);
        test::search(w, QStringLiteral("7203"));
        QTRY_COMPARE(w.window()->panel()->status()->text(),
                     QStringLiteral("ORIVEXから株価を取得しました。"));
        for (int i = 1; i <= minutes; ++i)
            refreshAt(w, tokyo(10, i));
    }

    QString rowDescription(app::Application& w, const QString& code)
    {
        QListWidget* list = w.window()->watchlistPanel()->list();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(shell::RowDelegate::CodeRole).toString() == code)
                return list->item(i)->data(Qt::AccessibleDescriptionRole).toString();
        }
        return QStringLiteral("(no row)");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(dir));
        test::writeMaster(
            dir.filePath("master.json"),
            "[{\"code\": \"7203\", \"name\": \"トヨタ自動車\", \"aliases\": []},"
            "{\"code\": \"6758\", \"name\": \"ソニーグループ\", \"aliases\": []},"
            "{\"code\": \"9984\", \"name\": \"ソフトバンクグループ\", \"aliases\": []},"
            "{\"code\": \"8306\", \"name\": \"三菱ＵＦＪフィナンシャル・グループ\", "
            "\"aliases\": []},"
            "{\"code\": \"7974\", \"name\": \"任天堂\", \"aliases\": []},"
            "{\"code\": \"8035\", \"name\": \"東京エレクトロン\", \"aliases\": []}]");
        QVERIFY(server.listen());
    }

    void init()
    {
        test::clearStoredSettings();
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        // Nothing refreshes by itself: the test says when.
        settings.setValue("quote/refresh_seconds", 0);
        settings.setValue("watchlist/codes", codesJson(2));
        settings.sync();
        prices.clear();
        server.reset();
        server.route(
            "/api/quote", [this](const httpd::HttpRequest& request, httpd::HttpResponder& r) {
                const QString code = request.query.queryItemValue(QStringLiteral("symbol")).left(4);
                const int price = 2000 + 10 * prices[code]++;
                r.respond(200, "{\"price\": " + QByteArray::number(price) + ", \"prev\": 2000}");
            });
        server.serve("/api/stock-vote", 200, "{\"buy\": 1, \"sell\": 1}");
    }

    void aMorningIsDrawnSaidAndKept()
    {
        auto w = makeWindow();
        QVERIFY(w);
        shell::DayChart* chart = w->window()->dayChart();
        aMorning(*w, 3);
        const market::DaySeries* shown = w->days()->series(QStringLiteral("7203"));
        QVERIFY(shown);
        QCOMPARE(shown->points.size(), 4);
        QTRY_VERIFY(chart->isVisible());
        QVERIFY(chart->toggle()->isVisible());
        QCOMPARE(chart->title(), QStringLiteral("本日の値動き"));
        QCOMPARE(chart->accessibleName(), QStringLiteral("値動きのグラフ"));
        QVERIFY(chart->accessibleDescription().startsWith(QStringLiteral("本日 ")));
        QCOMPARE(chart->accessibleDescription(), market::dayRangeText(*shown, true));
        const market::DaySeries* row = w->days()->series(QStringLiteral("6758"));
        QVERIFY(row);
        QCOMPARE(rowDescription(*w, QStringLiteral("6758")), market::dayRangeText(*row, true));

        // Folded by the user: kept.
        chart->toggle()->click();
        QVERIFY(!chart->isVisible());
        QCOMPARE(test::storedText("quote/day_chart"), QStringLiteral("folded"));
        w->quit();
        w.reset();

        // Back at lunch: the morning is there again, the chart still folded.
        now = tokyo(12, 0);
        w = makeWindow();
        QVERIFY(w);
        chart = w->window()->dayChart();
        QTRY_VERIFY(w->days()->series(QStringLiteral("7203")));
        QCOMPARE(w->days()->series(QStringLiteral("7203"))->points.size(), 4);
        QTRY_COMPARE(rowDescription(*w, QStringLiteral("6758")),
                     market::dayRangeText(*w->days()->series(QStringLiteral("6758")), true));
        QTRY_VERIFY(chart->toggle()->isVisible());
        QVERIFY(!chart->isVisible());
        QVERIFY(!chart->toggle()->isChecked());
        chart->toggle()->click();
        QVERIFY(chart->isVisible());
        QCOMPARE(test::storedText("quote/day_chart"), QStringLiteral("open"));
    }

    // At the close the chart says which day it shows, and so do the rows'
    // words, even when the close's refresh brings nothing.
    void theDayIsNamedAfterTheClose()
    {
        auto w = makeWindow();
        QVERIFY(w);
        aMorning(*w, 2);
        shell::DayChart* chart = w->window()->dayChart();
        QTRY_COMPARE(chart->title(), QStringLiteral("本日の値動き"));
        server.serve("/api/quote", 503, "{}");
        now = tokyo(15, 31);
        w->refresher()->recheck();
        QCOMPARE(chart->title(), QStringLiteral("12/16の値動き"));
        QVERIFY(chart->accessibleDescription().startsWith(QStringLiteral("12/16 ")));
        QVERIFY(rowDescription(*w, QStringLiteral("6758")).startsWith(QStringLiteral("12/16 ")));
        QCOMPARE(w->days()->series(QStringLiteral("7203"))->points.size(), 3);
    }

    // Without two points of the day there is nothing to draw: no chart, no
    // toggle, no words.
    void nothingToDrawShowsNothing()
    {
        auto w = makeWindow();
        QVERIFY(w);
        aMorning(*w, 0);
        shell::DayChart* chart = w->window()->dayChart();
        QVERIFY(!chart->isVisible());
        QVERIFY(!chart->toggle()->isVisible());
        QCOMPARE(rowDescription(*w, QStringLiteral("6758")), QString());
    }

    // With the chart open the list keeps up to three rows before the chart
    // folds for lack of room; opened by hand it stays, and the window
    // still keeps to its screen.
    void theChartGivesWayFirst_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("folded");
        QTest::newRow("1024x600, one row") << "S" << 1 << true;
        QTest::newRow("1366x768, one row") << "M" << 1 << false;
        QTest::newRow("1366x768, six rows") << "M" << 6 << true;
    }
    void theChartGivesWayFirst()
    {
        QFETCH(QString, screen);
        QFETCH(int, rows);
        QFETCH(bool, folded);
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", codesJson(rows));
        auto w = makeWindow(screen);
        QVERIFY(w);
        QCOMPARE(w->window()->screen()->name(), screen);
        aMorning(*w, 2);
        shell::DayChart* chart = w->window()->dayChart();
        QTRY_VERIFY(chart->toggle()->isVisible());
        const QRect area = w->window()->screen()->availableGeometry();
        QTRY_COMPARE(chart->isFoldedForRoom(), folded);
        QCOMPARE(chart->isVisible(), !folded);
        QVERIFY(chart->isOpen());
        QVERIFY(w->window()->frameGeometry().bottom() <= area.bottom());
        if (!folded)
            return;
        chart->toggle()->click();
        QTRY_VERIFY(chart->isVisible());
        QVERIFY(chart->isOpen());
        QTRY_VERIFY(w->window()->frameGeometry().bottom() <= area.bottom());

        // Kept so: at the next start the window makes room for it again.
        w->quit();
        w.reset();
        w = makeWindow(screen);
        QVERIFY(w);
        chart = w->window()->dayChart();
        QTRY_VERIFY(chart->toggle()->isVisible());
        QTRY_VERIFY(chart->isVisible());
        QVERIFY(!chart->isFoldedForRoom());
        QVERIFY(w->window()->frameGeometry().bottom() <= area.bottom());
    }
};

QTEST_MAIN(TestWindowDay)
#include "tst_window_day.moc"
