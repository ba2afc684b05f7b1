// TrayController on its own, offscreen: the tray is pretended through the
// constructor's trayAvailable function, autostart goes to a recording
// store, and pages the desktop would open are caught.
#include "balloons.h"
#include "market/ir_item.h"
#include "menus.h"
#include "platform/autostart_store.h"
#include "shell/tray/app_icon.h"
#include "shell/tray/autostart_texts.h"
#ifdef TICKORA_XDG_AUTOSTART
#include "platform/xdg/xdg_autostart_store.h"
#endif
#include "shell/tray/tray_controller.h"
#include "url_catcher.h"
#include "voiced_tray.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tickora::shell::Balloon;
using tickora::shell::Notifier;
using tickora::shell::ThemeChoice;
using tickora::shell::TrayController;
using tickora::test::balloonAt;
using tickora::test::VoicedTray;

namespace {

// The autostart entry and its balloons: Windows starts the program with the
// system, the other desktops with the user's session.
#ifdef Q_OS_WIN
const QString kAutostartEntry = QStringLiteral("Windows起動時に自動起動");
const QString kAutostartOn = QStringLiteral("Windows起動時の自動起動をONにしました。");
const QString kAutostartOff = QStringLiteral("Windows起動時の自動起動をOFFにしました。");
#else
const QString kAutostartEntry = QStringLiteral("ログイン時に自動起動");
const QString kAutostartOn = QStringLiteral("ログイン時の自動起動をONにしました。");
const QString kAutostartOff = QStringLiteral("ログイン時の自動起動をOFFにしました。");
#endif

// Remembers every read and write and answers from memory; fails every
// write when told to.
class RecordingAutostart : public tickora::platform::AutostartStore {
public:
    // What the store reports. Tests set it before the tray is built, and a successful write moves
    // it.
    bool enabled = false;
    // Makes setEnabled refuse, leaving `enabled` as it was.
    bool fail = false;
    QStringList calls; // "read", "on <command>", "off"

    // Reads are logged as well, so a test can tell how often the tray asks and not only what it
    // writes.
    bool isEnabled() override
    {
        calls << QStringLiteral("read");
        return enabled;
    }
    // The call is logged before the failure is decided, so a refused write still shows in `calls`.
    // On refusal the text is written through `error`, which therefore has to point at a real
    // string.
    bool setEnabled(bool on, const QString& command, QString* error) override
    {
        calls << (on ? QStringLiteral("on ") + command : QStringLiteral("off"));
        if (fail) {
            *error = QStringLiteral("Access denied. (5)");
            return false;
        }
        // Reached only when the write is accepted. After a refusal the store keeps its old state
        // while the tray's check mark has already moved.
        enabled = on;
        return true;
    }
};

// Wraps a fixed answer in the function the constructor takes. The flag is captured by value, so
// the result stays usable after this call returns.
std::function<bool()> trayIs(bool available)
{
    return [available] { return available; };
}

// Finds an entry by its visible text in the tray's own menu. It suits only a controller that has a
// tray, because menu() is null otherwise.
QAction* entry(const TrayController& tray, const QString& text)
{
    return tickora::test::menuEntry(tray.menu(), text);
}

} // namespace

// Tests that need a controller build their own around the shared m_autostart. The controller is
// given a pointer to that store, so a test prepares the store first and builds the tray second.
class TestTrayController : public QObject {
    Q_OBJECT

    RecordingAutostart m_autostart;

    // Records the requests the tray sends by their names.
    static void recordRequests(TrayController& tray, QStringList& requests)
    {
        // The tray is the context object too, so the connections end with it. The lambdas hold
        // `requests` by reference, so the list must still exist whenever the tray emits.
        connect(&tray, &TrayController::openRequested, &tray, [&requests] { requests << "open"; });
        connect(&tray, &TrayController::irCentreRequested, &tray,
                [&requests] { requests << "ir"; });
        connect(&tray, &TrayController::newsCentreRequested, &tray,
                [&requests] { requests << "news"; });
        connect(&tray, &TrayController::homePageRequested, &tray,
                [&requests] { requests << "home"; });
        connect(&tray, &TrayController::quitRequested, &tray, [&requests] { requests << "quit"; });
    }

private slots:
    // Runs once before the first test, so the variable is in place before a controller is built.
    // Names under .test are reserved for testing and belong to no real service.
    void initTestCase() { qputenv("TICKORA_SERVICE_ORIGIN", "https://orivex.test"); }

    // Qt Test calls this before each test and again before each data row. Assigning a fresh store
    // clears the log and both flags, so nothing carries over from a row that failed a write or
    // switched autostart on.
    void init() { m_autostart = RecordingAutostart(); }

    void withoutATrayThereIsNothing()
    {
        VoicedTray voiced(trayIs(false), &m_autostart);
        TrayController& tray = voiced.tray;
        // Without a tray the controller makes no icon, menu or actions, and the accessors return
        // null. Code that uses them has to check first.
        QVERIFY(!tray.hasTray());
        QVERIFY(!tray.icon());
        QVERIFY(!tray.menu());
        QVERIFY(!tray.irCentreAction());
        QVERIFY(!tray.newsCentreAction());
        QVERIFY(!tray.autostartAction());
        QVERIFY(m_autostart.calls.isEmpty()); // the store is never read
        // The calls below have no icon behind them. They must return quietly, and the notifier
        // must not report a balloon that could not be shown.
        QSignalSpy balloons(&voiced.notifier, &Notifier::balloonShown);
        tray.showBalloon({"t", "x", QSystemTrayIcon::Warning, 100});
        voiced.notifier.hiddenToTray();
        tray.showGlance(QStringLiteral("ignored"));
        tray.hideIcon();
        QCOMPARE(balloons.size(), 0);
    }

    void theMenuHasItsEntriesInOrder()
    {
        TrayController tray(trayIs(true), &m_autostart);
        QVERIFY(tray.hasTray());
        QVERIFY(tray.icon()->isVisible());
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("ORVI Tickora for Windows"));
        QCOMPARE(tray.icon()->contextMenu(), tray.menu());
        // Separators are written as "---" so that they take their place in the compared order.
        QStringList entries;
        for (QAction* action : tray.menu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
        // The whole list is compared at once, so an added, dropped or moved entry fails here. Only
        // the autostart text differs between platforms.
        QCOMPARE(entries,
                 QStringList({"Tickoraを開く", "重要IR", "ORIVEX NEWS", "ORIVEXを開く", "自動更新",
                              "重要IRの通知", "テーマ", "---", "CSVに書き出す…", "CSVから読み込む…",
                              "---", kAutostartEntry, "---", "Tickoraを終了"}));
        QCOMPARE(entry(tray, QStringLiteral("自動更新"))->menu(), tray.refreshMenu());
        // The accessors must give the very objects that sit in the menu. Later tests trigger
        // autostartAction() as if the user had picked the entry, which holds only if the two are
        // the same action.
        QCOMPARE(tray.irCentreAction(), entry(tray, QStringLiteral("重要IR")));
        QCOMPARE(tray.newsCentreAction(), entry(tray, QStringLiteral("ORIVEX NEWS")));
        QCOMPARE(tray.autostartAction(), entry(tray, kAutostartEntry));
        QVERIFY(tray.autostartAction()->isCheckable());
    }

    // The refresh submenu: one checked choice, moved by the owner or by a
    // pick, and each pick reported.
    void theRefreshChoice()
    {
        TrayController tray(trayIs(true), &m_autostart);
        QSignalSpy chosen(&tray, &TrayController::refreshSecondsChosen);
        // Collects the text of every checked action, not just the first, so a check mark left
        // behind by the previous choice shows up as a second element.
        const auto checked = [&tray] {
            QStringList out;
            for (QAction* a : tray.refreshMenu()->actions())
                if (a->isChecked())
                    out << a->text();
            return out;
        };
        // One minute is checked before anyone has set a value.
        QCOMPARE(checked(), QStringList{"1分"});
        // Zero seconds is a real choice, the オフ entry, and not an invalid interval.
        tray.setRefreshSeconds(0);
        QCOMPARE(checked(), QStringList{"オフ"});
        QCOMPARE(chosen.size(), 0); // set by the owner, not chosen
        // trigger() takes the path of a real pick, so here the check mark moves and the signal
        // fires as well. Its argument is the interval in seconds: 15 for "15秒".
        entry(tray, QStringLiteral("15秒"))->trigger();
        QCOMPARE(checked(), QStringList{"15秒"});
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toInt(), 15);
        TrayController none(trayIs(false), &m_autostart);
        QVERIFY(!none.refreshMenu());
        none.setRefreshSeconds(30); // nothing to check, nothing breaks
    }

    // A click and a double click both ask to open. A context click must send nothing, because the
    // menu set on the icon answers it, and the remaining reasons are ignored.
    void activationReasons_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("click") << QSystemTrayIcon::Trigger << QStringList{"open"};
        QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << QStringList{"open"};
        QTest::newRow("context") << QSystemTrayIcon::Context << QStringList();
        QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << QStringList();
        QTest::newRow("unknown") << QSystemTrayIcon::Unknown << QStringList();
    }
    void activationReasons()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(QStringList, requests);
        TrayController tray(trayIs(true), &m_autostart);
        QStringList sent;
        recordRequests(tray, sent);
        // Qt's signals are public, so the test emits the icon's own signal in place of a click.
        // The comparison follows at once, which means the request has to be sent synchronously.
        emit tray.icon()->activated(reason);
        QCOMPARE(sent, requests);
    }

    // The pages column is empty in every row, which holds the tray to sending requests and opening
    // nothing itself. The autostart row expects no request either: its effect is the write to the
    // store, covered by autostartSwitch.
    void menuEntriesSendTheirRequests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QList<QUrl>>("pages");
        QTest::newRow("open") << QStringLiteral("Tickoraを開く") << QStringList{"open"}
                              << QList<QUrl>();
        QTest::newRow("IR") << QStringLiteral("重要IR") << QStringList{"ir"} << QList<QUrl>();
        QTest::newRow("news") << QStringLiteral("ORIVEX NEWS") << QStringList{"news"}
                              << QList<QUrl>();
        // The service's home page is asked for; the application opens it,
        // so that a browser that does not start can be said.
        QTest::newRow("home page")
            << QStringLiteral("ORIVEXを開く") << QStringList{"home"} << QList<QUrl>();
        QTest::newRow("autostart") << kAutostartEntry << QStringList() << QList<QUrl>();
        QTest::newRow("quit") << QStringLiteral("Tickoraを終了") << QStringList{"quit"}
                              << QList<QUrl>();
    }
    void menuEntriesSendTheirRequests()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, requests);
        QFETCH(QList<QUrl>, pages);
        TrayController tray(trayIs(true), &m_autostart);
        QStringList sent;
        recordRequests(tray, sent);
        // Has to exist before the trigger, or a page opened by the entry would go to the desktop
        // instead of into the list.
        tickora::test::UrlCatcher catcher;
        QAction* action = entry(tray, text);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(sent, requests);
        QCOMPARE(catcher.opened, pages);
    }

    void theCheckMarkStartsFromTheStore_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    // The store is given its state before the tray is built, because the tray takes its first
    // check mark from there. Setting that mark must not count as a switch by the user: a write
    // would appear as a second call after "read".
    void theCheckMarkStartsFromTheStore()
    {
        QFETCH(bool, enabled);
        m_autostart.enabled = enabled;
        TrayController tray(trayIs(true), &m_autostart);
        QCOMPARE(tray.autostartAction()->isChecked(), enabled);
        QCOMPARE(m_autostart.calls, QStringList{"read"}); // read once, nothing written
    }

    // The failure row starts from off and refuses switching on. Its text is the fixed sentence, a
    // line break and then the store's own error. The warning stays for 4000 ms, against 2200 ms
    // for a success.
    void autostartSwitch_data()
    {
        QTest::addColumn<bool>("initially");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSystemTrayIcon::MessageIcon>("icon");
        QTest::addColumn<int>("duration");
        QTest::newRow("switch on")
            << false << false << kAutostartOn << QSystemTrayIcon::Information << 2200;
        QTest::newRow("switch off")
            << true << false << kAutostartOff << QSystemTrayIcon::Information << 2200;
        QTest::newRow("failure") << false << true
                                 << QStringLiteral(
                                        "自動起動設定を変更できませんでした。\nAccess denied. (5)")
                                 << QSystemTrayIcon::Warning << 4000;
    }
    // Follows one switch from end to end: the trigger flips the check mark, the tray writes to the
    // store, and the notifier turns the result into exactly one balloon.
    void autostartSwitch()
    {
        QFETCH(bool, initially);
        QFETCH(bool, fail);
        QFETCH(QString, text);
        QFETCH(QSystemTrayIcon::MessageIcon, icon);
        QFETCH(int, duration);
        m_autostart.enabled = initially;
        m_autostart.fail = fail;
        VoicedTray voiced(trayIs(true), &m_autostart);
        TrayController& tray = voiced.tray;
        QSignalSpy balloons(&voiced.notifier, &Notifier::balloonShown);
        tray.autostartAction()->trigger();
        QCOMPARE(tray.autostartAction()->isChecked(), !initially); // kept even on failure
        QCOMPARE(balloons.size(), 1);
        QCOMPARE(balloonAt(balloons, 0).title, QStringLiteral("ORVI Tickora"));
        QCOMPARE(balloonAt(balloons, 0).text, text);
        QCOMPARE(balloonAt(balloons, 0).icon, icon);
        QCOMPARE(balloonAt(balloons, 0).durationMs, duration);
        // Switching off passes no command on to the log, switching on logs the program's own start
        // command. For "switch on" the log must be "read" from building the tray, then "on " and
        // the command. The failure row expects the same two calls, so a refused write is neither
        // repeated nor followed by a second read.
        const QString expectedCall =
            initially ? QStringLiteral("off")
                      : QStringLiteral("on ") + tickora::platform::ownStartupCommand();
        QCOMPARE(m_autostart.calls, QStringList({"read", expectedCall}));
    }

    void theStartCommandQuotesThePath()
    {
        TrayController tray(trayIs(true), &m_autostart);
        tray.autostartAction()->trigger();
        // The logged call is "on " plus the command, so dropping three characters leaves the
        // command. This needs the switch to start from off, as init() leaves it; from on, the last
        // call would be "off" and nothing would remain.
        const QString command = m_autostart.calls.last().mid(3);
        QCOMPARE(command, tickora::platform::ownStartupCommand());
#ifdef TICKORA_XDG_AUTOSTART
        // An Exec value: read back, it starts this executable.
        QCOMPARE(tickora::platform::xdg::splitExec(command),
                 QStringList({QCoreApplication::applicationFilePath(), "--autostart"}));
#else
        // The quotes keep a path with spaces together as one argument, and the flag has to stand
        // outside them to be an argument of its own.
        QVERIFY(command.startsWith('"'));
        QVERIFY(command.endsWith(QStringLiteral("\" --autostart")));
        QVERIFY(
            command.contains(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));
#endif
    }

    void withoutAnAutostartStoreOnlyTheCheckMarkChanges()
    {
        // A null store is allowed. The entry still toggles like any checkable action, but with
        // nothing written there is no result to announce, neither success nor failure.
        VoicedTray voiced(trayIs(true), nullptr);
        TrayController& tray = voiced.tray;
        QSignalSpy balloons(&voiced.notifier, &Notifier::balloonShown);
        QVERIFY(!tray.autostartAction()->isChecked()); // no store reads as off
        tray.autostartAction()->trigger();
        QVERIFY(tray.autostartAction()->isChecked());
        QCOMPARE(balloons.size(), 0);
    }

    // The icon is the program's own mark (not a generic one), with the unread
    // total drawn on it as a badge while there is one.
    void theIconIsTheMarkWithABadge()
    {
        TrayController tray(trayIs(true), &m_autostart);
        // The pictures are compared pixel by pixel as images, since QIcon offers no comparison of
        // its own.
        const QImage plain = tray.icon()->icon().pixmap(32, 32).toImage();
        QVERIFY(!plain.isNull());
        QCOMPARE(plain, tickora::shell::appIcon().pixmap(32, 32).toImage());
        tray.showUnreadCounts(1, 2);
        const QImage badged = tray.icon()->icon().pixmap(32, 32).toImage();
        QVERIFY(badged != plain);
        // The badge sits in the lower right corner; the upper left is the mark.
        QCOMPARE(badged.copy(0, 0, 12, 12), plain.copy(0, 0, 12, 12));
        // Two corners of the 32 pixel picture are looked at separately: pixels 0 to 11 each way
        // must be untouched, pixels 20 to 31 must differ. Which number the badge shows is not
        // checked.
        QVERIFY(badged.copy(20, 20, 12, 12) != plain.copy(20, 20, 12, 12));
        // With both counts back at zero the plain picture must return exactly, so drawing a badge
        // may not alter the mark it is drawn on.
        tray.showUnreadCounts(0, 0);
        QCOMPARE(tray.icon()->icon().pixmap(32, 32).toImage(), plain);
    }

    // At a scale factor of 2 the badged mark comes from a picture drawn at
    // twice the size, not one stretched.
    void theBadgedIconIsSharpAtEveryScale()
    {
        const QIcon badged = tickora::shell::appIconWithBadge(7);
        for (const QSize& size : badged.availableSizes()) {
            const QPixmap exact = badged.pixmap(size, 1.0);
            QCOMPARE(exact.size(), size);
        }
        // For 16 at factor 2 the result must measure 32 by 32 real pixels and equal the picture
        // handed out for 32 at factor 1. A 16 pixel picture blown up to 32 would have the size but
        // not the same pixels.
        for (const int logical : {16, 22, 24, 32, 48, 64}) {
            const QPixmap doubled = badged.pixmap(QSize(logical, logical), 2.0);
            QCOMPARE(doubled.size(), QSize(2 * logical, 2 * logical));
            QImage drawn = doubled.toImage();
            // The doubled picture carries a ratio of 2 and the one it is compared with a ratio of
            // 1. QCOMPARE looks at the ratio of images too, so it is levelled first and only the
            // pixels decide.
            drawn.setDevicePixelRatio(1.0);
            QCOMPARE(drawn, badged.pixmap(QSize(2 * logical, 2 * logical), 1.0).toImage());
        }
    }

    // Which IR items raise a balloon: all, or those of watched companies.
    void theIrScopeIsOneCheckedChoice()
    {
        TrayController tray(trayIs(true), &m_autostart);
        QCOMPARE(entry(tray, QStringLiteral("重要IRの通知"))->menu(), tray.irScopeMenu());
        QStringList texts;
        for (QAction* choice : tray.irScopeMenu()->actions())
            texts << choice->text();
        QCOMPARE(texts, QStringList({"すべて", "ウォッチリストの企業のみ"}));
        QAction* all = tickora::test::menuEntry(tray.irScopeMenu(), QStringLiteral("すべて"));
        QAction* watched = tickora::test::menuEntry(tray.irScopeMenu(),
                                                    QStringLiteral("ウォッチリストの企業のみ"));
        // All items is the choice before anyone has picked or set one.
        QVERIFY(all->isChecked());
        QSignalSpy chosen(&tray, &TrayController::irScopeChosen);
        watched->trigger();
        QCOMPARE(chosen.size(), 1);
        // The argument answers whether only watched companies count, so picking the second entry
        // sends true.
        QCOMPARE(chosen[0][0].toBool(), true);
        QVERIFY(!all->isChecked());
        // The owner can move the choice as well. Both marks are checked afterwards, because
        // exactly one may be on.
        tray.setIrWatchlistOnly(false);
        QVERIFY(all->isChecked());
        QVERIFY(!watched->isChecked());
    }

    // The look: follow the desktop, light or dark; one checked at a time.
    void theThemeIsOneCheckedChoice()
    {
        TrayController tray(trayIs(true), &m_autostart);
        QCOMPARE(entry(tray, QStringLiteral("テーマ"))->menu(), tray.themeMenu());
        // The action pointers are taken once and the lambda reads their state afresh on each call.
        // This works only while a change of theme moves the check mark and does not rebuild the
        // menu.
        const QList<QAction*> choices = tray.themeMenu()->actions();
        const auto checked = [&choices] {
            QStringList out;
            for (QAction* choice : choices)
                if (choice->isChecked())
                    out << choice->text();
            return out;
        };
        QStringList texts;
        for (QAction* choice : choices)
            texts << choice->text();
        QCOMPARE(texts, QStringList({"システムに合わせる", "ライト", "ダーク"}));
        QCOMPARE(checked(), QStringList{"システムに合わせる"});
        QSignalSpy chosen(&tray, &TrayController::themeChosen);
        tickora::test::menuEntry(tray.themeMenu(), QStringLiteral("ダーク"))->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].value<ThemeChoice>(), ThemeChoice::Dark);
        QCOMPARE(checked(), QStringList{"ダーク"});
        tray.setThemeChoice(ThemeChoice::Light);
        QCOMPARE(checked(), QStringList{"ライト"});
        QCOMPARE(chosen.size(), 1); // set by the owner: not a pick
    }

    // The tooltip: the unread counts, then the company on show at a glance
    // on a line of its own.
    void theToolTipSaysTheCountsThenTheGlance()
    {
        TrayController tray(trayIs(true), &m_autostart);
        const QString title = QStringLiteral("ORVI Tickora for Windows");
        const QString glance = QStringLiteral("トヨタ自動車 2,358 -0.69%");
        tray.showGlance(glance);
        // With nothing unread the counts are left out altogether, so the glance comes straight
        // after the title and a line break.
        QCOMPARE(tray.icon()->toolTip(), title + u'\n' + glance);
        tray.showUnreadCounts(1, 2);
        // Counts and glance are kept independently: new counts must not lose the glance, and
        // clearing the glance below must not lose the counts.
        QCOMPARE(tray.icon()->toolTip(),
                 title + QStringLiteral("｜重要IR 1件 / NEWS 2件\n") + glance);
        // An empty glance removes its line break too, so no blank second line stays in the
        // tooltip.
        tray.showGlance(QString());
        QCOMPARE(tray.icon()->toolTip(), title + QStringLiteral("｜重要IR 1件 / NEWS 2件"));
        tray.showUnreadCounts(0, 0);
        QCOMPARE(tray.icon()->toolTip(), title);
    }

    // Which IR items raise a balloon: every one, or with the watchlist-only
    // scope (kept as alerts/ir_scope) only those of watched companies.
    void theIrScopeDecidesWhichItemsSpeak_data()
    {
        // Only the exact word "watchlist" narrows the scope. The match is case-sensitive, so
        // "Watchlist" falls back to all items, just as a missing key does.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("watchlistOnly");
        QTest::newRow("nothing stored") << QVariant() << false;
        QTest::newRow("all") << QVariant("all") << false;
        QTest::newRow("watchlist") << QVariant("watchlist") << true;
        QTest::newRow("anything else") << QVariant("Watchlist") << false;
    }
    void theIrScopeDecidesWhichItemsSpeak()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, watchlistOnly);
        // Declared before the settings so that it outlives them: they may still write their file
        // when destroyed, and the folder deletes itself last. The user's own settings are not
        // touched.
        QTemporaryDir dir;
        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        // An invalid QVariant stands for a key that was never written, which differs from a stored
        // empty value.
        if (stored.isValid())
            settings.setValue("alerts/ir_scope", stored);
        TrayController tray(trayIs(true), &m_autostart);
        Notifier notifier(tray, &settings);
        QCOMPARE(notifier.irWatchlistOnly(), watchlistOnly);
        QSignalSpy balloons(&notifier, &Notifier::balloonShown);
        tickora::market::IrItem item;
        item.id = QStringLiteral("a");
        item.title = QStringLiteral("決算");
        item.code = QStringLiteral("7203");
        // The last argument tells whether the company is watched, and the same item is announced
        // both ways. The scope for all lets both through, giving 2 balloons; the narrow scope lets
        // only the first through, giving 1. The repeated id does not make the second one a
        // duplicate to be dropped.
        notifier.announceIr(item, QStringLiteral("トヨタ自動車"), true);
        notifier.announceIr(item, QStringLiteral("トヨタ自動車"), false);
        QCOMPARE(balloons.size(), watchlistOnly ? 1 : 2);
        // The watched announcement comes first and speaks in either scope, so balloon 0 has the
        // watched duration in every row.
        QCOMPARE(balloonAt(balloons, 0).durationMs, Notifier::kWatchedIrMs);

        // The flipped scope is read back through a second QSettings object on the same file, which
        // shows that it was stored and not merely remembered by the notifier.
        notifier.setIrWatchlistOnly(!watchlistOnly);
        QCOMPARE(QSettings(dir.filePath("settings.ini"), QSettings::IniFormat)
                     .value("alerts/ir_scope")
                     .toString(),
                 watchlistOnly ? QStringLiteral("all") : QStringLiteral("watchlist"));
        balloons.clear();
        // After the flip the expectation turns round: this unwatched item speaks only in the row
        // that began with the narrow scope. An empty company name must not silence it.
        notifier.announceIr(item, QString(), false);
        QCOMPARE(balloons.size(), watchlistOnly ? 1 : 0);
    }

    // The wording of the autostart entry and its balloons, per system.
    void autostartWording_data()
    {
        using tickora::platform::AutostartKind;
        QTest::addColumn<AutostartKind>("kind");
        QTest::addColumn<QStringList>("expected"); // entry, on, off
        QTest::newRow("Run key") << AutostartKind::RunKey
                                 << QStringList{"Windows起動時に自動起動",
                                                "Windows起動時の自動起動をONにしました。",
                                                "Windows起動時の自動起動をOFFにしました。"};
        QTest::newRow("session logon")
            << AutostartKind::SessionLogon
            << QStringList{"ログイン時に自動起動", "ログイン時の自動起動をONにしました。",
                           "ログイン時の自動起動をOFFにしました。"};
    }
    // The kind is passed in and not taken from the build, so both wordings are checked on every
    // platform, while the constants at the top cover just the one being built for.
    void autostartWording()
    {
        QFETCH(tickora::platform::AutostartKind, kind);
        const auto texts = tickora::shell::autostartTexts(kind);
        // QTEST fetches the "expected" column itself. The extra parentheses keep the commas inside
        // the braces from splitting the macro's arguments.
        QTEST((QStringList{texts.entry, texts.switchedOn, texts.switchedOff}), "expected");
    }

    void balloonsToolTipAndHidingGoThroughTheIcon()
    {
        VoicedTray voiced(trayIs(true), &m_autostart);
        TrayController& tray = voiced.tray;
        QSignalSpy balloons(&voiced.notifier, &Notifier::balloonShown);
        // Raises the failure directly on the notifier, with no switch and no store involved. The
        // given text lands below the fixed sentence, with the same icon and duration as in the
        // failure row of autostartSwitch.
        voiced.notifier.autostartFailed(QStringLiteral("本文"));
        QCOMPARE(balloons.size(), 1);
        const Balloon shown = balloonAt(balloons, 0);
        QCOMPARE(shown.title, QStringLiteral("ORVI Tickora"));
        QCOMPARE(shown.text, QStringLiteral("自動起動設定を変更できませんでした。\n本文"));
        QCOMPARE(shown.icon, QSystemTrayIcon::Warning);
        QCOMPARE(shown.durationMs, 4000);

        // One count above zero is enough to show both, so the other is spelled out as 0.
        tray.showUnreadCounts(1, 0);
        QCOMPARE(tray.icon()->toolTip(),
                 QStringLiteral("ORVI Tickora for Windows｜重要IR 1件 / NEWS 0件"));

        tray.hideIcon();
        QVERIFY(!tray.icon()->isVisible());
        QVERIFY(tray.hasTray()); // hidden, not gone: the program is ending
    }
};

// Provides the QApplication that menus, icons and pixmaps need.
QTEST_MAIN(TestTrayController)
#include "tst_tray_controller.moc"
