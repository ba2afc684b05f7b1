/*
 * Drives HeaderBar with real clicks and synthetic mouse events and watches its signals. A left
 * press on the bar or its title starts a drag, moves report steps through dragDelta, and the
 * release reports dragFinished; the bar's buttons have click signals of their own and must not
 * start a drag. Tests of fixed texts and clicks use a bare HeaderBar, while the mouse tests use
 * Fixture, whose shown window gives the positions a real place on screen. Those wait for the
 * window to be exposed before sending input.
 */
#include "shell/window/header_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using tickora::shell::HeaderBar;

namespace {

// A window shaped like the real one's top: the header bar with its title,
// an enabled button (stash) and a disabled one (hide, disabled here).
struct Fixture {
    // Members are initialised in the order they are declared, and each one below needs an earlier
    // one: the header needs the window, the label and buttons need the header. Reordering them
    // would read uninitialised pointers.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window as its child, so the raw pointers in this struct stay valid as long as
    // the window does and need no delete.
    HeaderBar* header = new HeaderBar(window.get());
    QLabel* title = header->findChild<QLabel*>(QStringLiteral("title"));
    QPushButton* button = header->stashButton();
    QPushButton* disabledButton = header->hideButton();

    Fixture()
    {
        auto* outer = new QVBoxLayout(window.get());
        outer->addWidget(header);
        // The stretch takes the spare height, which keeps the bar at the top of the 120 px window.
        outer->addStretch(1);
        disabledButton->setEnabled(false);
        window->resize(320, 120);
        window->move(200, 150);
        window->show();
    }

    // A point on the header that no child covers: inside its left margin.
    QPoint barePoint() const { return QPoint(4, header->height() / 2); }
};

// Sends one event straight to the widget with the exact local and global positions given. QTest's
// mouse functions take whole-pixel QPoints, so fractional positions need this way in. sendEvent()
// is synchronous, so the event can live on the stack.
void sendMouse(QWidget* target, QEvent::Type type, QPointF local, QPointF global,
               Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestHeaderBar : public QObject {
    Q_OBJECT
private slots:
    void initialState()
    {
        HeaderBar header;
        QCOMPARE(header.objectName(), QStringLiteral("header"));
        QCOMPARE(header.cursor().shape(), Qt::SizeAllCursor);
        QCOMPARE(header.findChild<QLabel*>(QStringLiteral("logo"))->text(), QStringLiteral("OV"));
        QCOMPARE(header.findChild<QLabel*>(QStringLiteral("title"))->text(),
                 QStringLiteral("ORVI Tickora"));
        const QList<QPushButton*> buttons =
            header.findChildren<QPushButton*>(QStringLiteral("headerButton"));
        // The three buttons share one object name, so the search returns them all, and comparing
        // lists also pins their order: bell, stash, hide.
        QCOMPARE(buttons, QList<QPushButton*>(
                              {header.bellButton(), header.stashButton(), header.hideButton()}));
        QCOMPARE(header.bellButton()->text(), QStringLiteral("🔔"));
        QCOMPARE(header.bellButton()->toolTip(), QStringLiteral("重要IR"));
        QCOMPARE(header.bellButton()->size(), QSize(46, 28));
        QCOMPARE(header.stashButton()->text(), QStringLiteral("›"));
        QCOMPARE(header.stashButton()->toolTip(), QStringLiteral("画面右端へ収納"));
        QCOMPARE(header.hideButton()->text(), QStringLiteral("−"));
        QCOMPARE(header.hideButton()->toolTip(), QStringLiteral("タスクトレイへ収納"));
    }

    void buttonsAskAndTheBellShowsCounts()
    {
        HeaderBar header;
        QSignalSpy bell(&header, &HeaderBar::bellClicked);
        QSignalSpy stash(&header, &HeaderBar::stashClicked);
        QSignalSpy hide(&header, &HeaderBar::hideClicked);
        header.bellButton()->click();
        header.stashButton()->click();
        // Clicked twice so that its count differs from its neighbours' and a stash signal wired to
        // another button would show.
        header.stashButton()->click();
        header.hideButton()->click();
        QCOMPARE(bell.size(), 1);
        QCOMPARE(stash.size(), 2);
        QCOMPARE(hide.size(), 1);

        // Arbitrary strings: the bar shows what it is handed, and the caller does the wording and
        // counting.
        header.setBell(QStringLiteral("🔔3"), QStringLiteral("tip"), QStringLiteral("spoken"));
        QCOMPARE(header.bellButton()->text(), QStringLiteral("🔔3"));
        QCOMPARE(header.bellButton()->toolTip(), QStringLiteral("tip"));
        QCOMPARE(header.bellButton()->accessibleName(), QStringLiteral("spoken"));
    }

    void dragReportsDeltasFromThePreviousPosition_data()
    {
        QTest::addColumn<bool>("onLabel");
        QTest::newRow("title label") << true;
        QTest::newRow("bare bar") << false;
    }
    void dragReportsDeltasFromThePreviousPosition()
    {
        QFETCH(bool, onLabel);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The title covers part of the bar, so a press that lands on the label has to drag just as
        // one on the bar itself does.
        QWidget* target = onLabel ? static_cast<QWidget*>(f.title) : f.header;
        const QPoint start = onLabel ? f.title->rect().center() : f.barePoint();
        // Guards the premise of this row: if the layout's margin shrank, the point could fall on a
        // child and the bare bar would go untested.
        if (!onLabel)
            QCOMPARE(f.header->childAt(start), nullptr);

        QSignalSpy deltas(f.header, &HeaderBar::dragDelta);
        QSignalSpy finished(f.header, &HeaderBar::dragFinished);

        QTest::mousePress(target, Qt::LeftButton, {}, start);
        // The offsets are all from the start point, while the signal reports steps from the last
        // position: (11, 27) - (15, 7) = (-4, 20), then (-40, -3) - (11, 27) = (-51, -30). The
        // steps add up to (-40, -3), the whole way moved.
        QTest::mouseMove(target, start + QPoint(15, 7));
        QTest::mouseMove(target, start + QPoint(11, 27));
        // On the bare bar this is x = 4 - 40 = -36, left of the bar: a drag goes on when the
        // pointer leaves it.
        QTest::mouseMove(target, start + QPoint(-40, -3));
        QCOMPARE(finished.count(), 0);
        // Released where the last move ended, so no fourth step is due.
        QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(-40, -3));

        QCOMPARE(finished.count(), 1);
        QCOMPARE(deltas.count(), 3);
        QCOMPARE(deltas.at(0).at(0).value<QPoint>(), QPoint(15, 7));
        QCOMPARE(deltas.at(1).at(0).value<QPoint>(), QPoint(-4, 20));
        QCOMPARE(deltas.at(2).at(0).value<QPoint>(), QPoint(-51, -30));
    }

    void clickWithoutMovementIsAWholeDrag()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy deltas(f.header, &HeaderBar::dragDelta);
        QSignalSpy finished(f.header, &HeaderBar::dragFinished);

        QTest::mouseClick(f.header, Qt::LeftButton, {}, f.barePoint());

        QCOMPARE(deltas.count(), 0);
        // The end is reported even when nothing moved, so whoever handles dragFinished can't count
        // on a dragDelta before it.
        QCOMPARE(finished.count(), 1);
    }

    // Pointer positions may be fractional on scaled screens; the bar works in
    // whole pixels, so each step is measured between rounded positions.
    void positionsAreRoundedToWholePixels()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy deltas(f.header, &HeaderBar::dragDelta);
        const QPointF local = f.barePoint();

        // The local position stays the same in all four events and only the global one changes, so
        // steps measured from local positions would come out as zero.
        sendMouse(f.header, QEvent::MouseButtonPress, local, QPointF(300.4, 200.6), Qt::LeftButton,
                  Qt::LeftButton);
        // As Qt delivers a move: no button changed, and the held one is in the buttons state.
        sendMouse(f.header, QEvent::MouseMove, local, QPointF(305.5, 200.4), Qt::NoButton,
                  Qt::LeftButton);
        sendMouse(f.header, QEvent::MouseMove, local, QPointF(305.6, 203.2), Qt::NoButton,
                  Qt::LeftButton);
        sendMouse(f.header, QEvent::MouseButtonRelease, local, QPointF(305.6, 203.2),
                  Qt::LeftButton, Qt::NoButton);

        QCOMPARE(deltas.count(), 2);
        // The press rounds to (300, 201) and the first move to (306, 200), giving (6, -1). Cutting
        // off the fractions, or rounding the raw difference (5.1, -0.2), would give (5, 0).
        QCOMPARE(deltas.at(0).at(0).value<QPoint>(), QPoint(6, -1));
        // (305.6, 203.2) rounds to (306, 203), so the step is (0, 3). Both steps sum to (6, 2),
        // exactly the distance between the rounded ends, so no error builds up over a long drag.
        QCOMPARE(deltas.at(1).at(0).value<QPoint>(), QPoint(0, 3));
    }

    void pressesThatStartNoDrag_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::newRow("left on a push button") << QStringLiteral("button") << Qt::LeftButton;
        // A disabled button passes the press on to the bar underneath.
        QTest::newRow("left on a disabled push button")
            << QStringLiteral("disabledButton") << Qt::LeftButton;
        // "bar" matches no branch below and keeps the defaults, the header and its bare point.
        QTest::newRow("right on the bar") << QStringLiteral("bar") << Qt::RightButton;
        QTest::newRow("middle on the label") << QStringLiteral("label") << Qt::MiddleButton;
    }
    void pressesThatStartNoDrag()
    {
        QFETCH(QString, where);
        QFETCH(Qt::MouseButton, mouseButton);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QWidget* target = f.header;
        QPoint at = f.barePoint();
        if (where == QLatin1String("button")) {
            target = f.button;
            at = f.button->rect().center();
        } else if (where == QLatin1String("disabledButton")) {
            target = f.disabledButton;
            at = f.disabledButton->rect().center();
        } else if (where == QLatin1String("label")) {
            target = f.title;
            at = f.title->rect().center();
        }
        // The spies are attached before the press, so a step or an end reported at any stage of
        // the gesture is counted.
        QSignalSpy deltas(f.header, &HeaderBar::dragDelta);
        QSignalSpy finished(f.header, &HeaderBar::dragFinished);
        QSignalSpy clicked(f.button, &QPushButton::clicked);

        QTest::mousePress(target, mouseButton, {}, at);
        QTest::mouseMove(target, at + QPoint(3, 2));
        // A release must stay silent too when no drag was started, or dragFinished would be
        // reported without a beginning.
        QTest::mouseRelease(target, mouseButton, {}, at);

        QCOMPARE(deltas.count(), 0);
        QCOMPARE(finished.count(), 0);
        // The enabled button still gets its click, since press and release both land on its
        // centre; the other rows never touch it.
        QCOMPARE(clicked.count(), where == QLatin1String("button") ? 1 : 0);
    }
};

// Supplies main() with a QApplication, which the widgets above need before they can be built.
QTEST_MAIN(TestHeaderBar)
#include "tst_header_bar.moc"
