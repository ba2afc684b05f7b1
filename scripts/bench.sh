#!/usr/bin/env bash
# Builds the benchmarks and runs them: resolution and master loading with
# Google Benchmark, whole-process start-up with hyperfine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh libbenchmark-dev hyperfine
BUILD_DIR=build-bench BUILD_TYPE=Release bash scripts/build.sh -DTICKORA_BUILD_BENCHMARKS=ON -DTICKORA_BUILD_TESTS=OFF
bin=build-bench/bin
"$bin/bench_resolve" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
hyperfine -N --warmup 5 --runs 40 "$bin/startup_probe bare" "$bin/startup_probe window"
"$bin/bench_alerts" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
"$bin/bench_centres" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
"$bin/centre_openings" 1000
