#!/usr/bin/env bash
# The real window under a virtual X server, driven with real pointer events:
# first place, drag, remembered place after a restart, drop beyond the right
# edge, the stash tab and the way back. With SCREENSHOT_DIR set, keeps a
# picture of the window and one of the tab.
#
# Usage: real_window_check.sh <orvi-tickora executable>
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
exe=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and tells it through a pipe.
# -noreset: the server would otherwise reset whenever its last client
# leaves, which is every restart of the program below.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$work/displayfd"
display=":$number"
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

fail() {
  echo "FAIL: $*"
  [ -f "$work/app.log" ] && sed "s/^/  app: /" "$work/app.log" | tail -n 20
  exit 1
}

start_app() {
  local attempt
  main_win=""
  # One more try when the program could not even reach the display.
  for attempt in 1 2; do
    "$exe" >"$work/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 300); do
      main_win=$(xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' 2>/dev/null | head -n1 || true)
      [ -n "$main_win" ] && break
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$main_win" ] && break
    grep -q "could not connect to display" "$work/app.log" || break
    echo "retry: the program could not reach the display"
    sleep 0.5
  done
  [ -n "$main_win" ] || fail "the window did not appear"
  sleep 0.3
}

stop_app() { kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""; }

# Top-left corner of a window as "x y".
position() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}END{print x, y}'; }
size() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print w, h}'; }

expect_position() {
  local win=$1 want=$2 got
  for _ in $(seq 30); do
    got=$(position "$win")
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "window at ($got), expected ($want)"
}

drag() { # from x y to x y, in steps, with the left button held
  xdotool mousemove "$1" "$2" mousedown 1
  local steps=10 i
  for i in $(seq 1 $steps); do
    xdotool mousemove $(( $1 + ($3 - $1) * i / steps )) $(( $2 + ($4 - $2) * i / steps ))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.3
}

# First start: the default place on a 1920-wide screen.
start_app
expect_position "$main_win" "1581 18"
echo "ok: first start at (1581, 18)"
if [ -n "${SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
  read -r w h < <(size "$main_win")
  import -window root -crop "$((w + 40))x$((h + 40))+$((1581 - 20))+0" "$SCREENSHOT_DIR/window.png"
fi

# Drag by the title: the window follows the pointer one to one.
drag 1681 36 1381 236
expect_position "$main_win" "1281 218"
echo "ok: dragged to (1281, 218)"

# Remembered after a restart.
stop_app
start_app
expect_position "$main_win" "1281 218"
echo "ok: restarted at (1281, 218)"

# A drop beyond the right edge is pulled back inside.
drag 1381 236 1881 236
expect_position "$main_win" "1600 218"
echo "ok: drop beyond the right edge pulled back to (1600, 218)"

# "›" stashes to a 58x64 tab flush with the right edge.
xdotool mousemove $((1600 + 320 - 10 - 30 - 7 - 15)) $((218 + 22)) click 1
tab=""
for _ in $(seq 50); do
  tab=$(xdotool search --onlyvisible --name '^ORVI Tickora$' 2>/dev/null | head -n1 || true)
  [ -n "$tab" ] && break
  sleep 0.1
done
[ -n "$tab" ] || fail "the edge tab did not appear"
sleep 0.3
read -r tx ty < <(position "$tab")
[ "$(size "$tab")" = "58 64" ] || fail "tab size $(size "$tab")"
[ "$tx" = 1862 ] || fail "tab at x=$tx, expected 1862"
xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' >/dev/null 2>&1 && fail "the window is still shown"
echo "ok: tab 58x64 at ($tx, $ty)"
if [ -n "${SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
  import -window root -crop "118x124+1802+$((ty - 30))" "$SCREENSHOT_DIR/edge-tab.png"
fi

# A click on the tab brings the window back where it was.
xdotool mousemove $((tx + 29)) $((ty + 32)) click 1
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' >/dev/null 2>&1 && break
  sleep 0.1
done
expect_position "$main_win" "1600 218"
echo "ok: restored from the tab at (1600, 218)"
stop_app

# A place stored near the bottom: once laid out, the whole window is inside
# the screen, and the stored place is left as it was.
conf="$XDG_CONFIG_HOME/ORIVEX/ORVI Tickora for Windows.conf"
[ -f "$conf" ] || fail "no settings file at $conf"
printf '[window]\nx=1281\ny=1000\n' >"$conf"
start_app
bottom=""
for _ in $(seq 30); do
  read -r wx wy < <(position "$main_win")
  read -r ww wh < <(size "$main_win")
  bottom=$((wy + wh))
  [ "$bottom" -le 1080 ] && [ "$wh" -gt 480 ] && break
  sleep 0.1
done
[ "$bottom" -le 1080 ] || fail "window bottom at $bottom, below the 1080-row screen"
[ "$wx" = 1281 ] || fail "window at x=$wx, expected 1281"
grep -q '^y=1000$' "$conf" || fail "the stored place changed without a move"
echo "ok: a place near the bottom shows the whole window (bottom edge at $bottom)"
stop_app
echo "all real-window checks passed"
