#!/usr/bin/env bash
# The Debian package as a person gets it: builds it with CPack from a build
# tree, checks its file list, its control fields and its menu entry, unpacks
# it into a throwaway root and starts the unpacked program through its
# command symlink under a virtual X server, against the sample service.
# The program is up once its window is shown and its first feed poll has
# reached the service; a search for 7203 then shows that it read the company
# master beside its real path.
#
# Usage: deb_package_check.sh <cpack> <build dir> <orivex-sample-service>
#                             <application folder under the prefix> <version>
# Exit 77 (skipped) on a system without dpkg.
set -euo pipefail
cpack=$1 build=$2 service=$3 appdir=$4 version=$5

for tool in dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (not a Debian system)"; exit 77; }
done
for tool in desktop-file-validate Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/lib/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() { # last started, first ended
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  local log
  for log in cpack.log service.err app.log; do
    [ -s "$work/$log" ] && sed "s/^/  $log: /" "$work/$log" | tail -n 20
  done
  exit 1
}

# The package.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed"
deb="$work/out/orvi-tickora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/out")"
echo "ok: built $(basename "$deb")"

# Exactly the program, its master, the menu entry and the icons.
expected=(
  "./usr/bin/orvi-tickora"
  "./usr/$appdir/orvi-tickora"
  "./usr/$appdir/data/companies.json"
  "./usr/share/applications/orvi-tickora.desktop"
  "./usr/share/icons/hicolor/scalable/apps/orvi-tickora.svg"
)
read -r -a sizes < "$(dirname "$0")/../../data/icons/sizes.txt"
for size in "${sizes[@]}"; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/orvi-tickora.png")
done
dpkg-deb --contents "$deb" >"$work/contents"
diff <(printf '%s\n' "${expected[@]}" | sort) \
  <(awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort) >"$work/contents.diff" ||
  fail "the package holds other files than expected (< expected, > found):
$(cat "$work/contents.diff")"
grep -q "^l.* ./usr/bin/orvi-tickora -> \.\./" "$work/contents" ||
  fail "/usr/bin/orvi-tickora is not a relative symlink: $(grep usr/bin "$work/contents")"
echo "ok: ${#expected[@]} files, /usr/bin/orvi-tickora a relative symlink"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = orvi-tickora ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
depends=$(field Depends)
for wanted in libqt6widgets6 libqt6network6 qt6-qpa-plugins qt6-translations-l10n; do
  [[ ", $depends," == *", $wanted "* || ", $depends," == *", $wanted,"* ]] ||
    fail "Depends lacks $wanted: $depends"
done
echo "ok: Package, Version $version and Depends: $depends"

# Unpacked, the menu entry is valid and each PNG is as large as its folder says.
root=$work/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/orvi-tickora.desktop" >"$work/validate.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/validate.log")"
png_size() { # width and height from the IHDR chunk, as "WxH"
  od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8}'
}
for size in "${sizes[@]}"; do
  got=$(png_size "$root/usr/share/icons/hicolor/${size}x${size}/apps/orvi-tickora.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
echo "ok: the menu entry validates; the icons have their sizes"

# The sample service, logging each request it gets.
"$service" --port 0 --log-requests >"$work/service.out" 2>"$work/service.err" &
pids+=($!)
port=""
for _ in $(seq 100); do
  port=$(awk '/^PORT /{print $2}' "$work/service.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the sample service did not report its port"
wait_for_request() { # a request line, as a fixed string; up to $2 tenths of a second
  local _
  for _ in $(seq "$2"); do
    grep -qF "orivex-sample-service: $1" "$work/service.err" && return 0
    sleep 0.1
  done
  return 1
}

# A virtual X server, as in real_window_check.sh.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=($!)
read -r number <"$work/displayfd"
export DISPLAY=":$number"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# The unpacked program, started through the symlink with a home of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb TICKORA_SERVICE_ORIGIN="http://127.0.0.1:$port"
start=$(date +%s%N)
"$root/usr/bin/orvi-tickora" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
win=""
for _ in $(seq 300); do
  win=$(xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
[ -n "$win" ] || fail "the window did not appear"
shown=$(date +%s%N)
[ "$(readlink "/proc/$app_pid/exe")" = "$root/usr/$appdir/orvi-tickora" ] ||
  fail "the running executable is $(readlink "/proc/$app_pid/exe")"
wait_for_request "GET /api/important-ir-notices" 100 || fail "the first feed poll did not arrive"
polled=$(date +%s%N)
echo "ok: window shown after $(((shown - start) / 1000000)) ms, first feed poll after $(((polled - start) / 1000000)) ms"

# The window carries the application icon at every size.
xprop -len 1000000 -id "$win" _NET_WM_ICON >"$work/icon.txt" 2>&1 || fail "xprop: $(head -n 3 "$work/icon.txt")"
for size in "${sizes[@]}"; do
  grep -q "Icon ($size x $size)" "$work/icon.txt" || fail "no ${size}x${size} window icon"
done
echo "ok: the window icon has all ${#sizes[@]} sizes"

# 7203 typed into the search field (under the header and its label, at
# the left) is found in the master and asked for.
read -r wx wy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}END{print x, y}')
xdotool mousemove $((wx + 100)) $((wy + 106)) click 1
sleep 0.2
xdotool type --delay 30 7203
xdotool key Return
wait_for_request "GET /api/quote?symbol=7203.T" 100 ||
  fail "no quote request for 7203 after a search (the master beside the executable not read?)"
echo "ok: a search for 7203 asked for its quote"
echo "all package checks passed"
