#!/usr/bin/env bash
# Start to first frame of the Windows program under Wine, against a bare Qt
# window under Wine in the same run: the cross build's startup_probe.exe
# ("bare": an empty QWidget; "bare-tool": the same with the window's flags;
# "window": the real window with the shipped
# master), each ending right after its first paint, timed by hyperfine as
# whole processes.
#
#   bash bench/wine_startup.sh [<cross build folder, default build-windows>]
#
# Needs the cross build and its deploy folder (bash scripts/windows.sh), Wine,
# Xvfb, hyperfine and python3. The probe runs from a copy of the deploy folder
# (the Qt libraries and plugins the program ships, its master) in a throwaway
# prefix on a virtual X server; the prefix's wineserver is kept running
# between the runs, as Windows keeps its own services. Both use the
# DirectWrite font engine, which the program chooses for itself on Windows:
# given on the command line, as Wine passes no QT_* variable of the
# environment on to a Windows process.
# RUNS (default 15) and WARMUP (default 2) set hyperfine's counts; about two
# minutes with the defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-windows}" && pwd)
probe=$build/bin/startup_probe.exe
deploy=$build/deploy
runs=${RUNS:-15}
warmup=${WARMUP:-2}
for f in "$probe" "$deploy/orvi-tickora.exe"; do
    [[ -f $f ]] || { echo "no $f: run bash scripts/windows.sh first" >&2; exit 2; }
done
loader=/usr/lib/wine/wine64
[[ -x $loader ]] || loader=$(command -v wine64)
wineserver="$(dirname "$loader")/wineserver"
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)
for tool in Xvfb hyperfine python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tickora-wine-bench.XXXXXX")
xvfb=""
cleanup() {
    WINEPREFIX=$work/prefix "$wineserver" -k >/dev/null 2>&1 || true
    [[ -z $xvfb ]] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp -noreset 3>"$work/displayfd" \
    >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number <"$work/displayfd"
export DISPLAY=":$number"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
"$loader" wineboot -i >/dev/null 2>&1
"$wineserver" -w
"$wineserver" -p # stays up between the runs

mkdir "$work/app"
cp -r "$deploy/." "$work/app/"
cp "$probe" "$work/app/"
exe="$work/app/startup_probe.exe"
platform="-platform windows:fontengine=directwrite"
# shellcheck disable=SC2086 # the platform is two arguments
"$loader" "$exe" window $platform || { echo "the probe does not start under Wine" >&2; exit 1; }

# The probe ends at its first frame without taking its tray icon away; Wine's
# tray lets go of an icon whose owner is gone only on its next 2-second
# check, and a start before that waits for it. Each run starts after a
# pause, untimed, as a real start comes long after the last one ended.
timeout --kill-after=10 1200 hyperfine -N --warmup "$warmup" --runs "$runs" --prepare "sleep 2.5" \
    --export-json "$work/startup.json" \
    -n "bare Qt window (Wine)" "$loader $exe bare $platform" \
    -n "bare Qt tool window (Wine)" "$loader $exe bare-tool $platform" \
    -n "ORVI Tickora window (Wine)" "$loader $exe window $platform"

python3 - "$work/startup.json" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
bare, tool, window = results
for r in results:
    print(f"{r['command']}: {r['mean'] * 1000:.0f} ± {r['stddev'] * 1000:.0f} ms")
for name, base in (("bare", bare), ("bare tool window", tool)):
    ratio = window["mean"] / base["mean"]
    # The ratio's spread from both relative deviations.
    spread = ratio * ((window["stddev"] / window["mean"]) ** 2 + (base["stddev"] / base["mean"]) ** 2) ** 0.5
    print(f"window / {name}: {ratio:.2f} ± {spread:.2f}")
EOF
