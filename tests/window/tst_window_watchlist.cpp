// The watchlist through the real window: the star, the rows with their
// figures and spoken names, a click that shows the company, the row menu,
// the 20-company limit, a restart, price alerts raised by a crossing, and
// the portfolio summary as the rows' refreshes go.
#include "balloons.h"
#include "core/app_constants.h"
#include "menus.h"
#include "platform/shift_jis.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/watchlist/csv_transfer.h"
#include "shell/watchlist/holding_dialog.h"
#include "shell/watchlist/import_dialog.h"
#include "shell/watchlist/price_alert_dialog.h"
#include "shell/watchlist/watchlist_controller.h"
#include "shell/watchlist/watchlist_panel.h"
#include "watchlist/holdings.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"
#include "watchlist/watchlist_quotes.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tickora;
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;

namespace {

// The route in init() and the request counts in the tests share this path, so they cannot drift
// apart.
const QByteArray kQuotePath = "/api/quote";

} // namespace

class TestWindowWatchlist : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves the whole class; init() resets it and installs the quote route again before each test
    // and data row.
    test::RoutedServer m_server;
    // The price each symbol is quoted at.
    QHash<QString, double> m_prices;

    // The call inside must stay qualified: the plain name would find this member and not the
    // helper. No tray is the default, which sends alerts to the status line; the tests that count
    // balloons pass true.
    std::unique_ptr<app::Application> makeWindow(bool withTray = false)
    {
        return test::makeWindow(test::windowOptions(m_dir.filePath("master.json"), withTray));
    }

    static shell::WatchlistPanel* rows(app::Application& w) { return w.window()->watchlistPanel(); }

    void searchAndStar(app::Application& w, const QString& code)
    {
        test::search(w, code);
        // A search is taken as finished once its button is enabled again. The star acts on the
        // company on show, so it is clicked only after that.
        QTRY_VERIFY(w.window()->panel()->searchButton()->isEnabled());
        QVERIFY(w.window()->panel()->watchButton()->isEnabled());
        QTest::mouseClick(w.window()->panel()->watchButton(), Qt::LeftButton);
    }

    // HOME in a temporary folder with a Documents folder in it while this
    // lives (no user-dirs.dirs: Documents is the documents folder).
    struct TemporaryHome {
        QTemporaryDir home;
        QByteArray old = qgetenv("HOME");
        TemporaryHome()
        {
            QDir(home.path()).mkpath(QStringLiteral("Documents"));
            qputenv("HOME", QFile::encodeName(home.path()));
        }
        ~TemporaryHome() { qputenv("HOME", old); }
        QString documents() const { return home.filePath(QStringLiteral("Documents")); }
    };

    // Opens the export's chooser (`writes`) or the import's and, once it is
    // up, chooses `file` in it or, with none, leaves it without a file; the
    // folder it opened in. The plan an import then shows is left unused.
    static QString useChooser(app::Application& w, bool writes, const QString& file = {})
    {
        QObject watcher; // its pending looks end with it
        QString folder;
        bool chosen = false;
        std::function<void()> look = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !chosen) {
                folder = dialog->directory().absolutePath();
                if (file.isEmpty()) {
                    dialog->reject();
                    return;
                }
                chosen = true;
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept(); // the chooser's own, checks and all
                if (writes)
                    return;
            } else if (auto* plan = qobject_cast<shell::ImportDialog*>(modal)) {
                plan->reject();
                return;
            }
            QTimer::singleShot(10, &watcher, look);
        };
        QTimer::singleShot(0, &watcher, look);
        if (writes)
            w.csv()->exportWithDialog();
        else
            w.csv()->importWithDialog();
        return folder;
    }

    // A small file to import, in `folder`.
    static QString writeSmallCsv(const QString& folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral("保有.csv"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("証券コード,保有株数,平均取得単価\n7203,100,2000\n");
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(m_dir));
        test::writeMaster(
            m_dir.filePath("master.json"),
            "[{\"code\": \"7203\", \"name\": \"トヨタ自動車\", \"aliases\": []},"
            " {\"code\": \"6758\", \"name\": \"ソニーグループ\", \"aliases\": []},"
            " {\"code\": \"9984\", \"name\": \"ソフトバンクグループ\", \"aliases\": []}]");
        QVERIFY(m_server.listen());
    }

    void init()
    {
        // The Application reads its list from the settings when it is built, so rows, levels and
        // holdings left by an earlier test would otherwise show up in the next one.
        test::clearStoredSettings();
        m_server.reset();
        // The previous close is 2374.5 for every symbol, which fixes the percentages below: 2358
        // is 16.5 lower, or -0.69%; 3100 is 725.5 higher, or +30.55%; 8000 is 5625.5 higher, or
        // +236.91%.
        m_prices = {{"7203.T", 2358}, {"6758.T", 3100}, {"9984.T", 8000}};
        m_server.route(kQuotePath, [this](const HttpRequest& request, HttpResponder& r) {
            const QString symbol =
                request.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
            // A symbol without a price gets a 404, which is how the tests produce a failed quote
            // for code 1111. The check also keeps operator[] below from adding an unknown symbol
            // with a price of 0.
            if (!m_prices.contains(symbol)) {
                r.respond(404, "{}");
                return;
            }
            // QByteArray::number writes a double with six significant digits by default, enough
            // for the prices used here; a longer one would be rounded or written with an exponent.
            r.respond(200, "{\"price\": " + QByteArray::number(m_prices[symbol]) +
                               ", \"prev\": 2374.5}");
        });
    }

    void theStarAddsAndRemoves()
    {
        auto w = makeWindow();
        QVERIFY(!w->window()->panel()->watchButton()->isEnabled()); // no company yet
        QVERIFY(rows(*w)->isHidden());
        searchAndStar(*w, "7203");
        QCOMPARE(w->window()->panel()->watchButton()->text(), QStringLiteral("★"));
        QCOMPARE(w->window()->panel()->watchButton()->accessibleName(),
                 QStringLiteral("ウォッチリストから外す"));
        QCOMPARE(w->window()->panel()->watchButton()->objectName(), QStringLiteral("watchButton"));
        QVERIFY(!rows(*w)->isHidden());
        QCOMPARE(rows(*w)->objectName(), QStringLiteral("watchlist"));
        // The list is stored as a JSON array as soon as the star is clicked, not when the window
        // closes.
        QCOMPARE(test::storedText("watchlist/codes"), QStringLiteral("[\"7203\"]"));
        // The row gets its figures, and one spoken name.
        QTRY_COMPARE(rows(*w)->spokenText("7203"),
                     QStringLiteral("7203 トヨタ自動車 2,358 -0.69%"));
        // Asks the accessibility layer what a screen reader would get. The list must have one
        // child for the one row, and its name must be the same sentence spokenText() builds.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows(*w)->list());
        QVERIFY(list);
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name),
                 QStringLiteral("7203 トヨタ自動車 2,358 -0.69%"));

        QTest::mouseClick(w->window()->panel()->watchButton(), Qt::LeftButton);
        QCOMPARE(w->window()->panel()->watchButton()->text(), QStringLiteral("☆"));
        QCOMPARE(w->window()->panel()->watchButton()->accessibleName(),
                 QStringLiteral("ウォッチリストに追加"));
        QVERIFY(rows(*w)->isHidden());
        // Emptying the list stores an empty array and does not remove the key.
        QCOMPARE(test::storedText("watchlist/codes"), QStringLiteral("[]"));
    }

    // The window grows with the rows and stays on screen.
    void theWindowGrowsWithTheRows()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // Taken while the list is empty and hidden, so the growth measured below comes from the
        // two rows alone.
        const int before = w->window()->height();
        searchAndStar(*w, "7203");
        searchAndStar(*w, "6758");
        // The new height may only arrive through the event loop, hence the wait. The width must
        // not change with it.
        QTRY_VERIFY(w->window()->height() > before);
        QCOMPARE(w->window()->width(), 320);
        // frameGeometry() includes the title bar and borders, so the decorated window has to fit
        // the usable part of the screen.
        QVERIFY(w->window()->screen()->availableGeometry().contains(w->window()->frameGeometry()));
    }

    void aClickedRowIsShownAsASearchForItsCode()
    {
        // The temporary QSettings is destroyed at the end of the statement, which writes the value
        // out before makeWindow() builds the program that reads it.
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"6758\", \"7203\"]");
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QListWidget* list = rows(*w)->list();
        QCOMPARE(rows(*w)->codes(), QStringList({"6758", "7203"}));
        // Item 1 is the second row, 7203. The rectangle is in viewport coordinates, so the click
        // is sent to the viewport.
        const QRect second = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_COMPARE(w->window()->panel()->companyName()->text(), QStringLiteral("トヨタ自動車"));
        QCOMPARE(w->window()->panel()->searchInput()->text(), QStringLiteral("7203"));
        QTRY_COMPARE(w->window()->panel()->price()->text(), QStringLiteral("2,358"));
        // The star is filled because the company shown by the click is already on the list.
        QCOMPARE(w->window()->panel()->watchButton()->text(), QStringLiteral("★"));
    }

    // A stored list survives a restart; codes the master does not list are
    // kept and shown by their code.
    void aRestartFindsTheRows()
    {
        // The stored array mixes the cases a load must handle: 9984 as a number is taken as a
        // code, the second 7203 is dropped, and 1111, which the master does not know, stays. Four
        // rows remain in their stored order.
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\", \"6758\", \"1111\", 9984, \"7203\"]");
        auto w = makeWindow();
        QCOMPARE(rows(*w)->codes(), QStringList({"7203", "6758", "1111", "9984"}));
        QTRY_COMPARE(rows(*w)->spokenText("9984"),
                     QStringLiteral("9984 ソフトバンクグループ 8,000 +236.91%"));
        // The unknown code's quote fails: its row keeps "--" and says so.
        QTRY_COMPARE(rows(*w)->spokenText("1111"), QStringLiteral("1111 -- --（更新に失敗）"));
    }

    void aTwentyFirstIsRefusedInTheStatusLine()
    {
        QStringList codes;
        // Codes 1000 to 1019 fill the list to its limit of 20. None of them is 7203, so starring
        // that company really asks for a twenty-first row.
        for (int i = 0; i < 20; ++i)
            codes << QStringLiteral("\"%1\"").arg(1000 + i);
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", u'[' + codes.join(u',') + u']');
        auto w = makeWindow();
        searchAndStar(*w, "7203");
        // The refusal comes with the click itself, so nothing is waited for; the star stays empty
        // and the list keeps its 20 rows.
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("ウォッチリストには20社まで登録できます。"));
        QCOMPARE(w->window()->panel()->watchButton()->text(), QStringLiteral("☆"));
        QCOMPARE(rows(*w)->codes().size(), 20);
    }

    // The row's menu sets an alert and removes the row; the alert goes with
    // the row.
    void theRowMenu()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\", \"6758\"]");
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QTRY_COMPARE(rows(*w)->spokenText("7203"),
                     QStringLiteral("7203 トヨタ自動車 2,358 -0.69%"));
        QListWidget* list = rows(*w)->list();
        const auto openMenuOn = [&](int row, const QString& entry, std::function<void()> then) {
            QTimer::singleShot(0, w.get(), [entry, then] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QStringList texts;
                for (QAction* a : menu->actions())
                    texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
                QCOMPARE(texts, QStringList({"価格アラートを設定…", "保有数・取得単価を設定…", "|",
                                             "ウォッチリストから外す"}));
                if (QAction* picked = tickora::test::menuEntry(menu, entry))
                    picked->trigger();
                menu->close();
                if (then)
                    QTimer::singleShot(0, then);
            });
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
        };

        // Set an upper level through the dialog; a bad one is refused first.
        bool filled = false;
        // The dialog runs modally once the menu has closed; this looks for
        // it from inside that run.
        std::function<void()> fill = [&] {
            auto* dialog =
                qobject_cast<shell::PriceAlertDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, w.get(), fill);
                return;
            }
            QCOMPARE(dialog->windowTitle(), QStringLiteral("価格アラート"));
            dialog->upperField()->setText(QStringLiteral("-3"));
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->message()->text().isEmpty());
            dialog->upperField()->setText(QStringLiteral("3,000"));
            dialog->accept();
            filled = true;
        };
        openMenuOn(0, QStringLiteral("価格アラートを設定…"), fill);
        QTRY_VERIFY(filled);
        QTRY_VERIFY(w->priceAlerts()->levelsOf("7203").has_value());
        QCOMPARE(w->priceAlerts()->levelsOf("7203")->upper, 3000.0);
        QVERIFY(!w->priceAlerts()->levelsOf("7203")->lower);

        openMenuOn(0, QStringLiteral("ウォッチリストから外す"), {});
        QTRY_COMPARE(rows(*w)->codes(), QStringList({"6758"}));
        QVERIFY(!w->priceAlerts()->levelsOf("7203"));
        QCOMPARE(test::storedText("watchlist/codes"), QStringLiteral("[\"6758\"]"));
    }

    // Levels that cross (a lower level at or over the upper one) cannot be
    // set: the dialog says so as they are typed, instead of how each would
    // wait, and takes it back once they no longer cross.
    void crossedLevelsAreSaidAsTyped_data()
    {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<bool>("crossed");
        QTest::newRow("lower over upper") << "300"
                                          << "400" << true;
        QTest::newRow("lower at upper") << "350"
                                        << "350" << true;
        QTest::newRow("apart") << "400"
                               << "300" << false;
        QTest::newRow("upper only") << "300"
                                    << "" << false;
        QTest::newRow("upper unreadable") << "abc"
                                          << "400" << false;
    }

    void crossedLevelsAreSaidAsTyped()
    {
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(bool, crossed);
        const QString crossedText = QStringLiteral("下限は上限より小さくしてください。");
        shell::PriceAlertDialog dialog(QStringLiteral("7203 トヨタ自動車"), 350.0, std::nullopt);
        dialog.upperField()->setText(upper);
        dialog.lowerField()->setText(lower);
        QCOMPARE(dialog.message()->text(), crossed ? crossedText : QString());
        if (crossed)
            QVERIFY(dialog.waiting()->isHidden());
        dialog.lowerField()->setText(QStringLiteral("100"));
        QCOMPARE(dialog.message()->text(), QString());
    }

    // A level the price already stands at or past is stored waiting; the
    // dialog says so while the user types, before anything is set, and
    // follows a refresh that comes while it is open.
    void aLevelOnTheFarSideIsSaidBeforeItIsSet()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\"]");
        m_prices["7203.T"] = 4284;
        auto w = makeWindow();
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        const QString waiting =
            QStringLiteral("現在値 4,284円はすでに下限 4,300円以下のため、今は通知しません。"
                           "株価がいったん4,300円を上回り、その後4,300円以下になったときに"
                           "通知します。");
        const auto inDialog = [&](const std::function<void(shell::PriceAlertDialog&)>& step) {
            bool ran = false;
            std::function<void()> look = [&] {
                auto* dialog =
                    qobject_cast<shell::PriceAlertDialog*>(QApplication::activeModalWidget());
                if (!dialog) {
                    QTimer::singleShot(10, w.get(), look);
                    return;
                }
                step(*dialog);
                ran = true;
            };
            QTimer::singleShot(0, w.get(), look);
            w->watchlistController()->editAlert("7203");
            QVERIFY(ran);
        };

        inDialog([&](shell::PriceAlertDialog& dialog) {
            QVERIFY(!dialog.waiting()->isVisible());
            dialog.lowerField()->setFocus();
            QTest::keyClicks(dialog.lowerField(), QStringLiteral("4300"));
            QVERIFY(dialog.waiting()->isVisible());
            QCOMPARE(dialog.waiting()->text(), waiting);
            QCOMPARE(dialog.waiting()->textFormat(), Qt::PlainText);
            // A level on the near side is armed and says nothing.
            dialog.lowerField()->clear();
            QTest::keyClicks(dialog.lowerField(), QStringLiteral("4200"));
            QVERIFY(!dialog.waiting()->isVisible());
            // An upper level the price is past is said the other way round
            // (alone: under the lower level the two would cross).
            dialog.lowerField()->clear();
            QTest::keyClicks(dialog.upperField(), QStringLiteral("4,000"));
            QVERIFY(dialog.waiting()->text().startsWith(
                QStringLiteral("現在値 4,284円はすでに上限 4,000円以上のため")));
            dialog.upperField()->clear();
            dialog.lowerField()->setText(QStringLiteral("4300"));
            QCOMPARE(dialog.waiting()->text(), waiting);
            // A refresh while the dialog is open: the price is back over the
            // level, so the level would be armed.
            m_prices["7203.T"] = 4310;
            w->watchlistController()->refresh();
            QTRY_COMPARE(dialog.price()->text(), QStringLiteral("現在値 4,310円"));
            QVERIFY(!dialog.waiting()->isVisible());
            m_prices["7203.T"] = 4284;
            w->watchlistController()->refresh();
            QTRY_COMPARE(dialog.waiting()->text(), waiting);
            dialog.accept();
        });
        const auto stored = w->priceAlerts()->levelsOf("7203");
        QVERIFY(stored);
        QCOMPARE(stored->lower, 4300.0);
        QVERIFY(!stored->lowerArmed);
        QVERIFY(!stored->lowerPending);

        // Opened again, the level still waits and says so at once.
        inDialog([&](shell::PriceAlertDialog& dialog) {
            QVERIFY(dialog.waiting()->isVisible());
            QCOMPARE(dialog.waiting()->text(), waiting);
            dialog.reject();
        });
    }

    // A refreshed price past a level raises one balloon; with no tray the
    // alert goes to the status line.
    void aCrossingRaisesOneAlert_data()
    {
        QTest::addColumn<bool>("withTray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void aCrossingRaisesOneAlert()
    {
        QFETCH(bool, withTray);
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\"]");
        auto w = makeWindow(withTray);
        // Both spies are created before the event loop runs again, so the end of the start-up
        // refresh cannot pass unseen.
        QSignalSpy balloons(w->notifier(), &shell::Notifier::balloonShown);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty()); // the start-up refresh
        // The level is set with the current price of 2358 beside it, which lies below 3000, so the
        // later move to 3012 is a crossing.
        w->priceAlerts()->set("7203", 3000.0, std::nullopt, 2358.0);

        m_prices["7203.T"] = 3012;
        for (int i = 0; i < 2; ++i) { // twice above the level: one alert
            // Without clearing, the signal of the round before would satisfy the wait at once and
            // the balloons would be counted too early.
            done.clear();
            w->watchlistController()->refresh();
            QTRY_VERIFY(!done.isEmpty());
        }
        const QString text = QStringLiteral("7203 トヨタ自動車 3,012（3,000 以上になりました）");
        if (withTray) {
            QCOMPARE(balloons.size(), 1);
            QCOMPARE(test::balloonAt(balloons, 0).title, QStringLiteral("価格アラート"));
            QCOMPARE(test::balloonAt(balloons, 0).text, text);
            QCOMPARE(test::balloonAt(balloons, 0).icon, QSystemTrayIcon::Information);
        } else {
            QCOMPARE(w->window()->panel()->status()->text(), text);
        }
        // A restart does not announce the same crossing again.
        balloons.clear();
        // Stands for a restart: a second Application reads the same stored settings while the
        // server still quotes 3012. That the level has already fired must therefore come from the
        // settings.
        auto again = makeWindow(withTray);
        QSignalSpy againBalloons(again->notifier(), &shell::Notifier::balloonShown);
        QSignalSpy againDone(again->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!againDone.isEmpty());
        QCOMPARE(againBalloons.size(), 0);
    }

    // A placeholder 0 before the first trade is no price: the lower level
    // stays armed and silent until a real price reaches it.
    void aZeroPriceRaisesNoAlert()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\"]");
        auto w = makeWindow(true);
        QSignalSpy balloons(w->notifier(), &shell::Notifier::balloonShown);
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        QTRY_VERIFY(!done.isEmpty());
        // Only a lower level is set, at 2000, with the price at 2358 above it.
        w->priceAlerts()->set("7203", std::nullopt, 2000.0, 2358.0);
        // The 0 comes first and lies below 2000 as a number, yet must neither raise the alert nor
        // use it up. The 1990 after it then raises the single balloon.
        for (double price : {0.0, 1990.0}) {
            m_prices["7203.T"] = price;
            done.clear();
            w->watchlistController()->refresh();
            QTRY_VERIFY(!done.isEmpty());
            QCOMPARE(balloons.size(), price > 0 ? 1 : 0);
        }
        QCOMPARE(test::balloonAt(balloons, 0).text,
                 QStringLiteral("7203 トヨタ自動車 1,990（2,000 以下になりました）"));
    }

    // With 自動更新 オフ only the start and a row's "今すぐ更新" look at the
    // prices; the row menu offers it and the alert dialog says so.
    void withoutAutoRefreshARowIsRefreshedByHand()
    {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", "[\"7203\", \"6758\"]");
        settings.setValue("quote/refresh_seconds", 0);
        settings.sync();
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QTRY_COMPARE(rows(*w)->spokenText("6758"),
                     QStringLiteral("6758 ソニーグループ 3,100 +30.55%"));
        QListWidget* list = rows(*w)->list();
        const int asked = m_server.requestCount(kQuotePath);
        m_prices["6758.T"] = 3200;
        QStringList offered;
        QString note;
        QTimer::singleShot(0, w.get(), [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* a : menu->actions())
                offered << (a->isSeparator() ? QStringLiteral("|") : a->text());
            tickora::test::menuEntry(menu, QStringLiteral("今すぐ更新"))->trigger();
            menu->close();
        });
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        QCOMPARE(offered, QStringList({"今すぐ更新", "価格アラートを設定…",
                                       "保有数・取得単価を設定…", "|", "ウォッチリストから外す"}));
        QTRY_COMPARE(rows(*w)->spokenText("6758"),
                     QStringLiteral("6758 ソニーグループ 3,200 +34.77%"));
        QCOMPARE(m_server.requestCount(kQuotePath), asked + 1); // that row only

        std::function<void()> look = [&] {
            auto* dialog =
                qobject_cast<shell::PriceAlertDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, w.get(), look);
                return;
            }
            note = dialog->note()->isVisible() ? dialog->note()->text() : QStringLiteral("-");
            dialog->reject();
        };
        QTimer::singleShot(0, w.get(), look);
        w->watchlistController()->editAlert("7203");
        QVERIFY(note.contains(QStringLiteral("自動更新がオフ")));
    }

    // Delete on a row takes it off; "元に戻す" beside the status line puts it
    // back in its place with its levels, armed states and all.
    void deleteAndUndo()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\", \"6758\", \"9984\"]");
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // Both levels are set around the price of 3100, so neither counts as reached when they are
        // set.
        w->priceAlerts()->set("6758", 3500.0, 3000.0, 3100.0);
        // Kept before the row is removed, to compare with what undo restores.
        const auto levels = w->priceAlerts()->levelsOf("6758");
        QVERIFY(rows(*w)->toolTip("6758").contains(QStringLiteral("上限 3,500円 / 下限 3,000円")));
        QListWidget* list = rows(*w)->list();
        // The key goes to the list and acts on its current row, so row 1, which is 6758, is made
        // current first.
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(rows(*w)->codes(), QStringList({"7203", "9984"}));
        QVERIFY(!w->priceAlerts()->levelsOf("6758"));
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("6758 ソニーグループ をウォッチリストから外しました。"));
        QPushButton* undo = w->window()->panel()->undoButton();
        QVERIFY(undo->isVisible());
        QTest::mouseClick(undo, Qt::LeftButton);
        // The row returns to the middle, where it was, and is not added at the end.
        QCOMPARE(rows(*w)->codes(), QStringList({"7203", "6758", "9984"}));
        QCOMPARE(w->priceAlerts()->levelsOf("6758"), levels);
        QVERIFY(!undo->isVisible());
        QCOMPARE(test::storedText("watchlist/codes"),
                 QStringLiteral("[\"7203\", \"6758\", \"9984\"]"));
        // Once put back there is nothing more to undo.
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(rows(*w)->codes(), QStringList({"7203", "6758", "9984"}));
    }

    // A holding set through its dialog (a bad count refused first) gives the
    // row its second line and the panel its summary; "保有をやめる" clears it,
    // and a removed row's holding comes back with 元に戻す.
    void holdingsThroughTheDialog()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\", \"6758\"]");
        auto w = makeWindow();
        // The valuation below needs the price, so the quote has to be in before the holding is
        // set.
        QTRY_COMPARE(rows(*w)->spokenText("7203"),
                     QStringLiteral("7203 トヨタ自動車 2,358 -0.69%"));
        // Opens the holding dialog for 7203 and hands it to `fill`, which has to close it, since
        // editHolding() returns only then. That blocking also keeps the locals captured by
        // reference alive while `look` runs.
        const auto inDialog = [&](std::function<void(shell::HoldingDialog*)> fill) {
            bool done = false;
            std::function<void()> look = [&] {
                auto* dialog =
                    qobject_cast<shell::HoldingDialog*>(QApplication::activeModalWidget());
                if (!dialog) {
                    QTimer::singleShot(10, w.get(), look);
                    return;
                }
                fill(dialog);
                done = true;
            };
            QTimer::singleShot(0, w.get(), look);
            w->watchlistController()->editHolding("7203");
            QVERIFY(done);
        };
        inDialog([](shell::HoldingDialog* dialog) {
            QVERIFY(!dialog->clearButton()); // nothing held yet
            // A fraction of a share is refused, and the dialog stays open with a message. With 100
            // shares and the same cost it is accepted.
            dialog->sharesField()->setText(QStringLiteral("1.5"));
            dialog->costField()->setText(QStringLiteral("2,100.5"));
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->message()->text().isEmpty());
            dialog->sharesField()->setText(QStringLiteral("100"));
            dialog->accept();
        });
        // The second number is the cost per share in hundredths of a yen: 2,100.5 × 100 = 210050.
        QCOMPARE(w->holdings()->of("7203"), std::optional(watchlist::Holding{100, 210050}));
        // 100 shares at 2,358 are worth 235,800 and cost 210,050. The gain is 25,750, which is
        // 12.26% of the cost.
        QCOMPARE(rows(*w)->spokenText("7203"),
                 QStringLiteral(
                     "7203 トヨタ自動車 2,358 -0.69%（保有 100株 評価損益 +25,750円（+12.26%））"));
        // The change of the day is measured from the previous close and not from the cost: 100 ×
        // (2358 - 2374.5) = -1,650.
        QCOMPARE(
            rows(*w)->summary()->text(),
            QStringLiteral("評価額 235,800円 ｜ 評価損益 +25,750円（+12.26%） ｜ 本日 -1,650円"));

        // Taken off and put back: the holding with it.
        w->watchlistController()->remove("7203");
        QVERIFY(!w->holdings()->of("7203"));
        // With no holding left there is nothing to add up, so the summary is hidden.
        QVERIFY(rows(*w)->summary()->isHidden());
        w->watchlistController()->undoRemove();
        QCOMPARE(w->holdings()->of("7203"), std::optional(watchlist::Holding{100, 210050}));

        inDialog([](shell::HoldingDialog* dialog) {
            // The dialog opens with the stored holding, the cost turned back from 210050 into
            // "2,100.5". The button to clear it exists now that there is something to clear.
            QCOMPARE(dialog->sharesField()->text(), QStringLiteral("100"));
            QCOMPARE(dialog->costField()->text(), QStringLiteral("2,100.5"));
            QVERIFY(dialog->clearButton());
            dialog->clearButton()->click();
        });
        QVERIFY(!w->holdings()->of("7203"));
        QCOMPARE(test::storedText("portfolio/holdings"), QStringLiteral("{}"));
    }

    // The summary of the held rows as they stand after one or two
    // refreshes, through the real controller against the loopback server
    // ("ok": a price, "fail": a 500, "hold": no answer yet): never 0円 for
    // what is not known. 7203 100 shares at 2,100.5 quoted 2,358 (change
    // -16.5); 6758 10 at 3,000 quoted 3,100 (+725.5); 9984 1 at 7,000
    // quoted 8,000 (+5,625.5).
    void summaryAsTheRowsStand_data()
    {
        QTest::addColumn<QStringList>("first");  // 7203, 6758, 9984
        QTest::addColumn<QStringList>("second"); // empty: no second refresh
        QTest::addColumn<QString>("text");
        const QString all =
            QStringLiteral("評価額 274,800円 ｜ 評価損益 +27,750円（+11.23%） ｜ 本日 +11,231円");
        const QString two =
            QStringLiteral("評価額 266,800円 ｜ 評価損益 +26,750円（+11.14%） ｜ 本日 +5,605円");
        const QString unknown = QStringLiteral("評価額 -- ｜ 評価損益 -- ｜ 本日 --");
        QTest::newRow("all current") << QStringList{"ok", "ok", "ok"} << QStringList() << all;
        QTest::newRow("the service down after a good batch")
            << QStringList{"ok", "ok", "ok"} << QStringList{"fail", "fail", "fail"}
            << all + QStringLiteral("（3社は前回の株価）");
        QTest::newRow("one failing, at its earlier price")
            << QStringList{"ok", "ok", "ok"} << QStringList{"ok", "fail", "ok"}
            << all + QStringLiteral("（1社は前回の株価）");
        QTest::newRow("one never priced") << QStringList{"ok", "ok", "fail"} << QStringList()
                                          << two + QStringLiteral("（1社は株価なし）");
        QTest::newRow("one never priced, one at its earlier price")
            << QStringList{"ok", "ok", "fail"} << QStringList{"fail", "ok", "fail"}
            << two + QStringLiteral("（1社は前回の株価）（1社は株価なし）");
        QTest::newRow("the service down from the start")
            << QStringList{"fail", "fail", "fail"} << QStringList()
            << unknown + QStringLiteral("（3社は株価なし）");
        QTest::newRow("the first batch not all in")
            << QStringList{"hold", "ok", "ok"} << QStringList() << unknown;
    }
    void summaryAsTheRowsStand()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        const QStringList symbols{"7203.T", "6758.T", "9984.T"};
        m_prices = {{"7203.T", 2358}, {"6758.T", 3100}, {"9984.T", 8000}};
        QStringList answers = first;
        QList<HttpResponder> held;
        m_server.route(kQuotePath, [&](const HttpRequest& request, HttpResponder& r) {
            const QString symbol =
                request.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
            const QString answer = answers.value(symbols.indexOf(symbol), QStringLiteral("fail"));
            if (answer == "hold")
                held << r;
            else if (answer == "ok")
                r.respond(200, "{\"price\": " + QByteArray::number(m_prices[symbol]) +
                                   ", \"prev\": 2374.5}");
            else
                r.respond(500, "{}");
        });
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue("watchlist/codes", "[\"7203\", \"6758\", \"9984\"]");
        settings.setValue("portfolio/holdings", "{\"7203\":{\"shares\":100,\"cost\":2100.5},"
                                                "\"6758\":{\"shares\":10,\"cost\":3000},"
                                                "\"9984\":{\"shares\":1,\"cost\":7000}}");
        settings.sync();
        auto w = makeWindow();
        // Before the rows are asked, the summary waits: no 0円.
        const QString unknown = QStringLiteral("評価額 -- ｜ 評価損益 -- ｜ 本日 --");
        QCOMPARE(rows(*w)->summary()->text(), unknown);
        QVERIFY(!rows(*w)->summary()->isHidden());
        QSignalSpy done(w->watchlistQuotes(), &watchlist::WatchlistQuotes::allDone);
        if (first.contains("hold")) {
            QTRY_COMPARE(m_server.requestCount(kQuotePath), 3);
            QTRY_VERIFY(rows(*w)->spokenText("9984").contains(QStringLiteral("8,000")));
            QTest::qWait(50); // nothing more is coming
        } else {
            QTRY_COMPARE(done.size(), 1);
        }
        if (!second.isEmpty()) {
            answers = second;
            w->watchlistController()->refresh();
            QTRY_COMPARE(done.size(), 2);
        }
        QTEST(rows(*w)->summary()->text(), "text");
        QVERIFY(rows(*w)->summary()->text().indexOf(QStringLiteral(" 0円")) < 0);

        // A held reply, once in, completes the batch.
        for (HttpResponder& r : held)
            r.respond(200, "{\"price\": 2358, \"prev\": 2374.5}");
        if (!held.isEmpty()) {
            QTRY_COMPARE(done.size(), 1);
            QCOMPARE(rows(*w)->summary()->text(),
                     QStringLiteral(
                         "評価額 274,800円 ｜ 評価損益 +27,750円（+11.23%） ｜ 本日 +11,231円"));
        }
    }

    // A company an import brings is asked for its quote at once, and the
    // summary waits for it: what was on show stays until its answer is in.
    void anImportedRowIsWaitedFor()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\"]");
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("portfolio/holdings", "{\"7203\":{\"shares\":100,\"cost\":2100.5}}");
        const test::RoutedServer::Route quotes = m_server.routeOf(kQuotePath);
        QList<HttpResponder> held;
        m_server.route(kQuotePath, [&](const HttpRequest& request, HttpResponder& r) {
            if (request.query.queryItemValue(QStringLiteral("symbol")) == "6758.T")
                held << r;
            else
                quotes(request, r);
        });
        auto w = makeWindow();
        const QString before =
            QStringLiteral("評価額 235,800円 ｜ 評価損益 +25,750円（+12.26%） ｜ 本日 -1,650円");
        QTRY_COMPARE(rows(*w)->summary()->text(), before);

        const QString path = m_dir.filePath("add.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("code,shares,cost\n6758,10,3000\n");
        file.close();
        w->csv()->apply(w->csv()->planFrom(path), shell::CsvTransfer::Mode::Add);
        QCOMPARE(w->watchlist()->codes(), QStringList({"7203", "6758"}));
        QTRY_COMPARE(held.size(), 1);
        QTest::qWait(50);
        QCOMPARE(rows(*w)->summary()->text(), before);
        held[0].respond(200, "{\"price\": 3100, \"prev\": 2374.5}");
        QTRY_COMPARE(
            rows(*w)->summary()->text(),
            QStringLiteral("評価額 266,800円 ｜ 評価損益 +26,750円（+11.14%） ｜ 本日 +5,605円"));
    }

    // The watchlist to a file and back: what is written replaces a changed
    // list exactly, holdings and levels too; a file added to a list keeps
    // the rows the file does not name.
    void csvOutAndIn()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\", \"6758\"]");
        auto w = makeWindow();
        // The file must show both kinds of data: 7203 gets a holding and no levels, 6758 gets
        // levels and no holding.
        w->holdings()->set("7203", {100, 210050});
        w->priceAlerts()->set("6758", 3500.0, 3000.0, 3100.0);
        const QString path = m_dir.filePath("watchlist.csv");
        QVERIFY(w->csv()->exportTo(path));
        QVERIFY(w->window()->panel()->status()->text().startsWith(
            QStringLiteral("2社をCSVに書き出しました: ")));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Compared byte for byte: a UTF-8 byte order mark, CRLF line ends, numbers without
        // thousands separators and empty fields for what is not set. The file is opened without
        // QIODevice::Text, so the line ends arrive untranslated.
        QCOMPARE(
            written.readAll(),
            QByteArray(
                "\xEF\xBB\xBF証券コード,銘柄名,保有株数,平均取得単価,上限アラート,下限アラート\r\n"
                "7203,トヨタ自動車,100,2100.5,,\r\n"
                "6758,ソニーグループ,,,3500,3000\r\n"));

        // After these two lines the list is 6758, 9984, which differs from the file in both
        // members and order. Replacing has to bring 7203 back to the front with its holding and
        // drop 9984.
        w->watchlistController()->remove("7203");
        w->watchlistController()->toggle("9984");
        w->priceAlerts()->set("9984", 9000.0, std::nullopt, std::nullopt);
        // Planning only reads the file; the list changes in apply(). An empty refusal means that
        // the file can be imported.
        const watchlist::ImportPlan plan = w->csv()->planFrom(path);
        QVERIFY(plan.refusal.isEmpty());
        w->csv()->apply(plan, shell::CsvTransfer::Mode::Replace);
        QCOMPARE(w->watchlist()->codes(), QStringList({"7203", "6758"}));
        QCOMPARE(w->holdings()->of("7203"), std::optional(watchlist::Holding{100, 210050}));
        QCOMPARE(w->priceAlerts()->levelsOf("6758")->upper, 3500.0);
        QVERIFY(!w->priceAlerts()->levelsOf("9984")); // gone with its row
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("CSVから2社を読み込みました。"));

        const QString more = m_dir.filePath("more.csv");
        QFile file(more);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This file has English headings, plain LF ends and no byte order mark, unlike the
        // exported one. It names a new company and one already listed, whose figures are empty.
        file.write("code,shares,cost\n9984,10,5000\n7203,,\n");
        // Closing writes out the buffered bytes before planFrom() opens the same path.
        file.close();
        w->csv()->apply(w->csv()->planFrom(more), shell::CsvTransfer::Mode::Add);
        // 9984 goes to the end, and 7203 keeps its place without being listed twice.
        QCOMPARE(w->watchlist()->codes(), QStringList({"7203", "6758", "9984"}));
        // The cost is again in hundredths: 5000 becomes 500000.
        QCOMPARE(w->holdings()->of("9984"), std::optional(watchlist::Holding{10, 500000}));
        // Added, 7203 keeps its holding: the file says nothing of it.
        QCOMPARE(w->holdings()->of("7203"), std::optional(watchlist::Holding{100, 210050}));
    }

    // The export and the import open their chooser in the user's documents
    // folder, or in the home folder when there is none (not in the folder
    // the program was started from); real HOME and user-dirs.dirs in a
    // temporary folder.
    void theChoosersOpenInDocumentsOrHome_data()
    {
        QTest::addColumn<QString>("userDirs"); // user-dirs.dirs, if any
        QTest::addColumn<QString>("made");     // the folder made under HOME
        QTest::addColumn<QString>("opens");    // under HOME; empty: HOME itself
        QTest::newRow("Documents") << QString() << "Documents"
                                   << "Documents";
        QTest::newRow("no Documents") << QString() << QString() << QString();
        QTest::newRow("user dirs name a folder") << "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n"
                                                 << "書類"
                                                 << "書類";
        QTest::newRow("user dirs name a missing folder") << "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n"
                                                         << "Documents" << QString();
    }
    void theChoosersOpenInDocumentsOrHome()
    {
        QFETCH(QString, userDirs);
        QFETCH(QString, made);
        QFETCH(QString, opens);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        if (!made.isEmpty())
            QVERIFY(QDir(home.path()).mkpath(made));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString userDirsPath =
            QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/user-dirs.dirs");
        struct Restore {
            QByteArray home;
            QString userDirs;
            ~Restore()
            {
                qputenv("HOME", home);
                QFile::remove(userDirs);
            }
        } restore{oldHome, userDirsPath};
        if (!userDirs.isEmpty()) {
            QFile file(userDirsPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8());
        }
        const QString expected = opens.isEmpty() ? home.path() : home.filePath(opens);
        QVERIFY(QDir::currentPath() != expected);

        auto w = makeWindow();
        for (const bool writes : {true, false}) {
            QString folder;
            QStringList selected;
            std::function<void()> look = [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) {
                    QTimer::singleShot(10, w.get(), look);
                    return;
                }
                folder = dialog->directory().absolutePath();
                selected = dialog->selectedFiles();
                dialog->reject();
            };
            QTimer::singleShot(0, w.get(), look);
            if (writes)
                w->csv()->exportWithDialog();
            else
                w->csv()->importWithDialog();
            QCOMPARE(folder, expected);
            if (writes)
                QCOMPARE(selected, QStringList({QDir(expected).filePath("tickora-watchlist.csv")}));
        }
    }

    // The export and the import share one folder: Documents the first
    // time, then the folder a file was last chosen in, after a restart too;
    // a chooser left without a file remembers nothing.
    void theChoosersOpenWhereAFileWasLastChosen_data()
    {
        QTest::addColumn<bool>("firstWrites"); // the export chooses first
        QTest::addColumn<bool>("thenWrites");  // the export opens next
        QTest::newRow("export, then export") << true << true;
        QTest::newRow("export, then import") << true << false;
        QTest::newRow("import, then export") << false << true;
        QTest::newRow("import, then import") << false << false;
    }
    void theChoosersOpenWhereAFileWasLastChosen()
    {
        QFETCH(bool, firstWrites);
        QFETCH(bool, thenWrites);
        const TemporaryHome home;
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath(QStringLiteral("証券会社"));
        QVERIFY(QDir().mkpath(chosen));
        const QString file = firstWrites ? QDir(chosen).filePath(QStringLiteral("書き出し.csv"))
                                         : writeSmallCsv(chosen);

        auto w = makeWindow();
        QCOMPARE(useChooser(*w, firstWrites), home.documents());
        QVERIFY(!test::storedValue(shell::CsvTransfer::kFolderKey).isValid());
        QCOMPARE(useChooser(*w, firstWrites, file), home.documents());
        QCOMPARE(test::storedText(shell::CsvTransfer::kFolderKey), chosen);
        if (firstWrites)
            QVERIFY(QFile::exists(file));

        QCOMPARE(useChooser(*w, thenWrites), chosen);
        QCOMPARE(test::storedText(shell::CsvTransfer::kFolderKey), chosen);
        w.reset();
        w = makeWindow();
        QCOMPARE(useChooser(*w, !thenWrites), chosen);
    }

    // A folder remembered but since gone, or a stored value that is not a
    // folder's path, is passed over: the chooser opens in Documents, or in
    // HOME when there is none.
    void aFolderThatIsGoneIsPassedOver_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("toHome");
        QTest::newRow("folder removed") << "remove" << false;
        QTest::newRow("a file in its place") << "file" << false;
        QTest::newRow("no Documents either") << "remove Documents" << true;
        QTest::newRow("stored a number") << "number" << false;
        QTest::newRow("stored a relative path") << "relative" << false;
    }
    void aFolderThatIsGoneIsPassedOver()
    {
        QFETCH(QString, change);
        QFETCH(bool, toHome);
        const TemporaryHome home;
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath(QStringLiteral("証券会社"));
        QVERIFY(QDir().mkpath(chosen));
        {
            auto w = makeWindow();
            useChooser(*w, false, writeSmallCsv(chosen));
        }
        QCOMPARE(test::storedText(shell::CsvTransfer::kFolderKey), chosen);
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        if (change.startsWith(QLatin1String("remove")))
            QVERIFY(QDir(chosen).removeRecursively());
        if (change == QLatin1String("remove Documents"))
            QVERIFY(QDir(home.documents()).removeRecursively());
        if (change == QLatin1String("file")) {
            QVERIFY(QDir(chosen).removeRecursively());
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (change == QLatin1String("number"))
            settings.setValue(shell::CsvTransfer::kFolderKey, 42);
        if (change == QLatin1String("relative"))
            settings.setValue(shell::CsvTransfer::kFolderKey, QStringLiteral("."));
        settings.sync();

        auto w = makeWindow();
        const QString expected = toHome ? home.home.path() : home.documents();
        QCOMPARE(useChooser(*w, true), expected);
        QCOMPARE(useChooser(*w, false), expected);
    }

    // The import's summary before anything changes; a file with nothing to
    // import offers only "やめる".
    void theImportDialogShowsThePlan_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("importable");
        QTest::newRow("good") << QByteArray(
                                     "証券コード,保有株数,平均取得単価\n7203,100,2000\n7203x,1,1\n")
                              << true;
        QTest::newRow("no code column") << QByteArray("name\nトヨタ\n") << false;
    }
    void theImportDialogShowsThePlan()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, importable);
        const watchlist::ImportPlan plan =
            watchlist::planImport(file, nullptr, platform::shiftJisDecoder());
        shell::ImportDialog dialog(QStringLiteral("portfolio.csv"), watchlist::planSummary(plan),
                                   plan.refusal.isEmpty() && !plan.entries.isEmpty());
        QCOMPARE(dialog.summary()->text(), watchlist::planSummary(plan));
        QCOMPARE(dialog.summary()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.primaryButton()->isVisibleTo(&dialog), importable);
        QVERIFY(!dialog.replaces()); // adding is the careful default
    }

    // A row's tooltip carries its whole name, its figures and, when its
    // quote failed, says so.
    void rowTooltips()
    {
        QSettings(kSettingsOrganization, kSettingsApplication)
            .setValue("watchlist/codes", "[\"7203\", \"1111\"]");
        auto w = makeWindow();
        QTRY_COMPARE(rows(*w)->spokenText("1111"), QStringLiteral("1111 -- --（更新に失敗）"));
        // The difference is 2358 - 2374.5 = -16.5, and the percentage is the same as in the row.
        QTRY_COMPARE(rows(*w)->toolTip("7203"),
                     QStringLiteral("トヨタ自動車（7203）\n現在値 2,358　前日比 -16.5（-0.69%）"));
        // No wait is needed, since the failure of this row was already seen above. Without a name
        // in the master, the code alone is the heading.
        QCOMPARE(rows(*w)->toolTip("1111"),
                 QStringLiteral("1111\n現在値 --　前日比 --\n"
                                "更新に失敗しました（前回の値を表示しています）"));
    }

    // The company on show comes back at the next start, searched after the
    // first frame; a stored code the master does not list is passed over.
    void theCompanyOnShowComesBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("listed") << "7203"
                                << "トヨタ自動車";
        // The text expected here is what the name label holds while no company is shown.
        QTest::newRow("not listed") << "4444"
                                    << "ORVI Tickora";
    }
    void theCompanyOnShowComesBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        {
            // The block ends the first Application before the second is built, so the second finds
            // the company through the settings alone.
            auto first = makeWindow();
            test::search(*first, stored);
            QTRY_VERIFY(first->window()->panel()->searchButton()->isEnabled());
        }
        if (stored == QLatin1String("4444")) // a search the master refused stores nothing
            QSettings(kSettingsOrganization, kSettingsApplication)
                .setValue("quote/last_code", stored);
        // Counted after the first window is gone, to leave its own requests out of the comparison
        // below.
        const int asked = m_server.requestCount(kQuotePath);
        auto w = makeWindow();
        // The spy has to exist before show(), or the signal could be missed and the wait would
        // time out.
        QSignalSpy firstFrame(w->window(), &shell::TickoraWindow::firstFrameShown);
        w->show();
        QVERIFY(firstFrame.wait());
        QTRY_COMPARE(w->window()->panel()->companyName()->text(), shown);
        if (stored == QLatin1String("7203")) {
            QTRY_COMPARE(w->window()->panel()->price()->text(), QStringLiteral("2,358"));
            // The watchlist is empty in this test, so the one new request is that of the restored
            // search.
            QCOMPARE(m_server.requestCount(kQuotePath), asked + 1);
        }
    }
};

// Supplies main() with a QApplication and runs the class. The generated file included below is
// needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestWindowWatchlist)
#include "tst_window_watchlist.moc"
