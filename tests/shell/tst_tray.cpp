// The tray icon, its menu, balloons and the autostart switch, offscreen:
// a tray is pretended where a test needs one, balloons are observed through
// the window's balloon_shown signal and autostart through a recording store.
#include "alerts/feed_poller.h"
#include "market/quote_session.h"
#include "shell/autostart_store.h"
#include "shell/edge_tab.h"
#include "shell/header_bar.h"
#include "shell/quote_panel.h"
#include "shell/tickora_window.h"
#include "shell/tray_controller.h"
#include "shell/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tickora::shell::Balloon;
using tickora::shell::TickoraWindow;

namespace {

class RecordingAutostart : public tickora::shell::AutostartStore {
public:
    bool enabled = false;
    bool fail = false;
    QStringList calls; // "read", "on <command>", "off"

    bool isEnabled() override
    {
        calls << "read";
        return enabled;
    }
    bool setEnabled(bool on, const QString& command, QString* error) override
    {
        calls << (on ? "on " + command : QStringLiteral("off"));
        if (fail) {
            *error = QStringLiteral("Access denied. (5)");
            return false;
        }
        enabled = on;
        return true;
    }
};

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

Balloon balloonAt(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<Balloon>();
}

} // namespace

class TestTray : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RecordingAutostart autostart;

    std::unique_ptr<TickoraWindow> makeWindow(bool withTray)
    {
        tickora::shell::WindowOptions options;
        options.companiesPath = dir.filePath("none.json");
        options.startPolling = false;
        options.systemTrayAvailable = [withTray] { return withTray; };
        options.autostart = &autostart;
        return std::make_unique<TickoraWindow>(options);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("TICKORA_SERVICE_ORIGIN", "https://orivex.test");
    }

    void init() { autostart = RecordingAutostart(); }

    void withoutATrayThereIsNoIconNoMenuAndNoBalloon()
    {
        auto w = makeWindow(false);
        QVERIFY(!w->tray()->hasTray());
        QVERIFY(!w->tray()->menu());
        QVERIFY(!w->tray()->autostartAction());
        QVERIFY(autostart.calls.isEmpty()); // the store is never read
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        w->tray()->showBalloon({"t", "x", QSystemTrayIcon::Warning, 100});
        QCOMPARE(balloons.size(), 0);
    }

    void withoutATrayHidingLeavesTheEdgeTab()
    {
        auto w = makeWindow(false);
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::mouseClick(w->header()->hideButton(), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(w->edgeTab()->isVisible());

        QTest::mouseClick(w->edgeTab()->button(), Qt::LeftButton);
        QVERIFY(w->isVisible());
        QVERIFY(!w->close()); // a close request goes the same way
        QVERIFY(w->edgeTab()->isVisible());
        QCOMPARE(balloons.size(), 0);
    }

    void theMenuHasItsEntriesInOrder()
    {
        autostart.enabled = true;
        auto w = makeWindow(true);
        QVERIFY(w->tray()->hasTray());
        QCOMPARE(w->tray()->icon()->toolTip(), QStringLiteral("ORVI Tickora for Windows"));
        QCOMPARE(w->tray()->icon()->contextMenu(), w->tray()->menu());
        QStringList entries;
        for (QAction* action : w->tray()->menu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
        QCOMPARE(entries, QStringList({"Tickoraを開く", "重要IR", "ORIVEX NEWS", "ORIVEXを開く",
                                       "---", "Windows起動時に自動起動", "---", "Tickoraを終了"}));
        QVERIFY(w->tray()->autostartAction()->isCheckable());
        QVERIFY(w->tray()->autostartAction()->isChecked());
        QCOMPARE(autostart.calls, QStringList{"read"}); // read once, nothing written
    }

    void hidingShowsTheBalloonAndTheTrayBringsTheWindowBack()
    {
        auto w = makeWindow(true);
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(!w->close());
        QVERIFY(!w->isVisible());
        QVERIFY(!w->edgeTab()->isVisible());
        QCOMPARE(balloons.size(), 1);
        const Balloon b = balloonAt(balloons, 0);
        QCOMPARE(b.title, QStringLiteral("ORVI Tickora"));
        QCOMPARE(b.text, QStringLiteral("タスクトレイで動作を継続します。"));
        QCOMPARE(b.icon, QSystemTrayIcon::Information);
        QCOMPARE(b.durationMs, 1500);

        w->tray()->menu()->actions().at(0)->trigger(); // Tickoraを開く
        QVERIFY(w->isVisible());
    }

    void activationReasons_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("restores");
        QTest::newRow("click") << QSystemTrayIcon::Trigger << true;
        QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << true;
        QTest::newRow("context") << QSystemTrayIcon::Context << false;
        QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
        QTest::newRow("unknown") << QSystemTrayIcon::Unknown << false;
    }
    void activationReasons()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, restores);
        auto w = makeWindow(true);
        w->stashToEdge();
        QVERIFY(w->edgeTab()->isVisible());
        emit w->tray()->icon()->activated(reason);
        QCOMPARE(w->isVisible(), restores);
        QCOMPARE(w->edgeTab()->isVisible(), !restores);
    }

    void autostartSwitch_data()
    {
        QTest::addColumn<bool>("initially");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSystemTrayIcon::MessageIcon>("icon");
        QTest::addColumn<int>("duration");
        QTest::newRow("switch on")
            << false << false << QStringLiteral("Windows起動時の自動起動をONにしました。")
            << QSystemTrayIcon::Information << 2200;
        QTest::newRow("switch off")
            << true << false << QStringLiteral("Windows起動時の自動起動をOFFにしました。")
            << QSystemTrayIcon::Information << 2200;
        QTest::newRow("failure") << false << true
                                 << QStringLiteral(
                                        "自動起動設定を変更できませんでした。\nAccess denied. (5)")
                                 << QSystemTrayIcon::Warning << 4000;
    }
    void autostartSwitch()
    {
        QFETCH(bool, initially);
        QFETCH(bool, fail);
        QFETCH(QString, text);
        QFETCH(QSystemTrayIcon::MessageIcon, icon);
        QFETCH(int, duration);
        autostart.enabled = initially;
        autostart.fail = fail;
        auto w = makeWindow(true);
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        w->tray()->autostartAction()->trigger();
        QCOMPARE(w->tray()->autostartAction()->isChecked(), !initially); // kept even on failure
        QCOMPARE(balloons.size(), 1);
        QCOMPARE(balloonAt(balloons, 0).title, QStringLiteral("ORVI Tickora"));
        QCOMPARE(balloonAt(balloons, 0).text, text);
        QCOMPARE(balloonAt(balloons, 0).icon, icon);
        QCOMPARE(balloonAt(balloons, 0).durationMs, duration);
        const QString expectedCall =
            initially ? QStringLiteral("off")
                      : QStringLiteral("on ") + tickora::shell::ownStartupCommand();
        QCOMPARE(autostart.calls, QStringList({"read", expectedCall}));
    }

    void theStartCommandQuotesThePath()
    {
        auto w = makeWindow(true);
        w->tray()->autostartAction()->trigger();
        const QString command = autostart.calls.last().mid(3);
        QVERIFY(command.startsWith('"'));
        QVERIFY(command.endsWith(QStringLiteral("\" --autostart")));
        QVERIFY(
            command.contains(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));
    }

    void homePageOpensInTheBrowser()
    {
        auto w = makeWindow(true);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        w->tray()->menu()->actions().at(3)->trigger();
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://orivex.test/")});
    }

    void quittingHidesTheIcon()
    {
        auto w = makeWindow(true);
        QSignalSpy balloons(w->tray(), &tickora::shell::TrayController::balloonShown);
        w->tray()->menu()->actions().last()->trigger(); // Tickoraを終了
        QVERIFY(!w->tray()->icon()->isVisible());
        QVERIFY(w->close());
        QCOMPARE(balloons.size(), 0);
    }
};

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
