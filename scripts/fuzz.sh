#!/usr/bin/env bash
# Fuzzes every parser of outside input with libFuzzer.
#
#   scripts/fuzz.sh [seconds-per-target]      (default 600)
#
# Builds the fuzz targets with clang, ASan and UBSan in build-fuzz/, then
# runs each target for the given time, two at a time. Each target starts
# from its committed corpus (fuzz/corpus/<name>/, only read) and writes the
# inputs it finds to build-fuzz/fuzz-scratch/<name>/; a crashing input goes
# to build-fuzz/fuzz-artifacts/<name>/ and the log to
# build-fuzz/fuzz-logs/<name>.log. Prints the executions and the outcome
# of each target; exits non-zero when any target crashed.
#
# Environment: FUZZ_TARGETS (space-separated names, default all),
# FUZZ_JOBS (targets run at once, default 2), TICKORA_NO_INSTALL=1 to skip
# installing clang.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-600}
jobs=${FUZZ_JOBS:-2}
all_targets=$(tr '\n' ' ' <fuzz/targets.txt)
targets=${FUZZ_TARGETS:-$all_targets}

# Largest input per target: room for the replies and files each one
# stands for, without letting libFuzzer spend its time on huge inputs.
max_len() {
  case "$1" in
    number_format) echo 256 ;;
    placement) echo 64 ;;
    quote | vote) echo 4096 ;;
    feed_items | ir_reply) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

if [ "${TICKORA_NO_INSTALL:-0}" != 1 ]; then
  bash scripts/lib/install-deps.sh clang-14 libclang-rt-14-dev
fi

build=$root/build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja \
  -DTICKORA_BUILD_FUZZERS=ON -DTICKORA_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1" >/dev/null
build_targets=()
for t in $targets; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j2 --target "${build_targets[@]}"

mkdir -p "$build/fuzz-logs"
run_one() {
  local t=$1
  local scratch=$build/fuzz-scratch/$t artifacts=$build/fuzz-artifacts/$t
  mkdir -p "$scratch" "$artifacts"
  rm -f "$artifacts"/*
  # Leak checking is off: Qt keeps process-wide caches that are never
  # freed, and they would be reported as leaks.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
    "$build/bin/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$scratch" "$root/fuzz/corpus/$t" \
    >"$build/fuzz-logs/$t.log" 2>&1 || true
}
export -f run_one max_len
export build root seconds
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}

failed=0
printf '%-16s %14s  %s\n' target executions outcome
for t in $targets; do
  log=$build/fuzz-logs/$t.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  [ -n "$runs" ] || runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | grep -o '[0-9]*' || true)
  crashes=$(ls "$build/fuzz-artifacts/$t" 2>/dev/null | wc -l)
  if [ "$crashes" -gt 0 ] || ! grep -q 'Done [0-9]* runs' "$log"; then
    outcome="CRASH: $(ls "$build/fuzz-artifacts/$t" 2>/dev/null | tr '\n' ' ')(see $log)"
    failed=1
  else
    outcome="no crash"
  fi
  printf '%-16s %14s  %s\n' "$t" "${runs:-?}" "$outcome"
done
exit $failed
