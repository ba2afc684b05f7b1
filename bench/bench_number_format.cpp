/*
 * Times single calls that read a number from text or JSON and that format one as text; the
 * formatting loops move their argument on each pass, and that addition is timed too.
 */
#include "core/number_format.h"
#include "run_limit.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {
// Linked with benchmark_main, so the bound is armed before main runs.
const tickora::bench::RunLimit kLimit(std::chrono::minutes(5), "bench_number_format");
} // namespace

using namespace tickora::core;

namespace {

void BM_NumFromText(benchmark::State& state)
{
    // Two spaces on each side put the handling of padding into the measured call.
    const QString text = QStringLiteral("  12345678.9  ");
    for (auto _ : state)
        benchmark::DoNotOptimize(readNumber(text));
}
BENCHMARK(BM_NumFromText);

void BM_NumFromJson(benchmark::State& state)
{
    const Json value = 2850.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(readNumber(value));
}
BENCHMARK(BM_NumFromJson);

void BM_FormatPrice(benchmark::State& state)
{
    double v = 1234.567;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatPrice(v));
        // A new argument each pass keeps the call from being hoisted out of the loop.
        v += 0.01;
    }
}
BENCHMARK(BM_FormatPrice);

void BM_FormatPct(benchmark::State& state)
{
    double v = -1.2345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatPct(v));
        // Starts negative and turns positive after 1235 steps, so longer runs cover both signs.
        v += 0.001;
    }
}
BENCHMARK(BM_FormatPct);

void BM_FormatVotePct(benchmark::State& state)
{
    double v = 33.333333;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatVotePct(v));
        // Passes 100 after 667 steps.
        v += 0.1;
    }
}
BENCHMARK(BM_FormatVotePct);

} // namespace
