/*
 * Drives a header bar with mouse events and watches the three signals by which it reports a drag:
 * start, movement and finish. Spies record the signals and nothing moves the window in response,
 * so the pointer's path alone decides the expected numbers. A small window with a label and two
 * buttons supplies the places to press, some of which start a drag and some of which must not.
 */
#include "shell/header_bar.h"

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

// A window shaped like the real one's top: a header bar holding a title
// label, free space, an enabled and a disabled push button.
struct Fixture {
    // Owns all the widgets below through Qt's parent chain, so the raw pointers are valid as long
    // as the fixture lives. It is declared first because the members after it are built with it,
    // and then with the header, as parent.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    HeaderBar* header = new HeaderBar(window.get());
    QLabel* title = new QLabel(QStringLiteral("ORVI Tickora"), header);
    QPushButton* button = new QPushButton(QStringLiteral("›"), header);
    QPushButton* disabledButton = new QPushButton(QStringLiteral("−"), header);

    Fixture()
    {
        auto* outer = new QVBoxLayout(window.get());
        outer->addWidget(header);
        // Takes up the spare height, so the header keeps its own and does not fill the window.
        outer->addStretch(1);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(12, 8, 10, 8);
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(button);
        row->addWidget(disabledButton);
        button->setFixedSize(30, 28);
        disabledButton->setFixedSize(30, 28);
        disabledButton->setEnabled(false);
        window->resize(320, 120);
        window->move(200, 150);
        window->show();
    }

    // A point on the header that no child covers.
    QPoint barePoint() const
    {
        // Halfway between the title's right edge and the button's left edge, where the row's
        // stretch leaves a gap. The geometry is meaningful only after the layout has run, so the
        // tests wait for the window first.
        const QPoint p((title->geometry().right() + button->geometry().left()) / 2,
                       header->height() / 2);
        return p;
    }
};

// Delivers an event with hand-set positions, because QTest's mouse helpers take whole-pixel points
// only. `button` is the one that caused the event, none for a move; `buttons` are those held
// afterwards.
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
        // In the label row the events go to the child, and the header must still report them as
        // its own drag.
        QWidget* target = onLabel ? static_cast<QWidget*>(f.title) : f.header;
        const QPoint start = onLabel ? f.title->rect().center() : f.barePoint();
        // Makes sure that the press meets the bar itself and no child.
        if (!onLabel)
            QCOMPARE(f.header->childAt(start), nullptr);

        QSignalSpy started(f.header, &HeaderBar::dragStarted);
        QSignalSpy deltas(f.header, &HeaderBar::dragDelta);
        QSignalSpy finished(f.header, &HeaderBar::dragFinished);

        QTest::mousePress(target, Qt::LeftButton, {}, start);
        QCOMPARE(started.count(), 1);
        QTest::mouseMove(target, start + QPoint(15, 7));
        QTest::mouseMove(target, start + QPoint(11, 27));
        QTest::mouseMove(target, start + QPoint(-40, -3));
        QCOMPARE(finished.count(), 0);
        QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(-40, -3));

        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(deltas.count(), 3);
        // Each delta runs from the last position, not from the start: (11, 27) less (15, 7) gives
        // (-4, 20), and (-40, -3) less (11, 27) gives (-51, -30). The release at the last position
        // adds none.
        QCOMPARE(deltas.at(0).at(0).value<QPoint>(), QPoint(15, 7));
        QCOMPARE(deltas.at(1).at(0).value<QPoint>(), QPoint(-4, 20));
        QCOMPARE(deltas.at(2).at(0).value<QPoint>(), QPoint(-51, -30));
    }

    void clickWithoutMovementIsAWholeDrag()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy started(f.header, &HeaderBar::dragStarted);
        QSignalSpy deltas(f.header, &HeaderBar::dragDelta);
        QSignalSpy finished(f.header, &HeaderBar::dragFinished);

        // Start and finish come as a pair even without movement, so a listener that prepares on
        // the first can rely on the second.
        QTest::mouseClick(f.header, Qt::LeftButton, {}, f.barePoint());

        QCOMPARE(started.count(), 1);
        QCOMPARE(deltas.count(), 0);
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

        // The local point stays fixed while the global one moves, so the deltas must come from
        // global positions. Local ones would hardly change once a window follows the pointer.
        sendMouse(f.header, QEvent::MouseButtonPress, local, QPointF(300.4, 200.6), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(f.header, QEvent::MouseMove, local, QPointF(305.5, 200.4), Qt::NoButton,
                  Qt::LeftButton);
        sendMouse(f.header, QEvent::MouseMove, local, QPointF(305.6, 203.2), Qt::NoButton,
                  Qt::LeftButton);
        sendMouse(f.header, QEvent::MouseButtonRelease, local, QPointF(305.6, 203.2),
                  Qt::LeftButton, Qt::NoButton);

        // The positions round to (300, 201), (306, 200) and (306, 203), giving (6, -1) and (0, 3).
        // Rounding the first raw difference, 5.1 and -0.2, would give (5, 0) instead.
        QCOMPARE(deltas.count(), 2);
        QCOMPARE(deltas.at(0).at(0).value<QPoint>(), QPoint(6, -1));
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
        QSignalSpy started(f.header, &HeaderBar::dragStarted);
        QSignalSpy deltas(f.header, &HeaderBar::dragDelta);
        QSignalSpy finished(f.header, &HeaderBar::dragFinished);
        QSignalSpy clicked(f.button, &QPushButton::clicked);

        // A refused press must leave nothing behind, or the move would report a delta and the
        // release a finish.
        QTest::mousePress(target, mouseButton, {}, at);
        QTest::mouseMove(target, at + QPoint(3, 2));
        QTest::mouseRelease(target, mouseButton, {}, at);

        QCOMPARE(started.count(), 0);
        QCOMPARE(deltas.count(), 0);
        QCOMPARE(finished.count(), 0);
        // The enabled button must still receive its click, so the bar may not swallow the press.
        QCOMPARE(clicked.count(), where == QLatin1String("button") ? 1 : 0);
    }
};

QTEST_MAIN(TestHeaderBar)
#include "tst_header_bar.moc"
