// The day's prices at their largest: 20 companies through a whole trading
// day at a 15 s refresh. How long record() takes per reply, how long the
// day takes to write and to read back at start-up, and its size on disk
// and in memory (counters: file_bytes; memory_bytes, the lists' capacity
// and the hash's nodes counted; heap_bytes, the heap's growth as glibc
// counts it, where there is glibc).
#include "market/day_history.h"
#include "market/day_store.h"
#include "market/exchange_calendar.h"
#include "run_limit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tickora::market;

namespace {

constexpr int kCompanies = 20;
constexpr int kInterval = 15;
const QDate kDay(2026, 12, 16);

QString codeOf(int i)
{
    return QString::number(1301 + i * 7);
}

QDateTime tokyo(int second)
{
    return QDateTime(kDay, QTime::fromMSecsSinceStartOfDay(second * 1000), QTimeZone(9 * 3600))
        .toUTC();
}

// Feeds a whole day of replies for every company into `history`, the
// clock stepped through `now`, up to `until` (a second of the day);
// returns the number of replies.
qint64 feedDay(DayHistory& history, QDateTime& now, int until = 24 * 3600)
{
    qint64 replies = 0;
    QuoteReading r;
    r.prev = 2000;
    for (const Session& s : sessionsOn(kDay)) {
        const int open = s.open.msecsSinceStartOfDay() / 1000;
        const int close = s.close.msecsSinceStartOfDay() / 1000;
        for (int t = open; t < close && t <= until; t += kInterval) {
            now = tokyo(t);
            for (int c = 0; c < kCompanies; ++c) {
                r.price = 2000.0 + c + (t % 131) * 0.5;
                history.record(codeOf(c), r);
                ++replies;
            }
        }
        if (close > until)
            break;
        now = tokyo(close);
        history.refreshDue();
        now = tokyo(close + 1);
        for (int c = 0; c < kCompanies; ++c) {
            history.record(codeOf(c), r);
            ++replies;
        }
    }
    return replies;
}

qint64 memoryOf(const DayHistory& history)
{
    // Each hash node: the code's QString and its 16-byte-rounded payload,
    // the series, and the span's entry and offset byte.
    qint64 bytes = 0;
    for (int c = 0; c < kCompanies; ++c) {
        const DaySeries* s = history.series(codeOf(c));
        if (!s)
            continue;
        bytes += s->points.capacity() * qint64(sizeof(DayPoint)) + 16; // the list's header
        bytes += qint64(sizeof(QString) + 32 + sizeof(DaySeries) + 1);
    }
    return bytes + 128 * 2; // the hash's own data and its span
}

void BM_RecordPerReply(benchmark::State& state)
{
    QTemporaryDir dir;
    qint64 replies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDateTime now = tokyo(8 * 3600);
        auto history = std::make_unique<DayHistory>(dir.path(), [&now] { return now; });
        history->setIntervalSeconds(kInterval);
        state.ResumeTiming();
        replies += feedDay(*history, now);
        state.PauseTiming();
        history.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(replies);
}
BENCHMARK(BM_RecordPerReply)->Unit(benchmark::kMillisecond);

// save(): the whole day written, after a reply that moved the last point.
void BM_SaveDay(benchmark::State& state)
{
    QTemporaryDir dir;
    QDateTime now = tokyo(8 * 3600);
#if defined(__GLIBC__)
    const size_t heapBefore = mallinfo2().uordblks;
#endif
    DayHistory history(dir.path(), [&now] { return now; });
    history.setIntervalSeconds(kInterval);
    history.load();
    const int lastTick = 15 * 3600 + 29 * 60 + 45;
    const qint64 replies = feedDay(history, now, lastTick);
#if defined(__GLIBC__)
    state.counters["heap_bytes"] = double(mallinfo2().uordblks - heapBefore);
#endif
    now = tokyo(lastTick + 5); // closer than 15 s: the last point moves
    QuoteReading r;
    double price = 2500;
    for (auto _ : state) {
        r.price = price += 0.5;
        history.record(codeOf(0), r);
        history.save();
    }
    qint64 points = 0;
    for (int c = 0; c < kCompanies; ++c)
        points += history.series(codeOf(c))->points.size();
    state.counters["replies"] = double(replies);
    state.counters["points"] = double(points);
    state.counters["file_bytes"] =
        double(QFileInfo(QDir(dir.path()).filePath(day_store::fileName(kDay))).size());
    state.counters["memory_bytes"] = double(memoryOf(history));
}
BENCHMARK(BM_SaveDay)->Unit(benchmark::kMillisecond);

void BM_LoadDay(benchmark::State& state)
{
    QTemporaryDir dir;
    QDateTime now = tokyo(8 * 3600);
    {
        DayHistory history(dir.path(), [&now] { return now; });
        history.setIntervalSeconds(kInterval);
        history.load();
        feedDay(history, now);
        history.save();
    }
    now = tokyo(16 * 3600);
    qint64 points = 0;
    for (auto _ : state) {
        DayHistory history(dir.path(), [&now] { return now; });
        history.load();
        points = 0;
        for (int c = 0; c < kCompanies; ++c)
            points += history.series(codeOf(c))->points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_LoadDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const tickora::bench::RunLimit limit(std::chrono::minutes(5), "bench_day_history");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
