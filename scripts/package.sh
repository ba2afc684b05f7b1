#!/usr/bin/env bash
# Builds the Debian package in a Release build of its own (build-pkg/, or
# $BUILD_DIR) and prints the path of the .deb. Extra arguments go to CMake.
# Install it with: sudo apt install ./build-pkg/orvi-tickora_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/lib/install-deps.sh
build_dir=${BUILD_DIR:-build-pkg}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTICKORA_BUILD_TESTS=OFF "$@"
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
(cd "$build_dir" && cpack -G DEB >/dev/null)
version=$(awk -F'"' '/^set\(CPACK_PACKAGE_VERSION /{print $2}' "$build_dir/CPackConfig.cmake")
deb="$PWD/$build_dir/orvi-tickora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "cpack made no $deb" >&2; exit 1; }
echo "$deb"
