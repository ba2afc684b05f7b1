#!/usr/bin/env bash
# The real tray under a virtual X server with trayer as the tray host: the
# icon appears, hiding the window shows the balloon, and a click on the
# icon brings the window back. Then the program is started twice more: each
# second start ends at once, one window and one tray icon remain, and a
# plain second start brings the hidden window forward.
#
# Usage: real_tray_check.sh <orvi-tickora executable>
# Exit 77 (skipped) when Xvfb, trayer or xdotool is missing.
set -euo pipefail
exe=$1
for tool in Xvfb trayer xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=($!)
read -r number <"$work/displayfd"
export DISPLAY=":$number"

trayer --edge bottom --align right --widthtype pixel --width 60 --heighttype pixel --height 30 \
  >/dev/null 2>&1 &
pids+=($!)
panel=""
for _ in $(seq 100); do
  panel=$(xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | head -n1 || true)
  [ -n "$panel" ] && break
  sleep 0.1
done
[ -n "$panel" ] || fail "trayer did not start"

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
"$exe" >"$work/app.log" 2>&1 &
pids+=($!)

main_shown() { xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' 2>/dev/null | head -n1; }
main=""
for _ in $(seq 300); do main=$(main_shown || true); [ -n "$main" ] && break; sleep 0.1; done
[ -n "$main" ] || fail "the window did not appear"

# The icon: a window of ours inside the panel.
eval "$(xdotool getwindowgeometry --shell "$panel" | sed 's/^/P_/')"
icon=""
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --classname '^orvi-tickora$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$X" -ge "$P_X" ] && [ "$Y" -ge "$P_Y" ] && [ "$X" -lt $((P_X + P_WIDTH)) ]; then
      icon=$w icon_x=$((X + WIDTH / 2)) icon_y=$((Y + HEIGHT / 2))
    fi
  done
  [ -n "$icon" ] && break
  sleep 0.1
done
[ -n "$icon" ] || fail "no tray icon in the tray"
echo "ok: the tray icon is in the tray at ($icon_x, $icon_y)"

# "−" hides the window to the tray and shows the balloon.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 320 - 10 - 15)) $((Y + 22)) click 1
balloon=""
for _ in $(seq 50); do
  for w in $(xdotool search --onlyvisible --classname '^orvi-tickora$' 2>/dev/null); do
    [ "$w" = "$icon" ] || [ "$w" = "$main" ] || balloon=$w
  done
  [ -n "$balloon" ] && break
  sleep 0.1
done
[ -z "$(main_shown || true)" ] || fail "the window is still shown"
[ -n "$balloon" ] || fail "no balloon after hiding"
echo "ok: hidden, with a balloon"

# A click on the icon brings it back.
xdotool mousemove "$icon_x" "$icon_y" click 1
for _ in $(seq 50); do [ -n "$(main_shown || true)" ] && break; sleep 0.1; done
[ -n "$(main_shown || true)" ] || fail "a click on the icon did not bring the window back"
echo "ok: a click on the icon restored the window"

# Ours in the tray, and our main windows.
icons_in_tray() {
  local n=0
  for w in $(xdotool search --onlyvisible --classname '^orvi-tickora$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$X" -ge "$P_X" ] && [ "$Y" -ge "$P_Y" ] && [ "$X" -lt $((P_X + P_WIDTH)) ]; then
      n=$((n + 1))
    fi
  done
  echo "$n"
}
second_start() { # arguments; fails unless the start ends with 0 (tst_single_instance times it)
  timeout 10 "$exe" "$@" >>"$work/second.log" 2>&1 || fail "a second start did not end ($?)"
}

# Hidden again; a start at logon leaves it hidden, a plain start shows it.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 320 - 10 - 15)) $((Y + 22)) click 1
for _ in $(seq 50); do [ -z "$(main_shown || true)" ] && break; sleep 0.1; done
[ -z "$(main_shown || true)" ] || fail "the window did not hide"
second_start --autostart
sleep 0.5
[ -z "$(main_shown || true)" ] || fail "a start at logon showed the window"
second_start
for _ in $(seq 50); do [ -n "$(main_shown || true)" ] && break; sleep 0.1; done
[ -n "$(main_shown || true)" ] || fail "a second start did not bring the window forward"
sleep 0.5
windows=$(xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' 2>/dev/null | wc -l)
[ "$windows" -eq 1 ] || fail "$windows windows after starting twice"
[ "$(icons_in_tray)" -eq 1 ] || fail "$(icons_in_tray) tray icons after starting twice"
echo "ok: started twice, one window and one tray icon; the second start ended at once"
echo "all real-tray checks passed"
