#!/usr/bin/env bash
# Runs a Windows Qt Test program that needs a display under Wine: a virtual
# X server of its own (Xvfb picks a free display) and a throwaway prefix
# made while that display is set (so Wine has its tray); then everything is
# ended and removed. The program chooses its Qt platform as the widget
# does; WINE_LOOK_PLATFORM chooses another (e.g. windows:fontengine=gdi).
# Wine hands no QT_* variable of the Unix environment to a Windows
# process; WINEQT_QPA_PLATFORM reaches it as QT_QPA_PLATFORM.
#
#   wine_look.sh <qt prefix> <program.exe> [arguments…]
#
# Exits 77 (skipped) when Wine or Xvfb is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
qt=$1 program=$2
shift 2

loader=/usr/lib/wine/wine64
[[ -x $loader ]] || loader=$(command -v wine64 || true)
[[ -n $loader ]] || { echo "skipped: no wine64"; exit 77; }
wineserver="$(dirname "$loader")/wineserver"
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)
command -v Xvfb >/dev/null || { echo "skipped: no Xvfb"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/wine-look.XXXXXX")
xvfb=""
cleanup() {
    if [[ -d $work/prefix ]]; then
        WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
        WINEPREFIX=$work/prefix "$wineserver" -w 2>/dev/null || true
    fi
    if [[ -n $xvfb ]]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display it took to the descriptor it is given; the pipe
# is held open for reading and writing so that nothing blocks if it fails.
mkfifo "$work/display"
exec 4<>"$work/display"
Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
number=""
if ! read -r -t 60 -u 4 number || [[ -z $number ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
exec 4<&-
export DISPLAY=:$number
unset QT_QPA_PLATFORM WINEQT_QPA_PLATFORM
if [[ -n ${WINE_LOOK_PLATFORM:-} ]]; then
    export WINEQT_QPA_PLATFORM=$WINE_LOOK_PLATFORM
fi
echo "display $DISPLAY, platform ${WINE_LOOK_PLATFORM:-as the program chooses}"

# run_under_wine.sh makes the prefix on first use, now with the display.
set +e
bash "$here/run_under_wine.sh" "$qt" "$work/prefix" "$program" "$@"
rc=$?
set -e
exit $rc
