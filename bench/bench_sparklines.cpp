// What the day's sparklines add to painting the watchlist: twenty rows,
// each with a whole day's series (about 1,300 points), painted after each
// refresh (one point more on every series), against the same rows without
// series; and painted again with nothing changed (the rows' kept
// pictures).
#include "market/day_series.h"
#include "market/quote.h"
#include "run_limit.h"
#include "shell/common/day_plot.h"
#include "shell/theme/style.h"
#include "shell/watchlist/watchlist_panel.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace tickora;

namespace {

constexpr int kRows = 20;
constexpr int kStep = 15;       // seconds between points
constexpr int kOpen = 9 * 3600; // 9:00
constexpr int kMorningClose = 11 * 3600 + 1800;
constexpr int kAfternoonOpen = 12 * 3600 + 1800;
constexpr int kClose = 15 * 3600 + 1800;
constexpr int kDayPoints = 1300;

double priceAt(int row, int second)
{
    return 1000 + 100 * row + 20 * std::sin(second / (600.0 + 37 * row)) + (second % 97) / 10.0;
}

int nextSecond(int second)
{
    second += kStep;
    return second >= kMorningClose && second < kAfternoonOpen ? kAfternoonOpen : second;
}

// A day of `kDayPoints` points from 9:00, over the lunch break.
market::DaySeries dayOf(int row)
{
    market::DaySeries series{QDate(2026, 12, 16), 1000.0 + 100 * row, {}};
    int second = kOpen;
    for (int i = 0; i < kDayPoints; ++i) {
        series.points.append({second, priceAt(row, second), second != kAfternoonOpen});
        second = nextSecond(second);
    }
    return series;
}

struct List {
    shell::WatchlistPanel panel;
    QList<market::DaySeries> days;
    QStringList codes;
    QHash<QString, int> rowOf;
    QImage image;

    explicit List(bool withSeries)
    {
        shell::wearSheet(&panel, "main");
        panel.setFixedWidth(294);
        QList<QPair<QString, QString>> rows;
        for (int i = 0; i < kRows; ++i) {
            codes << QString::number(7000 + i);
            rows << qMakePair(codes.last(), QStringLiteral("会社%1").arg(i));
        }
        panel.setCompanies(rows);
        for (int i = 0; i < kRows; ++i) {
            market::QuoteReading reading;
            reading.price = 1000 + 100 * i + 12.5;
            reading.prev = 1000 + 100 * i;
            reading.change = 12.5;
            reading.changePct = 12.5 / (1000 + 100 * i) * 100;
            panel.showQuote(codes[i], reading);
            days.append(dayOf(i));
        }
        if (withSeries) {
            for (int i = 0; i < kRows; ++i)
                rowOf.insert(codes[i], i);
            panel.setDaySeries([this](const QString& code) -> const market::DaySeries* {
                const auto found = rowOf.constFind(code);
                return found == rowOf.constEnd() ? nullptr : &days[*found];
            });
        }
        panel.show();
        QCoreApplication::processEvents();
        QWidget* viewport = panel.list()->viewport();
        image = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    }

    // One point more on every series (back to the morning's day at the
    // close).
    void refresh(benchmark::State& state)
    {
        for (int i = 0; i < kRows; ++i) {
            market::DaySeries& day = days[i];
            const int second = nextSecond(day.points.last().second);
            if (second >= kClose) {
                state.PauseTiming();
                day = dayOf(i);
                state.ResumeTiming();
            }
            const int at = nextSecond(day.points.last().second);
            day.points.append({at, priceAt(i, at), true});
        }
    }

    void paint()
    {
        image.fill(Qt::transparent);
        panel.list()->viewport()->render(&image);
    }
};

void BM_PaintTwentyRowsAfterARefresh(benchmark::State& state)
{
    List list(state.range(0) != 0);
    list.paint();
    for (auto _ : state) {
        list.refresh(state);
        list.paint();
        benchmark::DoNotOptimize(list.image.constBits());
    }
}
// 0: no series; 1: every row with its day's series.
BENCHMARK(BM_PaintTwentyRowsAfterARefresh)
    ->ArgName("sparklines")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_PaintTwentyRowsUnchanged(benchmark::State& state)
{
    List list(state.range(0) != 0);
    list.paint();
    for (auto _ : state) {
        list.paint();
        benchmark::DoNotOptimize(list.image.constBits());
    }
}
BENCHMARK(BM_PaintTwentyRowsUnchanged)
    ->ArgName("sparklines")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The parts of one row's sparkline: where its points go, its lines (all of
// them, and those of the last point only), and a painter on its picture.
void BM_PlaceADay(benchmark::State& state)
{
    const market::DaySeries day = dayOf(3);
    for (auto _ : state) {
        const shell::DayPlot plot(day, QRectF(0.5, 2, 39, 31), 2);
        benchmark::DoNotOptimize(plot.high());
    }
}
BENCHMARK(BM_PlaceADay)->Unit(benchmark::kMicrosecond);

void BM_PiecesOfADay(benchmark::State& state)
{
    const market::DaySeries day = dayOf(3);
    const shell::DayPlot plot(day, QRectF(0.5, 2, 39, 31), 2);
    const qsizetype from = state.range(0) ? day.points.size() - 2 : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plot.pieces(1, from));
}
BENCHMARK(BM_PiecesOfADay)->ArgName("lastOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawPiecesOfADay(benchmark::State& state)
{
    const market::DaySeries day = dayOf(3);
    const shell::DayPlot plot(day, QRectF(0.5, 2, 39, 31), 2);
    const QList<QPolygonF> pieces = plot.pieces(1, state.range(0) ? day.points.size() - 2 : 0);
    QPixmap picture(40, 35);
    for (auto _ : state) {
        QPainter painter(&picture);
        if (state.range(0) < 2)
            shell::drawPieces(&painter, pieces, QPen(Qt::red, state.range(1) / 100.0));
    }
}
// 0: all lines; 1: the last point's; 2: only the painter; with a pen of
// 1.25 px or 1 px (Qt's quick way for lines of up to a pixel).
BENCHMARK(BM_DrawPiecesOfADay)
    ->ArgNames({"part", "pen"})
    ->Args({0, 125})
    ->Args({0, 100})
    ->Args({1, 125})
    ->Args({2, 125})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const tickora::bench::RunLimit limit(std::chrono::minutes(5), "bench_sparklines");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
