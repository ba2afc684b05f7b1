#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build, once more in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on, stopping at the first
# finding).
set -euo pipefail
cd "$(dirname "$0")/.."
# The Windows registry layers are cross-compiled and run under Wine; the
# benchmarks are built (not run) so that a broken one shows here.
bash scripts/lib/install-deps.sh wine64 g++-mingw-w64-x86-64 libbenchmark-dev
jobs=$(nproc)

bash scripts/lib/build.sh -DTICKORA_BUILD_BENCHMARKS=ON
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs")

BUILD_DIR=build-asan BUILD_TYPE=Debug bash scripts/lib/build.sh -DTICKORA_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The Windows layers are not built here: they run in their own cross build above;
# nor is the Debian package made from this build: it ships the normal one.
(cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" \
   -E 'windows_registry_under_wine|deb_package')

# The Windows program: cross-built, packaged and tested under Wine whenever a
# Qt for Windows is at hand (TICKORA_WINDOWS_QT, or the copy scripts/windows.sh
# built and cached before).
if [[ -n ${TICKORA_WINDOWS_QT:-} ||
      -f ${XDG_CACHE_HOME:-$HOME/.cache}/tickora/qt-6.4.2-mingw-w64/lib/cmake/Qt6/Qt6Config.cmake ]]; then
    bash scripts/windows.sh all
    TICKORA_HOST_BUILD=$PWD/build bash scripts/windows.sh test
else
    echo "== the Windows part is SKIPPED: no Qt for Windows at hand (set TICKORA_WINDOWS_QT to a"
    echo "   prefix or .tar.xz of one, or run 'bash scripts/windows.sh qt' to build it once)"
fi
