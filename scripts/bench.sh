#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them once, every one
# under a time limit, so the script always comes to an end: resolution,
# suggestions and master loading, number formatting, the feeds and the
# centres with Google Benchmark (medians of 5 repetitions), whole-process
# start-up with hyperfine, and the memory of repeated centre openings. About
# five minutes on a two-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh libbenchmark-dev hyperfine
BUILD_DIR=build-bench BUILD_TYPE=Release bash scripts/build.sh \
  -DTICKORA_BUILD_BENCHMARKS=ON -DTICKORA_BUILD_TESTS=OFF
bin=build-bench/bin
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Each step gets a limit on top of the program's own; a step that fails or
# runs over is reported and the rest still run.
failed=0
step() {
  local limit=$1
  shift
  echo "== $*"
  if ! timeout --kill-after=10 "$limit" "$@"; then
    echo "!! failed or over ${limit}: $*"
    failed=1
  fi
}

gbench=(--benchmark_repetitions=5 --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true)
step 300 "$bin/bench_resolve" "${gbench[@]}"
step 300 "$bin/bench_number_format" "${gbench[@]}"
step 300 hyperfine -N --warmup 5 --runs 40 "$bin/startup_probe bare" "$bin/startup_probe window"
# Start-up with a twenty-company watchlist against none, each with settings
# of its own.
watch_home=$(mktemp -d)
empty_home=$(mktemp -d)
mkdir -p "$watch_home/ORIVEX"
printf '[watchlist]\ncodes="[\\"%s\\"]"\n' \
  "$(seq -s '\", \"' 1301 1320)" >"$watch_home/ORIVEX/ORVI Tickora for Windows.conf"
step 300 hyperfine -N --warmup 5 --runs 40 \
  -n "no watchlist" "env XDG_CONFIG_HOME=$empty_home $bin/startup_probe window" \
  -n "20-company watchlist" "env XDG_CONFIG_HOME=$watch_home $bin/startup_probe window"
step 300 "$bin/bench_alerts" "${gbench[@]}"
step 300 "$bin/bench_centres" "${gbench[@]}"
step 300 "$bin/bench_live" "${gbench[@]}"
step 600 "$bin/centre_openings" 400 200
exit $failed
