#!/usr/bin/env bash
# Runs one Windows test program under Wine: CMake's emulator for the tests of
# a Windows cross build.
#
#   run_under_wine.sh <qt prefix> <wine prefix> <program.exe> [arguments…]
#
# The Qt DLLs and the MinGW runtime are found through WINEPATH, where the
# program would find them beside it once deployed. The prefix is made on
# first use and shared by every test of the build (Wine runs many processes
# in one prefix). Qt Test's output to a pipe is lost under Wine, so a Qt
# Test program writes it to a file that is shown afterwards.
#
# Wine hands a Windows process no QT_* variable of the Unix environment (the
# building machine's Qt settings would mislead a Windows Qt); WINEQT_X comes
# through as QT_X, so each QT_* the test asks for (QT_QPA_PLATFORM above
# all) is passed on that way. Wine's own background processes (wineserver,
# services.exe, …) outlive the test and keep its standard output open: the
# program's output goes to a file, so that ctest's pipe closes when the test
# ends rather than when the last of them does.
set -euo pipefail

qt=$1 prefix=$2 program=$3
shift 3

loader=/usr/lib/wine/wine64
[[ -x $loader ]] || loader=$(command -v wine64 || command -v wine)
wineserver="$(dirname "$loader")/wineserver"
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)

export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
winpath() { echo "Z:${1//\//\\}"; }
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="$(winpath "$qt/bin");$(winpath "$gcc_runtime");$(winpath "$pthread_runtime")"
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)

mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [[ ! -f $prefix/system.reg ]]; then
        "$loader" wineboot -i </dev/null >/dev/null 2>&1 || true
        "$wineserver" -w
    fi
) 9>"$prefix.lock"

out=$(mktemp "${TMPDIR:-/tmp}/wine-test.XXXXXX")
log=$(mktemp "${TMPDIR:-/tmp}/wine-log.XXXXXX")
trap 'rm -f "$out" "$log"' EXIT
set +e
if [[ $(basename "$program") == tst_* ]]; then
    "$loader" "$program" "$@" -o "$(winpath "$out"),txt" </dev/null >"$log" 2>&1
    rc=$?
    cat "$log" "$out"
else
    "$loader" "$program" "$@" </dev/null >"$log" 2>&1
    rc=$?
    cat "$log"
fi
exit $rc
