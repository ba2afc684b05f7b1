// The tray as the window uses it, offscreen with a pretended tray where a
// test needs one; balloons are observed through balloonShown. The tray's
// own icon, menu and autostart switch are TrayController's tests
// (tst_tray_controller).
#include "menus.h"
#include "settings.h"
#include "url_catcher.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tickora::app::Application;

// What the status line says when no browser opens a page.
const QString kBrowserFailed = QStringLiteral("ブラウザを開けませんでした。URLをコピーしました。");
using tickora::shell::Balloon;
using tickora::shell::TrayController;

class TestTray : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // none.json is not written by these tests, so the windows have no company master; nothing here
    // searches.
    std::unique_ptr<Application> makeWindow(bool withTray)
    {
        return tickora::test::makeWindow(
            tickora::test::windowOptions(m_dir.filePath("none.json"), withTray));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tickora::test::useSettingsIn(m_dir.filePath("settings"));
        // Hiding the last window would otherwise count as a reason for Qt to quit the application
        // in the middle of a test.
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("TICKORA_SERVICE_ORIGIN", "https://orivex.test");
    }

    // With no icon to click, the edge tab is the way back, so both ways of hiding must leave it on
    // the screen.
    void withoutATrayHidingLeavesTheEdgeTab()
    {
        auto w = makeWindow(false);
        QVERIFY(!w->tray()->hasTray());
        // Connected before anything is hidden, so the zero at the end covers the whole test.
        QSignalSpy balloons(w->notifier(), &tickora::shell::Notifier::balloonShown);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QTest::mouseClick(w->window()->header()->hideButton(), Qt::LeftButton);
        QVERIFY(!w->window()->isVisible());
        QVERIFY(w->window()->edgeTab()->isVisible());

        QTest::mouseClick(w->window()->edgeTab()->button(), Qt::LeftButton);
        QVERIFY(w->window()->isVisible());
        QVERIFY(!w->window()->close()); // a close request goes the same way
        QVERIFY(w->window()->edgeTab()->isVisible());
        QCOMPARE(balloons.size(), 0);
    }

    void hidingShowsTheBalloonAndTheTrayBringsTheWindowBack()
    {
        auto w = makeWindow(true);
        QSignalSpy balloons(w->notifier(), &tickora::shell::Notifier::balloonShown);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QVERIFY(!w->window()->close());
        QVERIFY(!w->window()->isVisible());
        QVERIFY(!w->window()->edgeTab()->isVisible());
        QCOMPARE(balloons.size(), 1);
        const Balloon b = balloons.at(0).at(0).value<Balloon>();
        QCOMPARE(b.title, QStringLiteral("ORVI Tickora"));
        QCOMPARE(b.text, QStringLiteral("タスクトレイで動作を継続します。"));
        QCOMPARE(b.icon, QSystemTrayIcon::Information);
        QCOMPARE(b.durationMs, 1500);

        tickora::test::menuEntry(w->tray()->menu(), QStringLiteral("Tickoraを開く"))->trigger();
        QVERIFY(w->window()->isVisible());

        // A click on the icon brings a stashed window back and takes the tab.
        w->window()->stashToEdge();
        QVERIFY(w->window()->edgeTab()->isVisible());
        emit w->tray()->icon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(w->window()->isVisible());
        QVERIFY(!w->window()->edgeTab()->isVisible());
    }

    // "ORIVEXを開く" opens the home page; when no browser opens it, the
    // window comes forward and says so, with the address on the clipboard.
    void theHomePageOpensOrIsSaid()
    {
        if (!tickora::test::desktopRefusesUncaughtPages())
            QSKIP("only the offscreen platform refuses every page");
        auto w = makeWindow(true);
        QAction* home = tickora::test::menuEntry(w->tray()->menu(), QStringLiteral("ORIVEXを開く"));
        QVERIFY(home);
        QLabel* status = w->window()->panel()->status();
        const QString before = status->text();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        {
            tickora::test::UrlCatcher catcher(QStringLiteral("https"));
            home->trigger();
            QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://orivex.test/")});
        }
        QCOMPARE(status->text(), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!w->window()->isVisible());

        home->trigger();
        QCOMPARE(status->text(), kBrowserFailed);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://orivex.test/"));
        QVERIFY(w->window()->isVisible());
    }

    void quittingHidesTheIcon()
    {
        auto w = makeWindow(true);
        QSignalSpy balloons(w->notifier(), &tickora::shell::Notifier::balloonShown);
        tickora::test::menuEntry(w->tray()->menu(), QStringLiteral("Tickoraを終了"))->trigger();
        QVERIFY(!w->tray()->icon()->isVisible());
        QVERIFY(w->window()->close());
        QCOMPARE(balloons.size(), 0);
    }
};

// Builds a QApplication, which the tray menu and the windows need.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
