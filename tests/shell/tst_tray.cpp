// The tray as the window uses it, offscreen with a pretended tray where a
// test needs one; balloons are observed through balloonShown. The tray's
// own icon, menu and autostart switch are TrayController's tests
// (tst_tray_controller).
#include "settings.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tickora::shell::Balloon;
using tickora::shell::TickoraWindow;
using tickora::shell::TrayController;

class TestTray : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<TickoraWindow> makeWindow(bool withTray)
    {
        return tickora::test::makeWindow(
            tickora::test::windowOptions(m_dir.filePath("none.json"), withTray));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tickora::test::useSettingsIn(m_dir.filePath("settings"));
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("TICKORA_SERVICE_ORIGIN", "https://orivex.test");
    }

    void withoutATrayHidingLeavesTheEdgeTab()
    {
        auto w = makeWindow(false);
        QVERIFY(!w->tray()->hasTray());
        QSignalSpy balloons(w->tray(), &TrayController::balloonShown);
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

    void hidingShowsTheBalloonAndTheTrayBringsTheWindowBack()
    {
        auto w = makeWindow(true);
        QSignalSpy balloons(w->tray(), &TrayController::balloonShown);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(!w->close());
        QVERIFY(!w->isVisible());
        QVERIFY(!w->edgeTab()->isVisible());
        QCOMPARE(balloons.size(), 1);
        const Balloon b = balloons.at(0).at(0).value<Balloon>();
        QCOMPARE(b.title, QStringLiteral("ORVI Tickora"));
        QCOMPARE(b.text, QStringLiteral("タスクトレイで動作を継続します。"));
        QCOMPARE(b.icon, QSystemTrayIcon::Information);
        QCOMPARE(b.durationMs, 1500);

        w->tray()->menu()->actions().at(0)->trigger(); // Tickoraを開く
        QVERIFY(w->isVisible());

        // A click on the icon brings a stashed window back and takes the tab.
        w->stashToEdge();
        QVERIFY(w->edgeTab()->isVisible());
        emit w->tray()->icon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(w->isVisible());
        QVERIFY(!w->edgeTab()->isVisible());
    }

    void quittingHidesTheIcon()
    {
        auto w = makeWindow(true);
        QSignalSpy balloons(w->tray(), &TrayController::balloonShown);
        w->tray()->menu()->actions().last()->trigger(); // Tickoraを終了
        QVERIFY(!w->tray()->icon()->isVisible());
        QVERIFY(w->close());
        QCOMPARE(balloons.size(), 0);
    }
};

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
