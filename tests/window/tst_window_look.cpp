// What the window looks like, pixel by pixel, against reference images kept
// in window_look/: the first screen, a rise and a fall, a quote that could
// not be read, the watchlist with its kinds of rows, one row on its own
// (painted once: the test that would have caught rows painted twice), held
// rows and the portfolio summary (wrapped as whole fields, with its grey
// note), twenty rows with three held and the summary on a 1024x600 and a
// 1366x768 screen, the suggestions, the alert dialog and the edge tab. Running with
// TICKORA_WRITE_LOOK=<dir> writes the images there instead.
#include "company/company_master.h"
#include "core/app_constants.h"
#include "look.h"
#include "market/day_history.h"
#include "market/day_store.h"
#include "platform/shift_jis.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/quote/day_chart.h"
#include "shell/quote/suggestion_popup.h"
#include "shell/watchlist/holding_dialog.h"
#include "shell/watchlist/import_dialog.h"
#include "shell/watchlist/price_alert_dialog.h"
#include "shell/watchlist/watchlist_controller.h"
#include "shell/watchlist/watchlist_panel.h"
#include "shell/window/edge_tab.h"
#include "watchlist/portfolio_csv.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist_quotes.h"
#include "window_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

using namespace tickora;

namespace {

// The macro has to be a string literal: the preprocessor joins it with the rest of the path before
// QStringLiteral sees the result.
const QString kLookDir = QStringLiteral(TICKORA_SOURCE_DIR "/tests/window/window_look");

// Every quote as the service would send it; a symbol missing here fails.
const QHash<QString, QByteArray> kQuotes = {
    {"7203.T", R"({"price": 2358, "prev": 2374.5, "updatedAt": "2026-12-16 10:30"})"},
    {"6758.T", R"({"price": 3120.5, "prev": 3050, "updatedAt": "2026-12-16 10:30"})"},
    {"8306.T", R"({"price": 1705, "prev": 1705, "updatedAt": "2026-12-16 10:30"})"},
    {"9984.T", R"({"nothing": "here"})"},
    {"7201.T", R"({"price": 412.5, "prev": 410, "updatedAt": "2026-12-16 10:30"})"},
};

constexpr int kHour = 3600;

// Prices every 15 s from `from` to `to` (seconds of the Tokyo day) along
// `price`, the first after a gap.
void addPoints(market::DaySeries& series, int from, int to, const std::function<double(int)>& price)
{
    for (int second = from; second <= to; second += 15)
        series.points.append({second, price(second), second != from});
}

// The day of the pictures (12/16), a move of `by` from `prev` between 9:00
// and `to`, with waves of `period` seconds (over 2π).
market::DaySeries movingDay(double prev, double by, int to, double period = 700)
{
    market::DaySeries series{QDate(2026, 12, 16), prev, {}};
    addPoints(series, 9 * kHour, to, [&](int s) {
        const double done = double(s - 9 * kHour) / (to - 9 * kHour);
        return std::round((prev + by * done + std::abs(by) * 0.3 * std::sin(s / period)) * 2) / 2;
    });
    return series;
}

// The day chart's pictures: light and dark at 1x, and light at 2x.
bool isChartLook()
{
    return test::isPlainScale() ||
           (test::lookScale() == QLatin1String("2") && test::lookTheme() == QLatin1String("light"));
}

// Twenty companies as a user might follow them, long names among them; the
// first three held.
const QStringList kTwenty = {"7974", "6758", "9984", "8035", "7203", "8306", "6861",
                             "9432", "6098", "4063", "8058", "6501", "7267", "4502",
                             "6367", "9433", "8316", "6902", "7741", "4519"};

// A quote for any code: a price from the code's digits, a change that rises
// for some and falls for others.
QByteArray someQuote(const QString& code)
{
    const int n = code.toInt();
    const double price = (n % 7000) + 100 + (n % 10) / 10.0;
    const double prev = price * (n % 3 == 0 ? 1.012 : 0.991);
    return QStringLiteral(R"({"price": %1, "prev": %2, "updatedAt": "2026-12-16 10:30"})")
        .arg(price, 0, 'f', 1)
        .arg(prev, 0, 'f', 1)
        .toUtf8();
}

} // namespace

class TestWindowLook : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::RoutedServer m_server;
    // Built from m_dir.path(), so m_dir must stay declared above it: members are initialised in
    // the order of declaration.
    test::Look m_look{kLookDir, m_dir.path()};

    // On the first screen (1920x1080), or on the named one near its
    // top-right corner.
    std::unique_ptr<app::Application> makeWindow(const QString& screenName = QString())
    {
        app::Options options = test::windowOptions(m_dir.filePath("master.json"));
        // 10:30 in Tokyo on a trading day: the market state reads 取引中.
        options.clock = [] { return QDateTime(QDate(2026, 12, 16), QTime(1, 30), Qt::UTC); };
        auto w = test::makeWindow(options);
        w->window()->move(100, 100);
        test::placeOnScreen(*w, screenName);
        w->show();
        if (!QTest::qWaitForWindowExposed(w->window()))
            return nullptr;
        return w;
    }

    // A mismatch is recorded as a failure, but QVERIFY2 returns from this helper only; the calling
    // test carries on with its next line.
    void compare(QWidget* widget, const QString& name)
    {
        // Layout requests still in the queue are delivered now, for every receiver, since a change
        // of text just before may not have been laid out yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20); // a turn for the window to take its height
        // grab() renders the widget and its children into a pixmap, so the window manager's frame
        // and whatever lies over the widget stay out of the picture.
        const QString failure = m_look.compare(widget->grab().toImage(), name);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The summary above the rows as the window paints it, on the panel.
    void compareSummary(app::Application& w, const QString& name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
        shell::FieldsLabel* summary = w.window()->watchlistPanel()->summary();
        // Every line has its room, and the rows begin below the last.
        QCOMPARE(summary->height(), int(summary->lines().size()) * summary->lineHeight());
        QVERIFY(summary->geometry().bottom() < w.window()->watchlistPanel()->list()->y());
        const QRect area(summary->mapTo(w.window(), QPoint(0, 0)), summary->size());
        const QString failure =
            m_look.compare(w.window()->grab(area.adjusted(-4, -2, 4, 2)).toImage(), name);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // What scrolls everything below the header, when the screen is too
    // small for it.
    static QScrollBar* bodyScrollBar(const app::Application& w)
    {
        const auto* body = w.window()->findChild<QScrollArea*>(QStringLiteral("bodyScroll"));
        return body ? body->verticalScrollBar() : nullptr;
    }

    void searched(app::Application& w, const QString& code)
    {
        test::search(w, code);
        // An enabled button is the sign of an ended search here, not a success text, so the wait
        // also suits 9984, whose reply has no price.
        QTRY_VERIFY(w.window()->panel()->searchButton()->isEnabled());
        // The votes come from a request of their own. Without this wait the picture could catch a
        // status line that still ends in "…".
        QTRY_VERIFY(w.window()->panel()->voteStatus()->isHidden() ||
                    !w.window()->panel()->voteStatus()->text().endsWith(u'…'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(m_dir));
        // A blinking cursor would make each picture a coin toss.
        QApplication::setCursorFlashTime(0);
        test::writeMaster(
            m_dir.filePath("master.json"),
            "[{\"code\": \"7203\", \"name\": \"トヨタ自動車\", \"aliases\": []},"
            " {\"code\": \"6758\", \"name\": \"ソニーグループ\", \"aliases\": []},"
            " {\"code\": \"8306\", \"name\": \"三菱ＵＦＪフィナンシャル・グループ\","
            " \"aliases\": []},"
            " {\"code\": \"9984\", \"name\": \"ソフトバンクグループ\", \"aliases\": []},"
            " {\"code\": \"7201\", \"name\": \"日産自動車\", \"aliases\": []},"
            " {\"code\": \"7202\", \"name\": \"いすゞ自動車\", \"aliases\": []},"
            " {\"code\": \"7974\", \"name\": \"任天堂\", \"aliases\": []},"
            " {\"code\": \"8035\", \"name\": \"東京エレクトロン\", \"aliases\": []},"
            " {\"code\": \"6861\", \"name\": \"キーエンス\", \"aliases\": []},"
            " {\"code\": \"9432\", \"name\": \"日本電信電話\", \"aliases\": []},"
            " {\"code\": \"6098\", \"name\": \"リクルートホールディングス\", \"aliases\": []},"
            " {\"code\": \"4063\", \"name\": \"信越化学工業\", \"aliases\": []},"
            " {\"code\": \"8058\", \"name\": \"三菱商事\", \"aliases\": []},"
            " {\"code\": \"6501\", \"name\": \"日立製作所\", \"aliases\": []},"
            " {\"code\": \"7267\", \"name\": \"本田技研工業\", \"aliases\": []},"
            " {\"code\": \"4502\", \"name\": \"武田薬品工業\", \"aliases\": []},"
            " {\"code\": \"6367\", \"name\": \"ダイキン工業\", \"aliases\": []},"
            " {\"code\": \"9433\", \"name\": \"ＫＤＤＩ\", \"aliases\": []},"
            " {\"code\": \"8316\", \"name\": \"三井住友フィナンシャルグループ\", \"aliases\": []},"
            " {\"code\": \"6902\", \"name\": \"デンソー\", \"aliases\": []},"
            " {\"code\": \"7741\", \"name\": \"ＨＯＹＡ\", \"aliases\": []},"
            " {\"code\": \"4519\", \"name\": \"中外製薬\", \"aliases\": []}]");
        QVERIFY(m_server.listen());
    }

    void init()
    {
        test::clearStoredSettings();
        // Has to follow the clearing above, which would otherwise take the stored theme away
        // again.
        test::storeLookTheme();
        m_server.reset();
        m_server.route(
            "/api/quote", [](const httpd::HttpRequest& request, httpd::HttpResponder& r) {
                // The lookup key carries the market suffix: a search for 7203 is answered only if
                // the request asks for "7203.T".
                const QString symbol = request.query.queryItemValue(QStringLiteral("symbol"));
                if (kQuotes.contains(symbol))
                    r.respond(200, kQuotes[symbol]);
                else
                    r.respond(404, "{}");
            });
        m_server.serve("/api/stock-vote", 200,
                       R"({"buy_pct": 62.5, "sell_pct": 37.5, "total": 1234})");
    }

    void firstScreen()
    {
        auto w = makeWindow();
        QVERIFY(w);
        compare(w->window(), QStringLiteral("window_first"));
    }

    void quotes_data()
    {
        // Each row pairs the code to search with the name of the reference image it is compared
        // to.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // 2358 against 2374.5 is a change of -16.5, about -0.69%.
        QTest::newRow("fall") << "7203"
                              << "window_fall";
        // 3120.5 against 3050 is a change of +70.5, about +2.31%.
        QTest::newRow("rise") << "6758"
                              << "window_rise";
        QTest::newRow("flat, a long name") << "8306"
                                           << "window_flat";
        // The server answers this one with status 200, so the failure comes from reading the body,
        // not from the HTTP status.
        QTest::newRow("a reply without a price") << "9984"
                                                 << "window_failure";
    }
    void quotes()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        auto w = makeWindow();
        QVERIFY(w);
        searched(*w, code);
        w->window()->setFocus(); // the field's frame is not the point here
        compare(w->window(), name);
    }

    // Five rows of every kind: falling, rising, flat with a long name that
    // is cut with "…", failed (greyed), and one with an alert (its mark).
    void watchlist()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\", \"6758\", \"8306\", \"9984\", \"1111\"]");
        auto w = makeWindow();
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        w->priceAlerts()->set("6758", 3200.0, std::nullopt, 3120.5);
        w->watchlistController()->refresh(); // shows the alert's mark
        QTRY_COMPARE(done.size(), 2);
        compare(w->window(), QStringLiteral("window_watchlist"));
        // Where the screen is too small for the window whole (at 2x), the
        // rows are further down the body.
        if (QScrollBar* body = bodyScrollBar(*w); body && body->maximum() > 0) {
            body->setValue(body->maximum());
            compare(w->window(), QStringLiteral("window_watchlist_end"));
        }

        // Each row on its own: what is painted is the row's columns, once
        // (the rows on show: at 2x the screen has room for one).
        QListWidget* list = w->window()->watchlistPanel()->list();
        for (int i = 0; i < list->count(); ++i) {
            const QRect rect = list->visualItemRect(list->item(i));
            if (!list->viewport()->rect().contains(rect))
                break;
            const QString failure = m_look.compare(list->viewport()->grab(rect).toImage(),
                                                   QStringLiteral("row_%1").arg(i));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }

    // Rows with the day's line: falling, rising, flat, and one whose line has
    // a gap (the widget was not running); the morning's line fills the left.
    void sparklineRows()
    {
        if (!test::isPlainScale())
            QSKIP("checked at 1x only");
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", "[\"7203\", \"6758\", \"8306\", \"7201\"]");
        // A held row: its line under the name runs on under the sparkline.
        settings.setValue("portfolio/holdings", "{\"6758\":{\"shares\":100,\"cost\":3000}}");
        settings.sync();
        auto w = makeWindow();
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        // Up to 14:30 (later than the window's clock: the lines say more).
        const int to = 14 * kHour + 1800;
        QHash<QString, market::DaySeries> days;
        days["7203"] = movingDay(2374.5, -16.5, to, 2500);
        days["6758"] = movingDay(3050, 70.5, to, 2500);
        days["8306"] = {QDate(2026, 12, 16), 1705, {}};
        addPoints(days["8306"], 9 * kHour, to, [](int) { return 1705.0; });
        // Not running from 10:00 to 10:40, nor over the lunch break.
        days["7201"] = {QDate(2026, 12, 16), 410, {}};
        const auto wave = [](int s) {
            return std::round((411 + 3 * std::sin(s / 1500.0)) * 2) / 2;
        };
        addPoints(days["7201"], 9 * kHour, 10 * kHour, wave);
        addPoints(days["7201"], 10 * kHour + 2400, 11 * kHour + 1800, wave);
        addPoints(days["7201"], 12 * kHour + 1800, to, wave);
        shell::WatchlistPanel* panel = w->window()->watchlistPanel();
        panel->setDaySeries([&days](const QString& code) -> const market::DaySeries* {
            const auto found = days.constFind(code);
            return found == days.constEnd() ? nullptr : &*found;
        });
        QListWidget* list = panel->list();
        QRect rows;
        for (int i = 0; i < list->count(); ++i) {
            const QRect rect = list->visualItemRect(list->item(i));
            if (list->viewport()->rect().contains(rect))
                rows |= rect;
        }
        const QString failure = m_look.compare(list->viewport()->grab(rows).toImage(),
                                               QStringLiteral("sparkline_rows"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        panel->setDaySeries({});
    }

    // The day chart under a change line with its toggle, as the quote
    // would have it: a late start with the lunch break, a past day, the
    // readout under the pointer, nothing yet, and folded.
    void dayChart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("points"); // 0: none, 1: late, 2: a whole past day
        QTest::newRow("late") << "day_chart" << true << false << true << 1;
        QTest::newRow("past") << "day_chart_past" << false << false << true << 2;
        QTest::newRow("hover") << "day_chart_hover" << true << true << true << 1;
        QTest::newRow("empty") << "day_chart_empty" << true << false << true << 0;
        QTest::newRow("folded") << "day_chart_folded" << true << false << false << 1;
    }
    void dayChart()
    {
        QFETCH(QString, name);
        QFETCH(bool, live);
        QFETCH(bool, hover);
        QFETCH(bool, open);
        QFETCH(int, points);
        if (!isChartLook())
            QSKIP("checked at 1x and light 2x only");
        market::DaySeries series{QDate(2026, 12, 16), 2374.5, {}};
        if (points == 1) {
            // From 10:12 to 14:20: the widget started late.
            addPoints(series, 10 * kHour + 720, 11 * kHour + 1800,
                      [](int s) { return std::round((2380 + 9 * std::sin(s / 1100.0)) * 2) / 2; });
            addPoints(series, 12 * kHour + 1800, 14 * kHour + 1200, [](int s) {
                return std::round((2368 - (s - 12 * kHour) / 600.0 + 4 * std::sin(s / 500.0)) * 2) /
                       2;
            });
        } else if (points == 2) {
            series = movingDay(2374.5, 38, 15 * kHour + 1800 - 15);
            series.points.removeIf([](const market::DayPoint& p) {
                return p.second >= 11 * kHour + 1800 && p.second < 12 * kHour + 1800;
            });
            for (market::DayPoint& p : series.points)
                p.joined = p.joined && p.second != 12 * kHour + 1800;
        }
        QFrame host;
        host.setObjectName(QStringLiteral("body"));
        shell::wearSheet(&host, "main");
        host.setFixedWidth(320);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(12, 8, 12, 8);
        auto* changeLine = new QHBoxLayout;
        auto* change = new QLabel(QStringLiteral("前日比 -16.5 (-0.69%)"));
        change->setObjectName(QStringLiteral("change"));
        shell::colourByDirection(change, market::Direction::Fall);
        changeLine->addWidget(change);
        changeLine->addStretch();
        auto* chart = new shell::DayChart;
        changeLine->addWidget(chart->toggle());
        layout->addLayout(changeLine);
        layout->addWidget(chart);
        if (points > 0)
            chart->showSeries(series, live);
        chart->setOpen(open);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        if (hover) {
            const QRect plot = chart->plotRect();
            QTest::mouseMove(chart, QPoint(plot.left() + plot.width() * 2 / 3, plot.center().y()));
            QTRY_VERIFY(!chart->readout().isEmpty());
        }
        compare(&host, name);
    }

    // Held rows with their second line, and the summary above the rows.
    void heldRows()
    {
        if (!test::isPlainScale())
            QSKIP("checked at 1x only");
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", "[\"7203\", \"6758\", \"8306\"]");
        // At the served prices 7203 stands at (2358 - 2500) * 100 = -14,200 and 6758 at (3120.5 -
        // 2987.45) * 300 = +39,915, together +25,715. One loss and one gain put both signs in the
        // picture.
        settings.setValue("portfolio/holdings", "{\"7203\":{\"shares\":100,\"cost\":2500},"
                                                "\"6758\":{\"shares\":300,\"cost\":2987.45}}");
        // This object lives until the test ends, so its values are written out here; the temporary
        // in watchlist() does that in its destructor.
        settings.sync();
        auto w = makeWindow();
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        compare(w->window(), QStringLiteral("window_held"));
        QListWidget* list = w->window()->watchlistPanel()->list();
        // Two rows only: the third code, 8306, has no holding.
        for (int i = 0; i < 2; ++i) {
            const QRect rect = list->visualItemRect(list->item(i));
            const QString failure = m_look.compare(list->viewport()->grab(rect).toImage(),
                                                   QStringLiteral("held_row_%1").arg(i));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }

    // The summary when the service has stopped answering: 6758 counts at
    // the price it had before, 9984 (whose replies have no price) is left
    // out, and the note says both in the rows' out-of-date grey.
    void summaryNote()
    {
        if (!test::isPlainScale())
            QSKIP("checked at 1x only");
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", "[\"7203\", \"6758\", \"9984\"]");
        settings.setValue("portfolio/holdings", "{\"7203\":{\"shares\":100,\"cost\":2500},"
                                                "\"6758\":{\"shares\":300,\"cost\":2987.45},"
                                                "\"9984\":{\"shares\":10,\"cost\":5000}}");
        settings.sync();
        auto w = makeWindow();
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        const test::RoutedServer::Route quotes = m_server.routeOf("/api/quote");
        m_server.route("/api/quote",
                       [quotes](const httpd::HttpRequest& request, httpd::HttpResponder& r) {
                           if (request.query.queryItemValue(QStringLiteral("symbol")) == "6758.T")
                               r.respond(500, "{}");
                           else
                               quotes(request, r);
                       });
        w->watchlistController()->refresh();
        QTRY_COMPARE(done.size(), 2);
        shell::FieldsLabel* summary = w->window()->watchlistPanel()->summary();
        QCOMPARE(summary->notes(), QStringList({QStringLiteral("（1社は前回の株価）"),
                                                QStringLiteral("（1社は株価なし）")}));
        compareSummary(*w, QStringLiteral("summary_note"));
    }

    // Sums too long for one line wrap as whole fields: no line begins with
    // "｜" and no field is split.
    void summaryWrapped()
    {
        if (!test::isPlainScale())
            QSKIP("checked at 1x only");
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", "[\"7203\", \"6758\"]");
        settings.setValue("portfolio/holdings", "{\"7203\":{\"shares\":9000000,\"cost\":2100.5},"
                                                "\"6758\":{\"shares\":1000000,\"cost\":3333.33}}");
        settings.sync();
        auto w = makeWindow();
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        shell::FieldsLabel* summary = w->window()->watchlistPanel()->summary();
        QCOMPARE(summary->lines(),
                 QStringList({QStringLiteral("評価額 24,342,500,000円"),
                              QStringLiteral("評価損益 +2,104,670,000円（+9.46%）"),
                              QStringLiteral("本日 -78,000,000円")}));
        compareSummary(*w, QStringLiteral("summary_wrapped"));
    }

    // Twenty rows, three held, and the summary, on a 1024x600 and a 1366x768
    // screen: the window fits the screen's height; where it cannot whole,
    // its body scrolls, and its end is pictured too.
    void heldRowsOnSmallScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("name");
        QTest::newRow("1024x600") << "S"
                                  << "small_held";
        QTest::newRow("1366x768") << "M"
                                  << "laptop_held";
    }
    void heldRowsOnSmallScreens()
    {
        if (test::lookScale() == QLatin1String("1.5"))
            QSKIP("checked at 1x and 2x");
        QFETCH(QString, screen);
        QFETCH(QString, name);
        QStringList quoted;
        for (const QString& code : kTwenty)
            quoted << u'"' + code + u'"';
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", u'[' + quoted.join(u',') + u']');
        settings.setValue("portfolio/holdings", "{\"7974\":{\"shares\":100,\"cost\":2500},"
                                                "\"6758\":{\"shares\":200,\"cost\":300},"
                                                "\"9984\":{\"shares\":300,\"cost\":5000}}");
        settings.sync();
        m_server.route(
            "/api/quote", [](const httpd::HttpRequest& request, httpd::HttpResponder& r) {
                const QString symbol = request.query.queryItemValue(QStringLiteral("symbol"));
                r.respond(200, kQuotes.value(symbol, someQuote(symbol.left(4))));
            });
        auto w = makeWindow(screen);
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        QVERIFY(w->window()->screen()->name() == screen);
        compare(w->window(), name);
        if (QScrollBar* body = bodyScrollBar(*w); body && body->maximum() > 0) {
            body->setValue(body->maximum());
            compare(w->window(), name + QStringLiteral("_end"));
        }
    }

    // A morning kept from an earlier start: on a 1024x600 screen the day
    // chart folds for lack of room, opened by hand it shows and the body
    // scrolls; on 1366x768 beside one row it shows open.
    void dayChartOnSmallScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("name");
        QTest::newRow("1024x600") << "S" << 3 << false << "small_day";
        QTest::newRow("1024x600, opened") << "S" << 3 << true << "small_day_opened";
        QTest::newRow("1366x768") << "M" << 1 << false << "laptop_day";
    }
    void dayChartOnSmallScreens()
    {
        if (test::lookScale() == QLatin1String("1.5"))
            QSKIP("checked at 1x and 2x");
        QFETCH(QString, screen);
        QFETCH(int, rows);
        QFETCH(bool, opened);
        QFETCH(QString, name);
        const QStringList codes = QStringList{"7203", "6758", "8306"}.mid(0, rows);
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", QStringLiteral("[\"") +
                                                 codes.join(QStringLiteral("\",\"")) +
                                                 QStringLiteral("\"]"));
        settings.setValue("quote/last_code", "7203");
        settings.sync();
        const int to = 10 * kHour + 1800 - 15;
        market::day_store::Day day;
        day["7203"] = movingDay(2374.5, -16.5, to, 900);
        day["6758"] = movingDay(3050, 70.5, to, 1300);
        day["8306"] = movingDay(1705, 0, to, 2000);
        QVERIFY(market::day_store::writeFile(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                QStringLiteral("/prices"),
            QDate(2026, 12, 16), day));
        auto w = makeWindow(screen);
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        shell::DayChart* chart = w->window()->dayChart();
        QTRY_VERIFY(chart->toggle()->isVisible());
        QTRY_COMPARE(w->window()->panel()->price()->text(), QStringLiteral("2,358"));
        if (opened) {
            chart->toggle()->click();
            QTRY_VERIFY(chart->isVisible());
        }
        QTest::qWait(50); // the fit that follows
        compare(w->window(), name);
        if (QScrollBar* body = bodyScrollBar(*w); body && body->maximum() > 0) {
            body->setValue(body->maximum());
            compare(w->window(), name + QStringLiteral("_end"));
        }
    }

    void holdingDialog()
    {
        if (!test::isPlainScale())
            QSKIP("checked at 1x only");
        shell::HoldingDialog dialog(QStringLiteral("7203 トヨタ自動車"), 2358.0,
                                    watchlist::Holding{100, 250050});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.primaryButton()->setFocus();
        compare(&dialog, QStringLiteral("holding_dialog"));
    }

    // A plan of every kind of line, for a watchlist whose two holdings it
    // replaces: added, with companies that do not fit, and replacing, with
    // a company that leaves with its alert and holding. Both choices are
    // the same size.
    void importDialog()
    {
        QByteArray file = "証券コード,保有株数,平均取得単価\n7203,100,2500\n6758,-5,3000\n"
                          "8306,200,1700.5\n7203,300,2800\n";
        for (int i = 0; i < 21; ++i)
            file += QByteArray::number(1301 + i) + ",100,1000\n";
        const watchlist::ImportPlan plan =
            watchlist::planImport(file, nullptr, platform::shiftJisDecoder());
        shell::ImportDialog dialog(QStringLiteral("portfolio.csv"), watchlist::planSummary(plan),
                                   true);
        const QStringList listed{"7203", "8306", "9432"};
        const QMap<QString, watchlist::PriceLevels> levels{{"9432", {std::nullopt, 7000.0}}};
        const QMap<QString, watchlist::Holding> held{
            {"7203", {100, 250000}}, {"8306", {100, 165000}}, {"9432", {1000, 15000}}};
        const auto text = [&](watchlist::ImportMode mode) {
            return watchlist::outcomeText(plan, watchlist::importOutcome(plan, mode, listed),
                                          levels, held);
        };
        dialog.setChoices(text(watchlist::ImportMode::Replace), text(watchlist::ImportMode::Add));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.primaryButton()->setFocus();
        compare(&dialog, QStringLiteral("import_dialog"));
        const QSize adding = dialog.size();
        dialog.replaceChoice()->setChecked(true);
        QCOMPARE(dialog.size(), adding);
        dialog.primaryButton()->setFocus();
        compare(&dialog, QStringLiteral("import_dialog_replacing"));
    }

    // A broker's download: a preamble, two account tables with unit
    // columns, a total row, a foreign ticker, and a company held in both
    // accounts; the plan says what it read, skipped and summed.
    void brokerImportDialog()
    {
        const auto master = company::CompanyMaster::fromJson(
            R"([{"code":"7203","name":"トヨタ自動車"},{"code":"6758","name":"ソニーグループ"},)"
            R"({"code":"9984","name":"ソフトバンクグループ"}])");
        QVERIFY(master);
        const QByteArray file =
            "ダウンロード日時,2026/12/16 10:30\r\n口座番号,123-4567890\r\n\r\n"
            "■特定口座\r\n"
            "\"銘柄コード・ティッカー\",\"銘柄\",\"保有数量\",\"\",\"平均取得価額\","
            "\"\",\"現在値\"\r\n"
            "7203,トヨタ自動車,100,株,\"2,500.00\",円,\"2,360.0\"\r\n"
            "6758,ソニーグループ,200,株,\"3,010.50\",円,\"3,120.0\"\r\n"
            "AAPL,アップル,10,株,\"180.25\",USD,\"195.10\"\r\n"
            "合計,,,,,,\r\n\r\n"
            "■NISA口座（成長投資枠）\r\n"
            "\"銘柄コード・ティッカー\",\"銘柄\",\"保有数量\",\"\",\"平均取得価額\","
            "\"\",\"現在値\"\r\n"
            "7203,トヨタ自動車,200,株,\"2,800.00\",円,\"2,360.0\"\r\n"
            "9984,ソフトバンクグループ,50,株,\"8,120.00\",円,\"8,300.0\"\r\n";
        const watchlist::ImportPlan plan =
            watchlist::planImport(file, &*master, platform::shiftJisDecoder());
        QCOMPARE(plan.entries.size(), 3);
        shell::ImportDialog dialog(QStringLiteral("保有証券一覧.csv"), watchlist::planSummary(plan),
                                   true);
        const auto text = [&](watchlist::ImportMode mode) {
            return watchlist::outcomeText(plan, watchlist::importOutcome(plan, mode, {}), {}, {});
        };
        dialog.setChoices(text(watchlist::ImportMode::Replace), text(watchlist::ImportMode::Add));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.primaryButton()->setFocus();
        compare(&dialog, QStringLiteral("import_dialog_broker"));
    }

    void suggestions()
    {
        auto w = makeWindow();
        QVERIFY(w);
        QLineEdit* field = w->window()->panel()->searchInput();
        field->setFocus();
        // Real key events make the field report an edit by the user; setText() would not emit
        // textEdited.
        QTest::keyClicks(field, QStringLiteral("720"));
        QTRY_VERIFY(w->suggestions()->isVisible());
        compare(w->suggestions(), QStringLiteral("suggestions"));
    }

    // The levels around the price, and a lower level above it, which waits
    // and says what for.
    void alertDialog_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<double>("upper"); // 0: none
        QTest::addColumn<double>("lower");
        QTest::newRow("around the price") << QStringLiteral("alert_dialog") << 2500.0 << 2200.0;
        QTest::newRow("waiting") << QStringLiteral("alert_dialog_waiting") << 0.0 << 2400.0;
    }
    void alertDialog()
    {
        QFETCH(QString, image);
        QFETCH(double, upper);
        QFETCH(double, lower);
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\"]");
        auto w = makeWindow();
        QVERIFY(w);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        w->priceAlerts()->set("7203", upper > 0 ? std::optional<double>(upper) : std::nullopt,
                              lower, 2358.0);
        bool looked = false;
        std::function<void()> look = [&] {
            auto* dialog =
                qobject_cast<shell::PriceAlertDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, w.get(), look);
                return;
            }
            dialog->primaryButton()->setFocus();
            compare(dialog, image);
            looked = true;
            dialog->reject();
        };
        QTimer::singleShot(0, w.get(), look);
        w->watchlistController()->editAlert("7203");
        QVERIFY(looked);
    }

    void edgeTab()
    {
        auto w = makeWindow();
        QVERIFY(w);
        // Set before the window is stashed, so the tab already has its count when it is shown.
        w->window()->edgeTab()->setUnreadCount(3);
        w->window()->stashToEdge();
        // The tab is exposed separately from the main window, so the wait in makeWindow() does not
        // cover it.
        QVERIFY(QTest::qWaitForWindowExposed(w->window()->edgeTab()));
        compare(w->window()->edgeTab(), QStringLiteral("edge_tab"));
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_window_look.moc"
