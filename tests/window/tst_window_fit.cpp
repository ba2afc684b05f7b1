// The window on a small screen (1024x600, offscreen): however many rows the
// watchlist has, the window fits the screen, its header, search field and
// quote stay on it, and the rows scroll; the window shrinks as rows go.
#include "core/app_constants.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/watchlist_panel.h"
#include "watchlist/watchlist.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tickora;

class TestWindowFit : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::RoutedServer m_server;

    QStringList codes(int count) const
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QString::number(1300 + i);
        return out;
    }

    static void store(const QStringList& codes)
    {
        QStringList quoted;
        for (const QString& code : codes)
            quoted << u'"' + code + u'"';
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", u'[' + quoted.join(u',') + u']');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(m_dir));
        QVERIFY(m_server.listen());
        m_server.route("/api/quote", [](const httpd::HttpRequest&, httpd::HttpResponder& r) {
            r.respond(200, "{\"price\": 1234, \"prev\": 1200}");
        });
    }

    void init() { test::clearStoredSettings(); }

    void twentyRowsFitASmallScreen_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
        QTest::newRow("twenty") << 20;
    }
    void twentyRowsFitASmallScreen()
    {
        QFETCH(int, rows);
        const QStringList listed = codes(rows);
        store(listed);
        auto w = test::makeWindow(test::windowOptions());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        const QRect area = w->window()->screen()->availableGeometry();
        QCOMPARE(area.height(), 600);
        QTRY_VERIFY2(area.contains(w->window()->frameGeometry()),
                     qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                    .arg(w->window()->width())
                                    .arg(w->window()->height())
                                    .arg(w->window()->x())
                                    .arg(w->window()->y())));
        QListWidget* list = w->window()->watchlistPanel()->list();
        QCOMPARE(list->count(), rows);
        // The header and the search field are on screen, and the quote.
        QVERIFY(w->window()->y() >= area.top());
        QVERIFY(area.contains(w->window()->panel()->price()->mapToGlobal(QPoint(0, 0))));
        if (rows == 0)
            return;
        // The rows take what the screen has left in whole rows, at least
        // one, and scroll: when they do, one more would not fit.
        QVERIFY(list->height() >= shell::WatchlistPanel::kRowHeight);
        QVERIFY(w->window()->frameGeometry().bottom() + shell::WatchlistPanel::kRowHeight >
                    area.bottom() ||
                list->verticalScrollBar()->maximum() == 0);
        if (rows == 20)
            QVERIFY(list->verticalScrollBar()->maximum() > 0);
    }

    // A screen with no room left for rows at all (a laptop at 2x leaves 540
    // of 1080 pixels): one row still shows; no room is not "no limit".
    void noRoomLeftShowsOneRow_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("less than a row") << shell::WatchlistPanel::kRowHeight - 1;
        QTest::newRow("none") << 0;
        QTest::newRow("less than none") << -120;
    }
    void noRoomLeftShowsOneRow()
    {
        QFETCH(int, limit);
        store(codes(20));
        auto w = test::makeWindow(test::windowOptions());
        shell::WatchlistPanel* panel = w->window()->watchlistPanel();
        panel->setRowsHeightLimit(limit);
        QCOMPARE(panel->rowsHeight(), shell::WatchlistPanel::kRowHeight + 2);
    }

    void theWindowShrinksAsRowsGo()
    {
        const QStringList listed = codes(20);
        store(listed);
        auto w = test::makeWindow(test::windowOptions());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QTRY_VERIFY(
            w->window()->screen()->availableGeometry().contains(w->window()->frameGeometry()));
        const int full = w->window()->height();
        for (int i = 0; i < 19; ++i)
            w->watchlist()->remove(listed[i]);
        QListWidget* list = w->window()->watchlistPanel()->list();
        QTRY_COMPARE(list->verticalScrollBar()->maximum(), 0);
        QVERIFY(w->window()->height() <= full);
        w->watchlist()->remove(listed[19]); // the last one: the panel goes
        QTRY_VERIFY(w->window()->height() < full - shell::WatchlistPanel::kRowHeight);
        QVERIFY(w->window()->screen()->availableGeometry().contains(w->window()->frameGeometry()));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
