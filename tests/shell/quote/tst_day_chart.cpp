// The day chart on its own: its title and late start, the time and price
// under the pointer or a press, its empty state, its toggle and what it
// says to a screen reader.
#include "shell/quote/day_chart.h"
#include "shell/theme/style.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace tickora;
using shell::DayChart;

namespace {

constexpr int kHour = 3600;

market::DaySeries dayOf(QList<market::DayPoint> points)
{
    return {QDate(2026, 12, 16), 2350.0, std::move(points)};
}

// 9:00 2,350, 10:12 2,356.5, 11:29:45 2,360, 12:30 2,345, 15:29:45 2,340.
const market::DaySeries kDay = dayOf({{9 * kHour, 2350, true},
                                      {10 * kHour + 720, 2356.5, true},
                                      {11 * kHour + 1785, 2360, true},
                                      {12 * kHour + 1800, 2345, false},
                                      {15 * kHour + 1785, 2340, true}});

// A chart and its toggle in a window, as the quote would have them.
struct Shown {
    QWidget window;
    DayChart* chart = new DayChart;
    Shown()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(chart->toggle());
        layout->addWidget(chart);
        window.resize(320, 200);
        shell::wearSheet(&window, "main");
    }
};

} // namespace

class TestDayChart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { shell::applyTheme(shell::Theme::Light); }

    void titleAndStart_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::newRow("from the opening") << true << 9 * kHour << "本日の値動き"
                                          << "";
        QTest::newRow("two minutes late") << true << 9 * kHour + 120 << "本日の値動き"
                                          << "";
        QTest::newRow("later") << true << 9 * kHour + 135 << "本日の値動き"
                               << "9:02から";
        QTest::newRow("a past day, late") << false << 10 * kHour + 720 << "12/16の値動き"
                                          << "10:12〜10:22";
        QTest::newRow("in the afternoon") << true << 12 * kHour + 2700 << "本日の値動き"
                                          << "12:45から";
        // Ten minutes of line: on a past day it ends long before the close.
        QTest::newRow("a past day, ended early") << false << 9 * kHour << "12/16の値動き"
                                                 << "9:10まで";
        QTest::newRow("a past day, late and ended early") << false << 13 * kHour << "12/16の値動き"
                                                          << "13:00〜13:10";
        QTest::newRow("a past day to its close")
            << false << 15 * kHour + 1800 - 720 << "12/16の値動き"
            << "15:18から";
    }
    void titleAndStart()
    {
        QFETCH(bool, live);
        QFETCH(int, first);
        QFETCH(QString, title);
        QFETCH(QString, start);
        DayChart chart;
        chart.showSeries(dayOf({{first, 2350, true}, {first + 600, 2351, true}}), live);
        QCOMPARE(chart.title(), title);
        QCOMPARE(chart.lateStartText(), start);
    }

    // The time and price of the point nearest the place, left to right.
    void readoutAt_data()
    {
        QTest::addColumn<double>("at"); // of the plot's width: the day's time
        QTest::addColumn<QString>("readout");
        QTest::newRow("left of the plot") << -0.2 << "9:00 2,350円";
        QTest::newRow("10:12") << 72.0 / 330 << "10:12 2,356.5円";
        QTest::newRow("just before the break") << 148.0 / 330 << "11:29 2,360円";
        QTest::newRow("just after it") << 152.0 / 330 << "12:30 2,345円";
        QTest::newRow("right of the plot") << 1.2 << "15:29 2,340円";
    }
    void readoutAt()
    {
        QFETCH(double, at);
        QFETCH(QString, readout);
        Shown shown;
        shown.chart->showSeries(kDay, true);
        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        const QRect plot = shown.chart->plotRect();
        const QPoint place(plot.left() + int(plot.width() * at), plot.center().y());
        QCOMPARE(shown.chart->readoutAt(place), readout);
        // Hovering shows it (at the chart's edge for a place beyond it); so
        // does a press; leaving clears it.
        const QPointF inside(std::clamp(place.x(), 0, shown.chart->width() - 1), place.y());
        QCOMPARE(shown.chart->readout(), QString());
        QMouseEvent move(QEvent::MouseMove, inside, shown.chart->mapToGlobal(inside), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.chart, &move);
        QCOMPARE(shown.chart->readout(), readout);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(shown.chart, &leave);
        QCOMPARE(shown.chart->readout(), QString());
        QTest::mousePress(shown.chart, Qt::LeftButton, {}, inside.toPoint());
        QCOMPARE(shown.chart->readout(), readout);
    }

    // A refresh while the pointer rests on the chart keeps its readout.
    void aRefreshKeepsTheReadout()
    {
        Shown shown;
        shown.chart->showSeries(kDay, true);
        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        const QRect plot = shown.chart->plotRect();
        const QPoint place(plot.left() + plot.width() * 72 / 330, plot.center().y());
        QMouseEvent move(QEvent::MouseMove, QPointF(place),
                         shown.chart->mapToGlobal(QPointF(place)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(shown.chart, &move);
        QCOMPARE(shown.chart->readout(), QStringLiteral("10:12 2,356.5円"));
        market::DaySeries refreshed = kDay;
        refreshed.points.last().price = 2338;
        shown.chart->showSeries(refreshed, true);
        QCOMPARE(shown.chart->readout(), QStringLiteral("10:12 2,356.5円"));
    }

    // Without a series or a point: the calm line, nothing under the
    // pointer, no line of any colour.
    void emptyState_data()
    {
        QTest::addColumn<bool>("series");
        QTest::newRow("no company") << false;
        QTest::newRow("no point") << true;
    }
    void emptyState()
    {
        QFETCH(bool, series);
        Shown shown;
        if (series)
            shown.chart->showSeries(dayOf({}), true);
        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QVERIFY(shown.chart->isEmpty());
        const QRect plot = shown.chart->plotRect();
        QCOMPARE(shown.chart->readoutAt(plot.center()), QString());
        QMouseEvent move(QEvent::MouseMove, QPointF(plot.center()),
                         shown.chart->mapToGlobal(QPointF(plot.center())), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.chart, &move);
        QCOMPARE(shown.chart->readout(), QString());
        const QImage image = shown.chart->grab(plot).toImage();
        const shell::Palette& colours = shell::palette();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY(pixel != colours.rise.rgb() && pixel != colours.fall.rgb() &&
                        pixel != colours.flat.rgb());
            }
        }
        // A series with a point is not empty; clearing makes it so again.
        shown.chart->showSeries(kDay, true);
        QVERIFY(!shown.chart->isEmpty());
        shown.chart->clear();
        QVERIFY(shown.chart->isEmpty());
    }

    // The user's click folds and opens and says so; setOpen does not; the
    // window's folding hides the plot whatever the user chose.
    void folding()
    {
        Shown shown;
        shown.chart->showSeries(kDay, true);
        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QToolButton* toggle = shown.chart->toggle();
        QCOMPARE(toggle->parentWidget(), &shown.window);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("値動きのグラフ"));
        QVERIFY(!toggle->toolTip().isEmpty());
        QVERIFY(toggle->isCheckable() && toggle->isChecked());
        QVERIFY(shown.chart->isVisible());
        const QString openText = toggle->text();
        QSignalSpy toggled(shown.chart, &DayChart::openToggled);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.first().first().toBool(), false);
        QVERIFY(!shown.chart->isOpen());
        QVERIFY(!shown.chart->isVisible());
        QVERIFY(toggle->isVisible());
        QVERIFY(toggle->text() != openText);
        shown.chart->setOpen(true);
        QCOMPARE(toggled.size(), 1);
        QVERIFY(shown.chart->isVisible());
        QCOMPARE(toggle->text(), openText);
        shown.chart->setFoldedForRoom(true);
        QVERIFY(shown.chart->isFoldedForRoom());
        QVERIFY(!shown.chart->isVisible());
        QVERIFY(shown.chart->isOpen()); // the user's choice stays
        shown.chart->setFoldedForRoom(false);
        QVERIFY(shown.chart->isVisible());
        QCOMPARE(toggled.size(), 1);
    }

    // A toggle no window took goes with the chart.
    void anUnplacedToggleGoesWithTheChart()
    {
        QPointer<QToolButton> toggle;
        {
            DayChart chart;
            toggle = chart.toggle();
            QVERIFY(toggle);
        }
        QVERIFY(!toggle);
    }

    // The screen reader hears the chart's name and the day in words.
    void accessibleText()
    {
        DayChart chart;
        QCOMPARE(chart.accessibleName(), QStringLiteral("値動きのグラフ"));
        QList<bool> asked;
        chart.setDescriber([&asked](const market::DaySeries& series, bool today) {
            asked.append(today);
            return QStringLiteral("%1 points").arg(series.points.size());
        });
        chart.showSeries(kDay, true);
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("5 points"));
        chart.showSeries(kDay, false);
        QCOMPARE(asked.last(), false);
        chart.clear();
        QCOMPARE(chart.accessibleDescription(), QString());
    }
};

QTEST_MAIN(TestDayChart)
#include "tst_day_chart.moc"
