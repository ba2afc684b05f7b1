#!/usr/bin/env bash
# Cross-compiles the Windows registry layers (the Run key, the Personalize
# key) with their test programs and runs them under Wine in a throwaway
# prefix, against Wine's real registry.
#
#   tests/platform/win/test_under_wine.sh
#
# Installs wine64 and the MinGW-w64 compiler through apt-get when they are
# missing. With TICKORA_NO_INSTALL=1 it installs nothing and exits with 77
# (skipped) when either is missing. Exit 0 when every check passes, 1 when
# a check fails, 2 when a test cannot be built or started.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

find_compiler() {
    local c
    for c in x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-posix; do
        if command -v "$c" >/dev/null 2>&1; then
            command -v "$c"
            return 0
        fi
    done
    return 1
}

find_loader() {
    local c
    for c in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null || true)" \
             "$(command -v wine 2>/dev/null || true)"; do
        if [[ -n "$c" && -x "$c" ]]; then
            echo "$c"
            return 0
        fi
    done
    return 1
}

if ! find_compiler >/dev/null || ! find_loader >/dev/null; then
    if [[ "${TICKORA_NO_INSTALL:-0}" == 1 ]]; then
        echo "wine64 or the MinGW-w64 compiler is missing and installing is off: skipped"
        exit 77
    fi
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo=(sudo)
    fi
    echo "== installing wine64 and g++-mingw-w64-x86-64"
    export DEBIAN_FRONTEND=noninteractive
    if ! "${sudo[@]}" apt-get install -y --no-install-recommends wine64 g++-mingw-w64-x86-64; then
        "${sudo[@]}" apt-get update
        "${sudo[@]}" apt-get install -y --no-install-recommends wine64 g++-mingw-w64-x86-64
    fi
fi

cxx=$(find_compiler) || { echo "no MinGW-w64 compiler after installing"; exit 2; }
loader=$(find_loader) || { echo "no Wine loader after installing"; exit 2; }
wineserver="$(dirname "$loader")/wineserver"
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver 2>/dev/null || true)

work=$(mktemp -d "${TMPDIR:-/tmp}/tickora-wine.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
    if [[ -n "$wineserver" && -d "$WINEPREFIX" ]]; then
        "$wineserver" -k >/dev/null 2>&1 || true
        "$wineserver" -w >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Each layer with its own test program, all in the same prefix.
layers=(run_key personalize_key)

echo "== compiling with $cxx"
start=$SECONDS
for layer in "${layers[@]}"; do
    if ! "$cxx" -static -O1 -std=c++17 -Wall -Wextra -Werror -I "$root/src" \
            "$root/src/platform/win/$layer.cpp" "$root/tests/platform/win/${layer}_test.cpp" \
            -o "$work/${layer}_test.exe" -ladvapi32; then
        echo "compiling ${layer}_test failed"
        exit 2
    fi
done
echo "   $((SECONDS - start)) s"

mkdir -p "$WINEPREFIX"
worst=0
for layer in "${layers[@]}"; do
    echo "== running ${layer}_test under $loader (prefix $WINEPREFIX)"
    start=$SECONDS
    set +e
    timeout 300 "$loader" "$work/${layer}_test.exe" 2>"$work/wine.log"
    rc=$?
    set -e
    echo "   $((SECONDS - start)) s, exit code $rc"
    if [[ $rc -ne 0 ]]; then
        echo "== Wine's messages"
        cat "$work/wine.log"
        if [[ $rc -ne 1 ]]; then
            worst=2
        elif [[ $worst -eq 0 ]]; then
            worst=1
        fi
    fi
done
exit $worst
