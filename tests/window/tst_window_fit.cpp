// The window on small screens (offscreen: S, 1024x600, and M, 1366x768,
// beside it), at the scale the run starts with (ctest runs it at 1, 1.5 and
// 2): however many rows the watchlist has, held or not, with the summary of
// the holdings, the window fits its screen and no figure is squeezed. The
// rows take the whole rows the screen has left and scroll; when even one
// row does not fit, everything below the header scrolls as one body. The
// window shrinks as rows go.
#include "core/app_constants.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/quote/quote_panel.h"
#include "shell/watchlist/row_delegate.h"
#include "shell/watchlist/watchlist_panel.h"
#include "watchlist/watchlist.h"
#include "watchlist/watchlist_quotes.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tickora;

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QString describe(const QWidget* widget)
{
    const QRect r = widget->frameGeometry();
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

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

    // The codes on the watchlist, the first `held` of them held.
    static void store(const QStringList& codes, int held = 0)
    {
        QStringList quoted;
        QStringList holdings;
        for (const QString& code : codes) {
            quoted << u'"' + code + u'"';
            if (holdings.size() < held)
                holdings << u'"' + code + QStringLiteral("\":{\"shares\":100,\"cost\":1000}");
        }
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", u'[' + quoted.join(u',') + u']');
        if (held > 0)
            settings.setValue("portfolio/holdings", u'{' + holdings.join(u',') + u'}');
        settings.sync();
    }

    // The program on the named screen, shown, with every row's quote in.
    std::unique_ptr<app::Application> shownOn(const QString& screenName)
    {
        auto w = test::makeWindow(test::windowOptions());
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QScreen* screen = screenNamed(screenName);
        if (!screen)
            return nullptr;
        const QRect area = screen->availableGeometry();
        w->window()->move(area.right() - 320 - 18, area.top() + 18);
        w->show();
        if (!QTest::qWaitForWindowExposed(w->window()))
            return nullptr;
        if (!w->watchlist()->codes().isEmpty() && !done.wait(5000))
            return nullptr;
        settle();
        return w;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTest::qWait(10); // a turn for the window to take its height
        }
    }

    static QScrollArea* body(const app::Application& w)
    {
        return w.window()->findChild<QScrollArea*>(QStringLiteral("bodyScroll"));
    }

    // What a row's type needs, held or not: its line of figures (13 px),
    // and the line under it (11 px, the percent in bold).
    static int rowNeeds(const QListWidget* list)
    {
        QFont figures = list->font();
        figures.setPixelSize(13);
        QFont small = list->font();
        small.setPixelSize(11);
        small.setBold(true);
        return QFontMetrics(figures).height() + QFontMetrics(small).height();
    }

    // Every label on show has at least the height its type needs (its
    // lines' when it wraps), and every row its own; the rows the list
    // shows are whole.
    static void verifyNothingSqueezed(const app::Application& w)
    {
        for (const QLabel* label : w.window()->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(w.window()) || label->text().isEmpty())
                continue;
            const int needs = label->wordWrap() ? label->heightForWidth(label->width())
                                                : label->fontMetrics().height();
            QVERIFY2(label->height() >= needs,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 px, its type needs %4")
                                    .arg(label->objectName(), label->text())
                                    .arg(label->height())
                                    .arg(needs)));
        }
        const QListWidget* list = w.window()->watchlistPanel()->list();
        const QRect shown = list->viewport()->rect();
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            QVERIFY2(row.height() >= rowNeeds(list),
                     qPrintable(QStringLiteral("row %1: %2 px").arg(i).arg(row.height())));
            if (row.intersects(shown)) {
                QVERIFY2(shown.contains(row),
                         qPrintable(QStringLiteral("row %1 (%2 to %3) is cut at %4")
                                        .arg(i)
                                        .arg(row.top())
                                        .arg(row.bottom())
                                        .arg(shown.bottom())));
            }
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(m_dir));
        QVERIFY(m_server.listen());
        m_server.route("/api/quote", [](const httpd::HttpRequest&, httpd::HttpResponder& r) {
            r.respond(200, "{\"price\": 1234, \"prev\": 1200}");
        });
        m_server.route(
            "/api/stock-vote", [](const httpd::HttpRequest& request, httpd::HttpResponder& r) {
                r.respond(200, request.method == "POST"
                                   ? QByteArray(R"({"ok": true})")
                                   : QByteArray(R"({"buy_pct": 60, "sell_pct": 40, "total": 10})"));
            });
        QVERIFY(screenNamed(QStringLiteral("S")));
        QVERIFY(screenNamed(QStringLiteral("M")));
    }

    void init() { test::clearStoredSettings(); }

    void everyListFitsItsScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("held");
        QTest::newRow("none") << "S" << 0 << 0;
        QTest::newRow("three") << "S" << 3 << 0;
        QTest::newRow("twenty") << "S" << 20 << 0;
        QTest::newRow("one held") << "S" << 1 << 1;
        QTest::newRow("twenty, three held") << "S" << 20 << 3;
        QTest::newRow("twenty, all held") << "S" << 20 << 20;
        QTest::newRow("1366x768, twenty") << "M" << 20 << 0;
        QTest::newRow("1366x768, twenty, three held") << "M" << 20 << 3;
    }
    void everyListFitsItsScreen()
    {
        QFETCH(QString, screen);
        QFETCH(int, rows);
        QFETCH(int, held);
        store(codes(rows), held);
        auto w = shownOn(screen);
        QVERIFY(w);
        const QRect area = screenNamed(screen)->availableGeometry();
        QCOMPARE(qRound(area.height() * screenNamed(screen)->devicePixelRatio()),
                 screen == u'S' ? 600 : 768);
        QListWidget* list = w->window()->watchlistPanel()->list();
        QCOMPARE(list->count(), rows);
        QCOMPARE(w->window()->watchlistPanel()->summary()->isVisible(), held > 0);
        verifyNothingSqueezed(*w);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY2(area.contains(w->window()->frameGeometry()),
                     qPrintable(describe(w->window())));
        // The header and the search field are on screen, and the quote.
        QVERIFY(w->window()->y() >= area.top());
        QVERIFY(area.contains(w->window()->panel()->price()->mapToGlobal(QPoint(0, 0))));

        QScrollArea* scroll = body(*w);
        QVERIFY(scroll);
        QScrollBar* bodyBar = scroll->verticalScrollBar();
        if (bodyBar->maximum() == 0) {
            // All of the body shows, and nothing of it is cut.
            QCOMPARE(scroll->widget()->height(), scroll->viewport()->height());
        } else {
            // The body scrolls: the window takes the whole height, the
            // watchlist shows whole within it, and at the end the last
            // buttons show whole too.
            QCOMPARE(w->window()->height(), area.height());
            if (rows > 0) {
                QVERIFY2(w->window()->watchlistPanel()->height() <= scroll->viewport()->height() ||
                             list->height() == list->visualItemRect(list->item(0)).height() +
                                                   2 * list->frameWidth(),
                         qPrintable(QStringLiteral("the watchlist %1 px, %2 px show")
                                        .arg(w->window()->watchlistPanel()->height())
                                        .arg(scroll->viewport()->height())));
            }
            bodyBar->setValue(bodyBar->maximum());
            QPushButton* card = w->window()->panel()->cardButton();
            const QRect last(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
            QVERIFY(scroll->viewport()->rect().contains(last));
        }
        if (rows == 0)
            return;
        // The rows take what the screen has left in whole rows, at least
        // one, and scroll: when they do, one more would not fit.
        QVERIFY(list->height() >= shell::RowDelegate::kRowHeight);
        QVERIFY(w->window()->frameGeometry().bottom() + shell::RowDelegate::kRowHeight >
                    area.bottom() ||
                list->verticalScrollBar()->maximum() == 0);
        if (rows == 20)
            QVERIFY(list->verticalScrollBar()->maximum() > 0);
    }

    // On a screen with room the list grows with its rows up to what the
    // screen has left: a window of 3.5 rows with room for more is wrong.
    void theListUsesTheRoomItHas()
    {
        store(codes(20), 3);
        auto w = shownOn(QStringLiteral("M"));
        QVERIFY(w);
        const QRect area = screenNamed(QStringLiteral("M"))->availableGeometry();
        QListWidget* list = w->window()->watchlistPanel()->list();
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        int shownRows = 0;
        int shownHeight = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            if (!list->viewport()->rect().contains(row))
                break;
            ++shownRows;
            shownHeight += row.height();
        }
        // Whole rows fill the list, and the next one would not fit.
        QCOMPARE(list->viewport()->height(), shownHeight);
        const int next = list->visualItemRect(list->item(shownRows)).height();
        QVERIFY2(w->window()->height() + next > area.height(),
                 qPrintable(QStringLiteral("%1 rows in %2, the next %3 px, the screen %4")
                                .arg(shownRows)
                                .arg(describe(w->window()))
                                .arg(next)
                                .arg(area.height())));
        // Three held rows, each with its holding's own line, and rows of two
        // lines for their sparklines: two rows at least beside the quote.
        if (!body(*w) || body(*w)->verticalScrollBar()->maximum() == 0)
            QVERIFY(shownRows >= 2);
    }

    // The list scrolls by whole rows; where its edge still cuts the last
    // one (here: a list a little shorter than its whole rows), that row is
    // not painted at all, so no half glyph shows ("任天堂" cut in half reads
    // "仕大室").
    void aRowCutByTheListIsNotPainted()
    {
        store(codes(20), 3);
        auto w = shownOn(QStringLiteral("M"));
        QVERIFY(w);
        QListWidget* list = w->window()->watchlistPanel()->list();
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        settle();
        list->setFixedHeight(list->height() - 10);
        list->verticalScrollBar()->setValue(1); // painted at once, before the window fits it again
        QVERIFY(!list->viewport()->rect().contains(list->visualItemRect(list->item(0))));
        const QImage shown = list->viewport()->grab().toImage();
        int cut = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QRect row =
                list->visualItemRect(list->item(i)).intersected(list->viewport()->rect());
            if (row.isEmpty() || row == list->visualItemRect(list->item(i)))
                continue;
            ++cut;
            const QImage part = shown.copy(QRect(row.topLeft() * shown.devicePixelRatio(),
                                                 row.size() * shown.devicePixelRatio()));
            for (int y = 0; y < part.height(); ++y) {
                for (int x = 0; x < part.width(); ++x)
                    QCOMPARE(qAlpha(part.pixel(x, y)), 0);
            }
        }
        QVERIFY2(cut > 0, "the rows at this place fill the list exactly; pick another");
    }

    // The same where the body scrolls and its edge cuts a row: the row is
    // left out until it shows whole.
    void aRowCutByTheBodyIsNotPainted()
    {
        store(codes(20), 3);
        auto w = shownOn(QStringLiteral("S"));
        QVERIFY(w);
        QScrollArea* scroll = body(*w);
        QVERIFY(scroll);
        QListWidget* list = w->window()->watchlistPanel()->list();
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The body's lower edge halfway down a row.
        QScrollBar* bar = scroll->verticalScrollBar();
        QRect cutRow;
        for (int i = 0; i < list->count() && cutRow.isNull(); ++i) {
            const QRect rect = list->visualItemRect(list->item(i));
            const int top = list->viewport()->mapTo(scroll->widget(), rect.topLeft()).y();
            const int value = top + rect.height() / 2 - scroll->viewport()->height();
            if (value >= bar->minimum() && value <= bar->maximum() &&
                list->viewport()->rect().contains(rect)) {
                bar->setValue(value);
                cutRow = rect;
            }
        }
        QVERIFY(!cutRow.isNull());
        settle();
        const QRect shown(scroll->viewport()->mapTo(w->window(), QPoint(0, 0)),
                          scroll->viewport()->size());
        const QRect row(list->viewport()->mapTo(w->window(), cutRow.topLeft()), cutRow.size());
        QVERIFY(row.intersects(shown) && !shown.contains(row));
        const QImage window = w->window()->grab().toImage();
        const qreal ratio = window.devicePixelRatio();
        // Inside the row by a pixel, clear of the scaled edges.
        const QRect part = row.intersected(shown).adjusted(1, 1, -1, -1);
        const QImage cut = window.copy(QRect((QPointF(part.topLeft()) * ratio).toPoint(),
                                             (QSizeF(part.size()) * ratio).toSize()));
        const QRgb ground = cut.pixel(0, 0);
        for (int y = 0; y < cut.height(); ++y) {
            for (int x = 0; x < cut.width(); ++x)
                QCOMPARE(cut.pixel(x, y), ground);
        }
    }

    // Where the body scrolls, it stays where the user put it: a clicked
    // vote button that goes grey while the vote is sent does not hand the
    // keyboard on and scroll the body to wherever it lands; and what the
    // status line then says (a page that cannot be opened, the way back
    // after a removal) is brought into view from the body's end.
    void theBodyStaysWhereTheUserIs()
    {
        const QString master =
            test::writeMaster(m_dir.filePath(QStringLiteral("fit-master.json")),
                              R"([{"code": "1301", "name": "アオバ", "aliases": []}])");
        store(codes(20), 3);
        auto w = test::makeWindow(test::windowOptions(master));
        QScreen* screen = screenNamed(QStringLiteral("S"));
        QVERIFY(screen);
        w->window()->move(screen->availableGeometry().topLeft() + QPoint(600, 0));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        test::search(*w, QStringLiteral("1301"));
        shell::QuotePanel* panel = w->window()->panel();
        QTRY_VERIFY(panel->voteBuyButton()->isEnabled());
        settle();
        QScrollArea* scroll = body(*w);
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        // From the body's end up to the vote buttons: neither end.
        bar->setValue(bar->maximum());
        scroll->ensureWidgetVisible(panel->voteBuyButton(), 0, 0);
        settle();
        const int at = bar->value();
        QVERIFY(at > 0);
        QTest::mouseClick(panel->voteBuyButton(), Qt::LeftButton);
        QTRY_VERIFY(!panel->voteStatus()->text().isEmpty());
        settle();
        QCOMPARE(bar->value(), at);

        bar->setValue(bar->maximum());
        settle();
        const auto shows = [&](const QWidget* widget) {
            const QRect shown(scroll->viewport()->mapToGlobal(QPoint(0, 0)),
                              scroll->viewport()->size());
            return shown.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
        };
        QVERIFY(!shows(panel->status()));
        panel->setStatus(QStringLiteral("ブラウザを開けませんでした。URLをコピーしました。"));
        settle();
        QVERIFY(shows(panel->status()));
    }

    // A screen with no room left for rows at all (a laptop at 2x leaves 540
    // of 1080 pixels): one row still shows; no room is not "no limit".
    void noRoomLeftShowsOneRow_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("less than a row") << shell::RowDelegate::kRowHeight - 1;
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
        QCOMPARE(panel->rowsHeight(), shell::RowDelegate::kRowHeight + 2);
    }

    void theWindowShrinksAsRowsGo()
    {
        const QStringList listed = codes(20);
        store(listed);
        auto w = shownOn(QStringLiteral("S"));
        QVERIFY(w);
        const QRect area = w->window()->screen()->availableGeometry();
        QTRY_VERIFY(area.contains(w->window()->frameGeometry()));
        const int full = w->window()->height();
        for (int i = 0; i < 19; ++i)
            w->watchlist()->remove(listed[i]);
        QListWidget* list = w->window()->watchlistPanel()->list();
        QTRY_COMPARE(list->verticalScrollBar()->maximum(), 0);
        QVERIFY(w->window()->height() <= full);
        QScrollBar* bodyBar = body(*w) ? body(*w)->verticalScrollBar() : nullptr;
        const int scrolled = bodyBar ? bodyBar->maximum() : 0;
        w->watchlist()->remove(listed[19]); // the last one: the panel goes
        if (scrolled == 0) {
            QTRY_VERIFY(w->window()->height() < full - shell::RowDelegate::kRowHeight);
        } else {
            // Where even the quote alone is taller than the screen (at 1.5x
            // and 2x), what scrolls gets shorter instead.
            QTRY_VERIFY(bodyBar->maximum() < scrolled - shell::RowDelegate::kRowHeight);
            QCOMPARE(w->window()->height(), area.height());
        }
        QVERIFY(area.contains(w->window()->frameGeometry()));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
