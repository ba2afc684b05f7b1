#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with the given extra
# CMake arguments.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
