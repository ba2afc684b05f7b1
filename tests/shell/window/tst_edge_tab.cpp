/*
 * Exercises EdgeTab by itself, without the window it stands in for: its fixed shape, its texts,
 * its placement and its click signal. The count and the glance are set separately but meet in one
 * button's tooltip, so the expected strings pin how they combine. Each test function builds its
 * own tab, so no state carries over, and a function with a matching _data slot runs once per row.
 * The tab is shown only where clicks or hover matter; the rest is checked while it is hidden.
 */
#include "shell/window/edge_tab.h"

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using tickora::shell::EdgeTab;

class TestEdgeTab : public QObject {
    Q_OBJECT
private slots:
    void initialState()
    {
        EdgeTab tab;
        QVERIFY(tab.isWindow());
        QVERIFY(tab.isHidden());
        QCOMPARE(tab.windowTitle(), QStringLiteral("ORVI Tickora"));
        // Compared as a whole, so an extra flag fails as surely as a missing one.
        QCOMPARE(tab.windowFlags(), Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
        QVERIFY(tab.testAttribute(Qt::WA_TranslucentBackground));
        // Equal minimum and maximum sizes fix the tab at 58 x 64; the placement rows below are
        // worked out from these two numbers.
        QCOMPARE(tab.minimumSize(), QSize(58, 64));
        QCOMPARE(tab.maximumSize(), QSize(58, 64));

        QPushButton* button = tab.findChild<QPushButton*>(QStringLiteral("edgeTab"));
        QVERIFY(button);
        QCOMPARE(button, tab.button());
        QCOMPARE(button->text(), QStringLiteral("OV"));
        // A fresh button has no tooltip at all. Once setUnreadCount() has run, even with 0, the
        // tooltip is the title.
        QVERIFY(button->toolTip().isEmpty());
        QCOMPARE(button->minimumSize(), QSize(58, 64));
        QCOMPARE(button->maximumSize(), QSize(58, 64));
        QVERIFY(!tab.styleSheet().isEmpty());
    }

    void unreadCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("spokenName");
        QTest::newRow("zero") << 0 << QStringLiteral("OV") << QStringLiteral("ORVI Tickora")
                              << QStringLiteral("ウィンドウを戻す");
        // A negative count reads the same as none: no marker and no number in any of the texts.
        QTest::newRow("negative") << -3 << QStringLiteral("OV") << QStringLiteral("ORVI Tickora")
                                  << QStringLiteral("ウィンドウを戻す");
        QTest::newRow("three") << 3 << QStringLiteral("OV 🔴3") << QStringLiteral("重要IR 未読 3件")
                               << QStringLiteral("ウィンドウを戻す（重要IR 未読 3件）");
        QTest::newRow("twelve") << 12 << QStringLiteral("OV 🔴12")
                                << QStringLiteral("重要IR 未読 12件")
                                << QStringLiteral("ウィンドウを戻す（重要IR 未読 12件）");
        QTest::newRow("no digit grouping")
            << 1234 << QStringLiteral("OV 🔴1234") << QStringLiteral("重要IR 未読 1234件")
            << QStringLiteral("ウィンドウを戻す（重要IR 未読 1234件）");
    }
    // The company on show follows the unread count on a line of its own.
    void glance()
    {
        EdgeTab tab;
        // No count has been set here, so the first line falls back to the title.
        tab.setGlance(QStringLiteral("トヨタ自動車 2,358 -0.69%"));
        QCOMPARE(tab.button()->toolTip(),
                 QStringLiteral("ORVI Tickora\nトヨタ自動車 2,358 -0.69%"));
        tab.setUnreadCount(3);
        QCOMPARE(tab.button()->toolTip(),
                 QStringLiteral("重要IR 未読 3件\nトヨタ自動車 2,358 -0.69%"));
        // An empty glance takes the line break away with it, leaving the count alone and no blank
        // second line.
        tab.setGlance(QString());
        QCOMPARE(tab.button()->toolTip(), QStringLiteral("重要IR 未読 3件"));
    }

    void unreadCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        EdgeTab tab;
        // Start from a different state so that every row shows a change.
        tab.setUnreadCount(count > 0 ? 0 : 7);
        // The zero and negative rows go from 7 to their count, which shows that the marker is
        // removed again and not merely never added.
        tab.setUnreadCount(count);
        QCOMPARE(tab.button()->text(), text);
        QCOMPARE(tab.button()->toolTip(), toolTip);
        // What the accessibility bus reads, not the raw "OV 🔴3".
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(tab.button());
        // The query may return null, and the checks below dereference the result.
        QVERIFY(spoken);
        // QTEST looks up the expected value in the "spokenName" column itself, which is why that
        // column has no QFETCH above.
        QTEST(spoken->text(QAccessible::Name), "spokenName");
        QVERIFY(!spoken->text(QAccessible::Description).isEmpty());
    }

    void placeAtRightEdge_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("preferredY");
        QTest::addColumn<QPoint>("expected");
        // The tab's right side meets the area's: x = 0 + 1920 - 58 = 1862. The preferred y of 468
        // fits and is kept.
        QTest::newRow("middle") << QRect(0, 0, 1920, 1040) << 468 << QPoint(1862, 468);
        QTest::newRow("above the area") << QRect(0, 0, 1920, 1040) << -20 << QPoint(1862, 0);
        // The lowest y that keeps the whole tab inside is 1040 - 64 = 976, so 1030 is pulled up to
        // it.
        QTest::newRow("below the area") << QRect(0, 0, 1920, 1040) << 1030 << QPoint(1862, 976);
        // The area's own origin counts: its right edge is -1280 + 1280 = 0, so x = -58, and 300
        // lies between the limits 24 and 24 + 1000 - 64 = 960.
        QTest::newRow("monitor left of the primary")
            << QRect(-1280, 24, 1280, 1000) << 300 << QPoint(-58, 300);
    }
    void placeAtRightEdge()
    {
        QFETCH(QRect, area);
        QFETCH(int, preferredY);
        QFETCH(QPoint, expected);
        EdgeTab tab;
        tab.placeAtRightEdge(area, preferredY);
        QCOMPARE(tab.pos(), expected);
        QCOMPARE(tab.geometry(), QRect(expected, QSize(58, 64)));
        // Placing only moves the tab; showing it is left to the caller.
        QVERIFY(tab.isHidden());
    }

    void eachClickAsksForRestore()
    {
        EdgeTab tab;
        tab.placeAtRightEdge(QRect(0, 0, 1920, 1040), 468);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QSignalSpy restore(&tab, &EdgeTab::restoreRequested);
        QTest::mouseClick(tab.button(), Qt::LeftButton);
        QCOMPARE(restore.count(), 1);
        // The tab is not hidden or rebuilt in between: the request is made per click, not once per
        // showing.
        QTest::mouseClick(tab.button(), Qt::LeftButton);
        QCOMPARE(restore.count(), 2);
    }

    // The pointer that clicked the tab was on its button when the tab went
    // away; where the system sends no leave for a hidden window (Windows,
    // here the offscreen platform), the button would come back in its hover
    // colour at the next stash.
    void comesBackWithoutHover()
    {
        EdgeTab tab;
        tab.placeAtRightEdge(QRect(0, 0, 1920, 1040), 468);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        // What Qt marks when the pointer enters the button.
        tab.button()->setAttribute(Qt::WA_UnderMouse);
        QVERIFY(tab.button()->underMouse());
        tab.hide();
        QVERIFY(!tab.button()->underMouse());
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QVERIFY(!tab.button()->underMouse());
        QStyleOptionButton option;
        // initFrom() turns underMouse() into State_MouseOver, the flag a style reads to paint
        // hover, so this checks what would be drawn and not just the attribute.
        option.initFrom(tab.button());
        QVERIFY(!(option.state & QStyle::State_MouseOver));
    }
};

// The class is declared in a source file, so its moc output has to be included below it for
// Q_OBJECT to link.
QTEST_MAIN(TestEdgeTab)
#include "tst_edge_tab.moc"
