#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Windows autostart layer is cross-compiled and run under Wine.
bash scripts/install-deps.sh wine64 g++-mingw-w64-x86-64
bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
