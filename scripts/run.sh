#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled sample service on a
# free loopback port and the widget pointed at it. Without a display the
# widget runs under a virtual X server (xvfb-run). Extra arguments go to the
# sample service (for example --feed-interval-seconds 30 or --fail-ir).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/lib/install-deps.sh
bash scripts/lib/build.sh
bin=build/bin

service_out=$(mktemp)
"$bin/orivex-sample-service" --port 0 "$@" >"$service_out" &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; rm -f "$service_out"' EXIT
port=""
for _ in $(seq 100); do
  port=$(awk '/^PORT /{print $2}' "$service_out")
  [ -n "$port" ] && break
  kill -0 $service_pid 2>/dev/null || { echo "the sample service did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the sample service did not report its port" >&2; exit 1; }
export TICKORA_SERVICE_ORIGIN="http://127.0.0.1:$port"
echo "sample service at $TICKORA_SERVICE_ORIGIN"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin/orvi-tickora"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/orvi-tickora"
fi
