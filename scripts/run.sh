#!/usr/bin/env bash
# Installs what is missing, builds, and starts the widget. Without a display
# it runs under a virtual X server (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exe=build/bin/orvi-tickora
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"
fi
