#!/usr/bin/env bash
# Pictures of both centres for the README, from a real run under Xvfb
# against the sample service (with a short feed interval so items exist).
# Usage: centre_screenshots.sh <bin dir> <output dir>
set -euo pipefail
bin=$1 out=$2
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=($!)
read -r number <"$work/displayfd"
export DISPLAY=":$number" XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
"$bin/orivex-sample-service" --port 0 --feed-interval-seconds 60 >"$work/service.out" &
pids+=($!)
for _ in $(seq 100); do grep -q '^PORT ' "$work/service.out" && break; sleep 0.1; done
export TICKORA_SERVICE_ORIGIN="http://127.0.0.1:$(awk '/^PORT /{print $2}' "$work/service.out")"
"$bin/orvi-tickora" >/dev/null 2>&1 &
pids+=($!)
main=""
for _ in $(seq 300); do
  main=$(xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' 2>/dev/null | head -n1 || true)
  [ -n "$main" ] && break; sleep 0.1
done
sleep 3 # the first polls: IR after 1.2 s, news after 1.8 s
eval "$(xdotool getwindowgeometry --shell "$main")"
shoot() { # window name, file
  local d=""
  for _ in $(seq 100); do d=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true); [ -n "$d" ] && break; sleep 0.1; done
  sleep 1.5
  import -window "$d" "$2"
  xdotool windowactivate --sync "$d" key Escape 2>/dev/null || xdotool key Escape
  sleep 0.5
}
# The news button opens the news centre.
xdotool mousemove $((X + 12 + 70)) $((Y + HEIGHT - 13 - 20)) click 1
shoot 'ORVI Tickora｜ORIVEX NEWS' "$out/news-centre.png"
# The IR centre from the bell (nothing unread by now: the bell opens the IR centre).
xdotool mousemove $((X + 320 - 10 - 30 - 7 - 30 - 7 - 23)) $((Y + 22)) click 1
shoot 'ORVI Tickora｜重要IR' "$out/ir-centre.png"
