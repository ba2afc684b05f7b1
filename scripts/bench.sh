#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them once, every one
# under a time limit, so the script always comes to an end: resolution,
# suggestions and master loading, number formatting, the feeds and the
# centres with Google Benchmark (medians of 5 repetitions), whole-process
# start-up with hyperfine, and the memory of repeated centre openings. About
# five minutes on a two-core machine. It ends with one table of the headline
# figures, each against its baseline from the same run (bench/bench_table.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/lib/install-deps.sh libbenchmark-dev hyperfine python3 time
BUILD_DIR=build-bench BUILD_TYPE=Release bash scripts/lib/build.sh \
  -DTICKORA_BUILD_BENCHMARKS=ON -DTICKORA_BUILD_TESTS=OFF
bin=build-bench/bin
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# What the summary table is made from.
results=$(mktemp -d)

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
step 300 hyperfine -N --warmup 5 --runs 40 --export-json "$results/startup.json" \
  -n bare "$bin/startup_probe bare" -n window "$bin/startup_probe window"
# Peak resident memory of the same start, five runs each.
for run in 1 2 3 4 5; do
  for mode in bare window; do
    kib=$(/usr/bin/time -f %M "$bin/startup_probe" "$mode" 2>&1 >/dev/null | tail -n 1)
    echo "$mode $kib" >>"$results/memory.txt"
  done
done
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
step 300 "$bin/bench_alerts" "${gbench[@]}" --benchmark_out="$results/bench_alerts.json"
step 300 "$bin/bench_centres" "${gbench[@]}" --benchmark_out="$results/bench_centres.json"
step 300 "$bin/bench_live" "${gbench[@]}"
step 300 "$bin/bench_day_history" "${gbench[@]}"
step 600 "$bin/centre_openings" 400 200

echo
echo "== Summary (medians of Google Benchmark, means of hyperfine, median peak memory)"
python3 bench/bench_table.py "$results"
rm -rf "$results"
exit $failed
