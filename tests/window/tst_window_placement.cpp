// The window's placement over two screens: A (0,0 1920x1080, primary) and
// B (1920,0 1280x1024), given to the offscreen platform by a layout file.
#include "core/app_constants.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using tickora::app::Application;

namespace {

// Delivers the event straight to `target`, without looking for the widget under the pointer and
// without waiting for the event loop. The local position is worked out afresh on each call,
// because the window may have moved since the last one. `buttons` is the state after the event,
// hence none for a release.
void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// The first group of tests drives the real window and checks the shared settings through `store`.
// The later ones build a WindowPlacement around a plain widget with a settings file of its own.
class TestWindowPlacement : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Created in initTestCase(), after startWindowTests() has run. It is a second QSettings object
    // beside the window's own, so the helpers below call sync() around their reads and writes.
    std::unique_ptr<QSettings> store; // the same file the window uses

    std::unique_ptr<Application> makeWindow()
    {
        // Placement needs no master.
        return tickora::test::makeWindow(tickora::test::windowOptions(dir.filePath("none.json")));
    }

    void clearStored()
    {
        // Removing the group name takes all keys below it, window/x, window/y and window/screen,
        // so no test sees a place left by another.
        store->remove("window");
        store->sync();
    }

    // An invalid QVariant means that the key is left out altogether, which differs from storing an
    // empty text. The rows with just one coordinate rely on this.
    void storePosition(const QVariant& x, const QVariant& y)
    {
        clearStored();
        if (x.isValid())
            store->setValue("window/x", x);
        if (y.isValid())
            store->setValue("window/y", y);
        store->sync();
    }

    QVariant storedValue(const QString& key)
    {
        store->sync();
        return store->value(key);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tickora::test::startWindowTests(dir));
        store = std::make_unique<QSettings>(tickora::kSettingsOrganization,
                                            tickora::kSettingsApplication);
        // The coordinates in the tests are fixed numbers that hold for this layout alone. Without
        // the layout file the run stops here, and not in a row of puzzling mismatches.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("A"));
    }

    void firstStartUsesTheDefaultPlace()
    {
        clearStored();
        auto w = makeWindow();
        // The window is 320 wide and the default place leaves 19 pixels to its right: 1920 - 19 -
        // 320 = 1581. The top is at 18.
        QCOMPARE(w->window()->pos(), QPoint(1581, 18));
        QVERIFY(!store->contains("window/x")); // restoring saves nothing
    }

    void restoresStoredPlaces_data()
    {
        QTest::addColumn<QVariant>("x");
        QTest::addColumn<QVariant>("y");
        QTest::addColumn<QPoint>("expected"); // (-1,-1): the default place
        const QPoint fallback(-1, -1);
        QTest::newRow("whole numbers") << QVariant(100) << QVariant(200) << QPoint(100, 200);
        // Numbers stored as text are accepted, and "-0" is read as 0.
        QTest::newRow("texts of digits") << QVariant("300") << QVariant("-0") << QPoint(300, 0);
        // Screen B starts at x = 1920, so 2000 is a valid place there and must not be pulled back
        // to A.
        QTest::newRow("on the second screen") << QVariant(2000) << QVariant(50) << QPoint(2000, 50);
        // One unusable coordinate discards both: the good y of 10 is not combined with a default
        // x.
        QTest::newRow("fraction") << QVariant("12.5") << QVariant(10) << fallback;
        QTest::newRow("letters") << QVariant("abc") << QVariant(10) << fallback;
        QTest::newRow("empty") << QVariant("") << QVariant(10) << fallback;
        QTest::newRow("only x") << QVariant(10) << QVariant() << fallback;
        QTest::newRow("only y") << QVariant() << QVariant(10) << fallback;
    }
    void restoresStoredPlaces()
    {
        QFETCH(QVariant, x);
        QFETCH(QVariant, y);
        QFETCH(QPoint, expected);
        storePosition(x, y);
        auto w = makeWindow();
        QCOMPARE(w->window()->pos(), expected == QPoint(-1, -1) ? QPoint(1581, 18) : expected);
    }

    void aStoredPlaceOffEveryScreenIsPulledIn()
    {
        // The centre lies on no screen, so the window's own screen decides.
        storePosition(5000, -400);
        auto w = makeWindow();
        const QRect area = w->window()->screen()->availableGeometry();
        QVERIFY(area.contains(w->window()->frameGeometry()));
        // QRect::right() is the last column inside the area, hence the + 1. With an area from 0 to
        // 1919 the window's left edge goes to 1919 - 320 + 1 = 1600.
        QCOMPARE(w->window()->x(), area.right() - 320 + 1);
        QCOMPARE(w->window()->y(), area.top());
    }

    void aPlaceNearTheBottomStaysOnScreenOnceLaidOut()
    {
        // Restored before the layout has run, with the height the window has
        // then; once shown it is taller and must still fit.
        storePosition(100, 1000);
        auto w = makeWindow();
        const int heightBeforeShow = w->window()->height();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // Makes sure that the case is the one meant: if showing did not change the height, the
        // checks below would prove nothing about a late correction.
        QVERIFY(w->window()->height() != heightBeforeShow);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(area.contains(w->window()->frameGeometry()));
        QCOMPARE(w->window()->y(), area.bottom() - w->window()->height() + 1);
        QCOMPARE(w->window()->x(), 100);
        // The correction moves the window but is not saved. The stored 1000 remains the place that
        // the user chose.
        QCOMPARE(storedValue("window/y"), QVariant(1000)); // the user did not move it

        // The same when the window grows while shown.
        w->window()->setFixedHeight(w->window()->height() + 40);
        // Checked without running the event loop, so the window must be pulled in during the
        // resize itself.
        QVERIFY(area.contains(w->window()->frameGeometry()));
        QCOMPARE(storedValue("window/y"), QVariant(1000));
    }

    void dragWritesOnlyAtTheEnd()
    {
        clearStored();
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        const QPoint start = w->window()->pos();
        // The point lies on the header, away from its edge. It is kept in global coordinates,
        // because local ones would shift as the window follows the drag.
        const QPoint grab = w->window()->header()->mapToGlobal(QPoint(60, 10));

        sendMouse(w->window()->header(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
        sendMouse(w->window()->header(), QEvent::MouseMove, grab + QPoint(-100, 40),
                  Qt::LeftButton);
        sendMouse(w->window()->header(), QEvent::MouseMove, grab + QPoint(-300, 90),
                  Qt::LeftButton);
        // The offset counts from the press and not from the previous move. Adding up both moves
        // would give (-400, 130).
        QCOMPARE(w->window()->pos(), start + QPoint(-300, 90));
        QVERIFY(!store->contains("window/x")); // nothing written while moving

        sendMouse(w->window()->header(), QEvent::MouseButtonRelease, grab + QPoint(-300, 90),
                  Qt::NoButton);
        // The release is what saves, and it stores the window's own corner, not the pointer's
        // position.
        QCOMPARE(storedValue("window/x").toInt(), start.x() - 300);
        QCOMPARE(storedValue("window/y").toInt(), start.y() + 90);
        QCOMPARE(storedValue("window/screen").toString(), QStringLiteral("A"));
    }

    void aClickWithoutMovementClampsAndSaves()
    {
        storePosition(40, 40);
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // x = -50 puts the window partly off the left edge. A direct move neither corrects nor
        // saves it, which leaves both to the click that follows.
        w->window()->move(-50, 30); // partly off the screen, moved without a drag
        // storePosition() writes x and y alone, so a window/screen key could come only from a save
        // by the window.
        QVERIFY(!store->contains("window/screen"));
        const QPoint grab = w->window()->header()->mapToGlobal(QPoint(60, 10));
        sendMouse(w->window()->header(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
        sendMouse(w->window()->header(), QEvent::MouseButtonRelease, grab, Qt::NoButton);
        // Just the coordinate that is out of range changes: x goes from -50 to 0, and y stays at
        // 30.
        QCOMPARE(w->window()->pos(), QPoint(0, 30));
        QCOMPARE(storedValue("window/x").toInt(), 0);
        QCOMPARE(storedValue("window/screen").toString(), QStringLiteral("A"));
    }

    void aPressOnAHeaderButtonNeverMovesTheWindow()
    {
        clearStored();
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        const QPoint start = w->window()->pos();
        const QPoint onBell = w->window()->header()->bellButton()->mapToGlobal(QPoint(5, 5));
        // The press goes to the header itself, at a point covered by the bell button. The header
        // must recognise that and not start a drag, even though the moves that follow reach it
        // too.
        sendMouse(w->window()->header(), QEvent::MouseButtonPress, onBell, Qt::LeftButton);
        sendMouse(w->window()->header(), QEvent::MouseMove, onBell + QPoint(-200, 100),
                  Qt::LeftButton);
        sendMouse(w->window()->header(), QEvent::MouseButtonRelease, onBell + QPoint(-200, 100),
                  Qt::NoButton);
        QCOMPARE(w->window()->pos(), start);
        QVERIFY(!store->contains("window/x"));
    }

    void dropOnTheSecondScreenClampsIntoIt()
    {
        clearStored();
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // moveBy() takes a distance, so the current position is subtracted from the wanted one.
        // The centre lands at x = 2800 + 160 = 2960, inside B, which spans 1920 to 3199.
        w->window()->placement()->moveBy(QPoint(2800, 900) -
                                         w->window()->pos()); // centre on B, bottom beyond it
        w->window()->placement()->finishMove();
        const QRect b = QGuiApplication::screens().at(1)->availableGeometry();
        QCOMPARE(w->window()->x(), 2800);
        // x already fits, since 2800 + 320 = 3120 is left of B's edge, so y alone is corrected.
        QCOMPARE(w->window()->y(), b.bottom() - w->window()->height() + 1);
        QCOMPARE(storedValue("window/screen").toString(), QStringLiteral("B"));

        // Beyond the right edge of the desktop: pulled back inside B.
        w->window()->placement()->moveBy(QPoint(3150, 100) - w->window()->pos());
        w->window()->placement()->finishMove();
        // The centre would be at 3150 + 160 = 3310, on no screen, so the screen that the window is
        // on decides. The right edge is then lined up with B's: 3199 - 320 + 1 = 2880.
        QCOMPARE(w->window()->x(), b.right() - 320 + 1);
        QCOMPARE(storedValue("window/x").toInt(), b.right() - 320 + 1);
    }

    // Whatever its height, the window keeps its header on screen.
    void aWindowTallerThanTheAreaKeepsItsHeaderOnScreen()
    {
        clearStored();
        auto w = makeWindow();
        w->window()->setFixedHeight(1500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        w->window()->placement()->moveBy(QPoint(100, 100) - w->window()->pos());
        w->window()->placement()->finishMove();
        // At 1500 the window is taller than the screen. Lining up its bottom would put the top at
        // 1080 - 1500 = -420 and hide the header, so the top edge takes precedence.
        QCOMPARE(w->window()->y(), 0);
    }

    void stashAndRestoreFromTheTab()
    {
        clearStored();
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // Chosen so that the vertical centre is at 500 whatever height the layout gives the
        // window.
        const QPoint before(900, 500 - w->window()->height() / 2);
        w->window()->move(before);

        QTest::mouseClick(w->window()->header()->stashButton(), Qt::LeftButton);
        QVERIFY(!w->window()->isVisible());
        QVERIFY(w->window()->edgeTab()->isVisible());
        // The 58 by 64 tab sits at the right edge, 1920 - 58 = 1862, and is centred on the
        // window's middle: 500 - 64 / 2 = 468.
        QCOMPARE(w->window()->edgeTab()->geometry(), QRect(1862, 468, 58, 64));
        QCOMPARE(storedValue("window/x").toInt(), 900);

        QTest::mouseClick(w->window()->edgeTab()->button(), Qt::LeftButton);
        QVERIFY(!w->window()->edgeTab()->isVisible());
        QVERIFY(w->window()->isVisible());
        // The window returns to its place before stashing, not to a spot near the tab.
        QCOMPARE(w->window()->pos(), before);
    }

    void stashOnTheSecondScreenUsesItsEdge()
    {
        clearStored();
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        w->window()->move(2200, 1000 - w->window()->height() / 2); // the tab would reach below B
        w->window()->stashToEdge();
        // Centred on 1000, the tab would span 968 to 1032 and pass B's lower edge, so it is moved
        // up to 1024 - 64 = 960.
        QCOMPARE(w->window()->edgeTab()->geometry(), QRect(3200 - 58, 1024 - 64, 58, 64));
        w->window()->restoreFromAnywhere();
        QVERIFY(!w->window()->edgeTab()->isVisible());
        // Coming back from the tab does not pull the window in: it gets the exact place it had.
        QCOMPARE(w->window()->pos(), QPoint(2200, 1000 - w->window()->height() / 2));
    }

    void hidingAndQuittingSave()
    {
        clearStored();
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        w->window()->move(700, 300);
        w->window()->hideToTray();
        // Hiding saves the place, although no drag has taken place.
        QCOMPARE(storedValue("window/x").toInt(), 700);
        QVERIFY(w->window()->edgeTab()->isVisible()); // no tray here, so the edge tab stands in

        w->window()->restoreFromAnywhere();
        // Moved again, so that the values checked after quit() cannot be the ones saved by hiding.
        w->window()->move(710, 310);
        w->quit();
        QCOMPARE(storedValue("window/x").toInt(), 710);
        QCOMPARE(storedValue("window/y").toInt(), 310);

        // The next start finds it there.
        auto next = makeWindow();
        QCOMPARE(next->window()->pos(), QPoint(710, 310));
    }

    // WindowPlacement on its own: a plain frameless widget like the
    // window, its own edge tab and its own settings file, which nothing
    // else writes.

    void aPlainWidgetGetsTheDefaultPlaceForItsWidth()
    {
        // Several tests share this file name, so each clears the file before using it.
        QSettings settings(dir.filePath("plain.ini"), QSettings::IniFormat);
        settings.clear();
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.window()->resize(400, 300);
        tickora::shell::EdgeTab tab;
        tickora::shell::WindowPlacement placement(window, tab, settings);
        placement.restore();
        // The default place follows the widget's width: 1920 - 19 - 400 = 1501. The margins are
        // the same as for the real window.
        QCOMPARE(window.window()->pos(), QPoint(1920 - 19 - 400, 18));
        QVERIFY(settings.allKeys().isEmpty()); // restoring saves nothing

        // A place stored in these settings, and only there, is used.
        settings.setValue("window/x", 2100);
        settings.setValue("window/y", 60);
        // A second restore() reads the settings again, so the placement does not hold on to what
        // it found the first time.
        placement.restore();
        QCOMPARE(window.window()->pos(), QPoint(2100, 60));
    }

    void onlyTheFirstShowAndGrowingWhileShownPullTheWindowIn()
    {
        QSettings settings(dir.filePath("plain.ini"), QSettings::IniFormat);
        settings.clear();
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.window()->resize(300, 200);
        tickora::shell::EdgeTab tab;
        tickora::shell::WindowPlacement placement(window, tab, settings);
        window.window()->move(1700, 100);  // its right part beyond screen A
        // A resize while hidden must not trigger the correction, although the right edge at 1700 +
        // 300 = 2000 is already past A.
        window.window()->resize(300, 220); // hidden: left as it is
        QCOMPARE(window.window()->pos(), QPoint(1700, 100));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        // The first show pulls the window in to x = 1620. It stays on A because its centre, 1850,
        // is left of 1920.
        QCOMPARE(window.window()->pos(), QPoint(1920 - 300, 100));

        // Shown again, the window comes back exactly where it was put.
        window.window()->hide();
        window.window()->move(1700, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        // The same place that was corrected at the first show is now left alone, so a window that
        // was deliberately put partly outside can be hidden and shown again without jumping.
        QCOMPARE(window.window()->pos(), QPoint(1700, 100));

        // Growing while shown pulls it in again.
        window.window()->resize(300, 260);
        QCOMPARE(window.window()->pos(), QPoint(1920 - 300, 100));
        QVERIFY(settings.allKeys().isEmpty()); // keeping it on screen saves nothing
    }

    void theTargetScreenFollowsTheCentre_data()
    {
        QTest::addColumn<QPoint>("shownAt");
        QTest::addColumn<QPoint>("movedTo");
        QTest::addColumn<QString>("screen");
        // The widget is 300 by 200, so its centre is 150 right of and 100 below the given point.
        // Here that is (1850, 1000), still on A although the right part reaches into B.
        QTest::newRow("on A") << QPoint(100, 100) << QPoint(1700, 900) << "A";
        // The centre is at x = 1950, past the border at 1920, so B is chosen even though the left
        // edge is still on A.
        QTest::newRow("centre on B") << QPoint(100, 100) << QPoint(1800, 900) << "B";
        // With the centre on no screen, the window's own screen decides.
        QTest::newRow("beyond B") << QPoint(2500, 100) << QPoint(3300, 100) << "B";
        QTest::newRow("above A") << QPoint(100, 100) << QPoint(100, -900) << "A";
    }
    void theTargetScreenFollowsTheCentre()
    {
        QFETCH(QPoint, shownAt);
        QFETCH(QPoint, movedTo);
        QFETCH(QString, screen);
        QSettings settings(dir.filePath("plain.ini"), QSettings::IniFormat);
        settings.clear();
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.window()->resize(300, 200);
        tickora::shell::EdgeTab tab;
        tickora::shell::WindowPlacement placement(window, tab, settings);
        window.window()->move(shownAt);
        // Shown at the first place and then moved, so the window has a screen of its own before
        // its centre leaves all screens. The last two rows depend on that.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        window.window()->move(movedTo);
        QVERIFY(placement.targetScreen());
        QCOMPARE(placement.targetScreen()->name(), screen);
        // For the row with the centre on B, this moves the window from (1800, 900) to (1920, 824),
        // as 1024 - 200 = 824. The target screen is asked for again afterwards and must then hold
        // the whole frame.
        placement.keepOnScreen();
        QVERIFY(placement.targetScreen()->availableGeometry().contains(
            window.window()->frameGeometry()));
        QVERIFY(settings.allKeys().isEmpty());
    }
};

// The included .moc file carries the meta-object code for the class above, through which Qt Test
// finds the private slots to run.
QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
