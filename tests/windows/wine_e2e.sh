#!/usr/bin/env bash
# The deployed Windows program end to end: run under Wine on a virtual X
# server against the Linux sample service on loopback, as a Windows user
# named "山田 太郎" who installed it in
# C:\users\山田 太郎\AppData\Local\Programs\ORVI Tickora\.
#
#   wine_e2e.sh <deploy folder> <trust_certificate.exe> [<built orvi-tickora.exe>]
#
#   TICKORA_HOST_BUILD  a Linux build folder of this tree: the sample service
#                       is its bin/orivex-sample-service (a cross build cannot
#                       build Linux programs)
#   SCREENSHOT_DIR      keeps the pictures there (made when missing)
#   TICKORA_E2E_KEEP=1  keeps the work folder (prefix, logs, registry exports)
#
# What it checks, each with a time limit and without fixed waits where a
# condition can be polled:
#   1. the window appears and paints;
#   2. typing 7203 in the search field and Enter asks the service for the
#      quote, the company is kept (quote/last_code) and the window's picture
#      changes and settles;
#   3. the settings are in HKCU\Software\ORIVEX\ORVI Tickora for Windows:
#      window/x and window/y after a drag of the header, the feeds' baselines;
#   4. the tray menu's autostart entry writes the Run value
#      "<native path of the exe>" --autostart and removes it again;
#   5. a second start hands over to the first and ends with 0: the hidden
#      window comes back, the first keeps running, one window;
#   6. an important-IR item that is new since the last run raises a balloon
#      (Wine's own tray balloon window appears) and is stored as seen;
#   7. HTTPS through Schannel: a self-signed certificate is refused (no request
#      reaches the service; the window shows why) until it is in the user's
#      ROOT store, then the service is reached.
# Exit 0 when all pass, 1 when one fails, 77 (skipped) when something it
# needs is missing.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 <deploy folder> <trust_certificate.exe> [<built orvi-tickora.exe>]" >&2
    exit 2
fi
deploy=$1 trust_exe=$2 built_exe=${3:-}
started_at=$SECONDS

skip() { echo "skipped: $*"; exit 77; }
[[ -n ${TICKORA_HOST_BUILD:-} ]] ||
    skip "TICKORA_HOST_BUILD is not set: point it at a Linux build of this tree (its bin/orivex-sample-service), e.g. TICKORA_HOST_BUILD=\$PWD/../build ctest -L wine_e2e"
service_exe=$TICKORA_HOST_BUILD/bin/orivex-sample-service
[[ -x $service_exe ]] || skip "no sample service at $service_exe (build the Linux tree first)"
[[ -f $deploy/orvi-tickora.exe ]] ||
    skip "no deployed program in $deploy (run: bash scripts/windows.sh deploy)"
if [[ -n $built_exe && -f $built_exe && $built_exe -nt $deploy/orvi-tickora.exe ]]; then
    echo "FAIL: $deploy is older than the build's $built_exe: run bash scripts/windows.sh deploy"
    exit 1
fi
[[ -f $trust_exe ]] || skip "no $trust_exe"
loader=/usr/lib/wine/wine64
[[ -x $loader ]] || loader=$(command -v wine64 || true)
[[ -n $loader && -x $loader ]] || skip "Wine (wine64) is missing"
wineserver="$(dirname "$loader")/wineserver"
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)
[[ -n $wineserver ]] || skip "wineserver is missing"
for tool in Xvfb xdotool xwd xwininfo convert openssl faketime python3 curl iconv; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done

# A work folder whose path has a space and Japanese in it.
work=$(mktemp -d "${TMPDIR:-/tmp}/tickora e2e 作業.XXXXXX")
shots=${SCREENSHOT_DIR:-$work/shots}
mkdir -p "$shots"
pids=()
app_pid=""

say() { printf '[%3ds] %s\n' "$((SECONDS - started_at))" "$*"; }

# Ends a started process; faketime runs the service as its child, which is
# ended first.
end_process() { # pid
    local child
    for child in $(pgrep -P "$1" 2>/dev/null || true); do kill "$child" 2>/dev/null || true; done
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

cleanup() {
    local i
    if [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]]; then
        "$wineserver" -k >/dev/null 2>&1 || true
        "$wineserver" -w >/dev/null 2>&1 || true
    fi
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do end_process "${pids[i]}"; done
    if [[ -n ${TICKORA_E2E_KEEP:-} ]]; then
        echo "work folder kept: $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*"
    shoot "failure.png" || true
    for log in "$work"/*.log; do
        [[ -s $log ]] || continue
        echo "== $(basename "$log") (last lines)"
        tail -n 15 "$log"
    done
    exit 1
}

# wait_until <seconds> <command…>: runs the command every 0.2 s until it
# succeeds; fails when the time is up.
wait_until() {
    local limit=$1 end
    shift
    end=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.2
    done
}

# --- The X server ---------------------------------------------------------

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp -noreset 3>"$work/displayfd" \
    >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 display_number <"$work/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$display_number"
wait_until 20 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb does not answer"

shoot() { # file name: the whole screen
    xwd -root -silent | convert xwd:- "$shots/$1"
}

# click_at <x> <y> [button]: the pointer comes to rest before the click, so
# that Wine has seen it over the window it clicks.
click_at() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click "${3:-1}"
}

# The pointer where it covers nothing: not over the tray, so that the
# tray icon's tooltip stays away, and not over the window.
park_pointer() { xdotool mousemove 2 590; }

# --- The Wine prefix --------------------------------------------------------

user="山田 太郎"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine 8 names the profile folder after USER; WINEUSERNAME is what
# GetUserName answers.
export USER=$user WINEUSERNAME=$user LANG=C.UTF-8
# The program chooses its own platform on Windows (Wine passes no QT_*
# variable on to a Windows process; unset all the same).
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
say "making a Wine prefix for $user"
"$loader" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
"$wineserver" -w
profile="$WINEPREFIX/drive_c/users/$user"
[[ -d $profile ]] || fail "the prefix has no profile folder for $user: $(ls "$WINEPREFIX/drive_c/users")"

wine() { "$loader" "$@"; }
winpath() { echo "Z:${1//\//\\}"; }

# Without a window manager, the windows Wine leaves to one never get the
# keyboard: a click does not move the X input focus, keys sent to the root
# window are lost, and a focus set with xdotool does not activate the window
# either (Wine waits for the manager's WM_TAKE_FOCUS). Told to manage none,
# Wine activates and focuses a window on a click itself, as Windows does.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
    fail "cannot configure Wine's X11 driver"

install_dir="$profile/AppData/Local/Programs/ORVI Tickora"
mkdir -p "$install_dir"
cp -r "$deploy/." "$install_dir/"
native_exe="C:\\users\\$user\\AppData\\Local\\Programs\\ORVI Tickora\\orvi-tickora.exe"

# --- The registry, read from exports (reg query prints non-ASCII as "?") -----

settings_key='HKCU\Software\ORIVEX\ORVI Tickora for Windows'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
export_number=0

# reg_export <key>: the key exported as UTF-16 .reg; prints the file's path,
# fails when the key does not exist.
reg_export() {
    export_number=$((export_number + 1))
    local file="$work/export-$export_number.reg"
    wine reg export "$1" "$(winpath "$file")" /y >/dev/null 2>&1 || return 1
    [[ -s $file ]] || return 1
    echo "$file"
}

# reg_value <.reg file> <key path below HKEY_CURRENT_USER> <value name>:
# prints a string value as stored, a dword in decimal; fails when absent.
reg_value() {
    python3 - "$@" <<'EOF'
import re, sys
path, key, name = sys.argv[1:4]
text = open(path, 'rb').read().decode('utf-16')
section = None
wanted = 'HKEY_CURRENT_USER\\' + key
for line in text.splitlines():
    if line.startswith('[') and line.endswith(']'):
        section = line[1:-1]
        continue
    if section != wanted:
        continue
    m = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
    if not m or re.sub(r'\\(.)', r'\1', m.group(1)) != name:
        continue
    data = m.group(2)
    if data.startswith('"') and data.endswith('"'):
        print(re.sub(r'\\(.)', r'\1', data[1:-1]))
    elif data.startswith('dword:'):
        print(int(data[6:], 16))
    else:
        print(data)
    sys.exit(0)
sys.exit(1)
EOF
}

# setting <key below the settings key> <name>: the program's setting now.
setting() {
    local file
    file=$(reg_export "$settings_key\\$1") || return 1
    reg_value "$file" "Software\\ORIVEX\\ORVI Tickora for Windows\\$1" "$2"
}

setting_is() { [[ $(setting "$1" "$2" 2>/dev/null) == "$3" ]]; }

run_value() {
    local file
    file=$(reg_export "$run_key") || return 1
    reg_value "$file" 'Software\Microsoft\Windows\CurrentVersion\Run' "ORVI Tickora"
}

# --- The sample service -------------------------------------------------------

# start_service <name> <fake UTC clock or "">: sets svc_port; the log of its
# requests is $work/<name>.log. Further arguments go to the service.
start_service() {
    local name=$1 clock=$2 port=""
    shift 2
    local command=("$service_exe" --port 0 --log-requests "$@")
    if [[ -n $clock ]]; then
        command=(env TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "@$clock" "${command[@]}")
    fi
    "${command[@]}" >"$work/$name.out" 2>"$work/$name.log" &
    svc_pid=$!
    pids+=("$svc_pid")
    local end=$((SECONDS + 30))
    while [[ -z $port ]]; do
        port=$(awk '/^PORT /{print $2}' "$work/$name.out")
        [[ -n $port ]] && break
        kill -0 "$svc_pid" 2>/dev/null || fail "the sample service $name ended: $(tail -n 3 "$work/$name.log")"
        ((SECONDS < end)) || fail "the sample service $name did not start"
        sleep 0.1
    done
    svc_port=$port
    say "sample service $name on port $svc_port${clock:+ (clock $clock UTC)}"
}

stop_service() { end_process "$1"; }

logged() { grep -qF -- "$2" "$work/$1.log"; } # service name, request text

# --- The program --------------------------------------------------------------

title='^ORVI Tickora for Windows$'
# The program's windows on show (the main window, menus and popups all carry
# its title under Wine).
shown_windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null || true; }
is_shown() { shown_windows | grep -qx "$1"; }
is_hidden() { ! is_shown "$1"; }

# start_program <origin>: starts the installed program and waits for its
# window; sets app_pid and main.
start_program() {
    TICKORA_SERVICE_ORIGIN=$1 wine "$native_exe" >>"$work/program.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    main=""
    local end=$((SECONDS + 60))
    while [[ -z $main ]]; do
        main=$(shown_windows | head -n 1)
        [[ -n $main ]] && break
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared"
        ((SECONDS < end)) || fail "the window did not appear within 60 s"
        sleep 0.2
    done
    park_pointer
}

# Sets WX WY WW WH to a window's place and size.
geometry_of() {
    # shellcheck disable=SC2034 # all set by the eval
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

# Keyboard input: Wine's windows here are unmanaged (see the prefix), so a
# click activates a window and Wine gives it the X input focus itself, as a
# click does on a Windows desktop. The click goes to the window's left margin,
# where nothing reacts to it.
activate() {
    geometry_of "$1"
    click_at $((WX + 4)) $((WY + WH / 2))
    park_pointer
    wait_until 20 focused "$1" || fail "window $1 did not take the keyboard"
}
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$(($1))" ]]; }

# A digest of the window's picture below its search field (the field's
# cursor blinks).
quote_digest() {
    xwd -silent -id "$main" 2>/dev/null | convert xwd:- -crop +0+150 +repage rgb:- 2>/dev/null |
        md5sum | cut -c1-32
}

# wait_settled <seconds> <digest to differ from>: the picture has changed and
# then stayed the same for a second.
wait_settled() {
    local end=$((SECONDS + $1)) last="" same=0 now
    while ((SECONDS < end)); do
        now=$(quote_digest)
        if [[ $now != "$2" && $now == "$last" ]]; then
            same=$((same + 1))
            ((same >= 4)) && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.25
    done
    return 1
}

# search <code>: types the code into the search field and presses Enter.
search() {
    activate "$main"
    xdotool key ctrl+l ctrl+a
    xdotool type --delay 60 "$1"
    xdotool key Return
    park_pointer
}

# The tray: Wine's own tray window, top left, one icon per program, ours the
# first.
tray_icon() {
    local tray
    tray=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n 1)
    [[ -n $tray ]] || return 1
    geometry_of "$tray"
    echo "$((WX + WH / 2)) $((WY + WH / 2))"
}

# tray_menu <keys…>: opens the tray icon's menu with the right button and
# presses the keys in it. A click that opened nothing in a few seconds (a
# busy machine) is tried again.
tray_menu() {
    local x y before menu="" try end
    for try in 1 2 3 4; do
        read -r x y < <(tray_icon) || fail "no tray window"
        before=$(shown_windows)
        click_at "$x" "$y" 3
        park_pointer
        end=$((SECONDS + 8))
        while [[ -z $menu ]] && ((SECONDS < end)); do
            menu=$(comm -13 <(sort <<<"$before") <(shown_windows | sort) | head -n 1)
            [[ -n $menu ]] || sleep 0.2
        done
        [[ -n $menu ]] && break
        say "   (right-click $try on the tray icon opened no menu yet)"
    done
    [[ -n $menu ]] || fail "right-clicking the tray icon opened no menu"
    # A menu takes the keyboard as it opens.
    wait_until 20 focused "$menu" || fail "the tray menu did not take the keyboard"
    xdotool key "$@"
    wait_until 20 is_hidden "$menu" || fail "the tray menu stayed open"
}

# Wine's balloon: a window of Wine's explorer (which hosts the tray) other
# than the tray itself. The pointer is kept off the icon, so it is no
# tooltip.
balloons() {
    local tray w
    tray=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n 1)
    for w in $(xdotool search --onlyvisible --classname '^explorer\.exe$' 2>/dev/null); do
        [[ $w == "$tray" ]] || echo "$w"
    done
}
balloon_shown() { [[ -n $(balloons) ]]; }
no_balloon() { [[ -z $(balloons) ]]; }

quit_program() {
    tray_menu Up Return # the last entry: "Tickoraを終了"
    wait_until 60 program_ended || fail "the program did not end after Tickoraを終了"
    app_pid=""
}
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# --- 1. The window ------------------------------------------------------------

# The feeds change once every ten minutes at a faked clock: the IR items at
# each ten minutes, the notices five minutes later. The first run starts ten
# seconds after a notice changed; the run after it (6.) starts after the next
# IR item came and before the next notice does.
first_clock="2026-12-16 01:05:10"
second_clock="2026-12-16 01:10:10"
start_service main "$first_clock" --feed-interval-seconds 600
main_svc=$svc_pid
start_program "http://127.0.0.1:$svc_port"
say "1. the window is on show ($main)"
geometry_of "$main"
((WW >= 300 && WH >= 300)) || fail "the window is ${WW}x${WH}"
colours() { xwd -silent -id "$main" 2>/dev/null | convert xwd:- -format '%k' info: 2>/dev/null; }
painted() { (($(colours || echo 0) > 20)); }
wait_until 30 painted || fail "the window holds only $(colours) colours: nothing painted"
# The feeds' first polls come after 1.2 and 1.8 s; their baselines are set.
wait_until 60 setting_is ir baseline_initialized true || fail "no IR baseline in the registry"
wait_until 30 setting_is notice baseline_initialized true || fail "no notice baseline in the registry"
shoot 01-first-start.png

# --- 2. A search ----------------------------------------------------------------

before=$(quote_digest)
search 7203
wait_until 30 logged main "GET /api/quote?symbol=7203.T" || fail "searching 7203 asked for no quote"
wait_until 30 logged main "GET /api/stock-vote?code=7203" || fail "searching 7203 asked for no vote summary"
wait_until 30 setting_is quote last_code 7203 || fail "quote/last_code is not 7203"
wait_settled 30 "$before" || fail "the window's picture did not change and settle after the search"
price=$(curl -fsS --max-time 5 "http://127.0.0.1:$svc_port/api/quote?symbol=7203.T" |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["price"])')
geometry_of "$main"
xwd -silent -id "$main" | convert xwd:- "$shots/window.png"
shoot 02-search-7203.png
say "2. 7203 searched: the service was asked, quote/last_code is 7203 (the service's price now: $price)"

# --- 3. The settings in the registry ------------------------------------------------

geometry_of "$main"
from_x=$((WX + 60)) from_y=$((WY + 22))
xdotool mousemove "$from_x" "$from_y"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((from_x - step * 15)) $((from_y + step * 4))
    sleep 0.05
done
xdotool mouseup 1
park_pointer
moved_from() { geometry_of "$main"; [[ $WX != "$1" || $WY != "$2" ]]; }
wait_until 20 moved_from "$WX" "$WY" || fail "dragging the header did not move the window"
settled_place() {
    geometry_of "$main"
    setting_is window x "$WX" && setting_is window y "$WY"
}
wait_until 20 settled_place ||
    fail "window/x, window/y are $(setting window x || echo none), $(setting window y || echo none), the window is at $WX,$WY"
seen_count=$(setting ir seen_ids | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))') ||
    fail "no readable ir/seen_ids"
((seen_count > 0)) || fail "ir/seen_ids is empty"
say "3. registry: window/x=$WX window/y=$WY, baselines set, $seen_count IR items seen"

# --- 4. Autostart from the tray menu ----------------------------------------------------

expected_run="\"$native_exe\" --autostart"
run_value >/dev/null 2>&1 && fail "a Run value exists before switching autostart on"
tray_menu Up Up Return # "Windows起動時に自動起動", above the separator and Tickoraを終了
run_is_expected() { [[ $(run_value 2>/dev/null) == "$expected_run" ]]; }
wait_until 20 run_is_expected || fail "the Run value is [$(run_value || echo none)], not [$expected_run]"
say "4. autostart on: Run\\ORVI Tickora = $expected_run"
wait_until 30 balloon_shown && shoot 04-autostart-on.png
tray_menu Up Up Return
run_gone() { ! run_value >/dev/null 2>&1; }
wait_until 20 run_gone || fail "the Run value stayed after switching autostart off: $(run_value)"
say "4. autostart off: the Run value is gone"

# --- 5. A second start ------------------------------------------------------------------

# "−" hides the window to the tray (the header's rightmost button).
geometry_of "$main"
click_at $((WX + WW - 25)) $((WY + 22))
park_pointer
wait_until 20 is_hidden "$main" || fail "− did not hide the window"
second_started=$SECONDS
set +e
TICKORA_SERVICE_ORIGIN="http://127.0.0.1:$svc_port" timeout 60 "$loader" "$native_exe" \
    >"$work/second.log" 2>&1
second_rc=$?
set -e
((second_rc == 0)) || fail "the second start ended with $second_rc"
kill -0 "$app_pid" 2>/dev/null || fail "the first program ended with the second start"
wait_until 20 is_shown "$main" || fail "the second start did not bring the hidden window back"
park_pointer
count=$(shown_windows | wc -l)
((count == 1)) || fail "$count windows on show after the second start"
say "5. second start: ended with 0 after $((SECONDS - second_started)) s, the first window is back, one window"

# --- 6. A new IR item raises a balloon ------------------------------------------------------

quit_program
seen_before=$(setting ir seen_ids)
stop_service "$main_svc"
wait_until 40 no_balloon || fail "a balloon stayed after the program ended"
start_service next "$second_clock" --feed-interval-seconds 600
next_svc=$svc_pid
start_program "http://127.0.0.1:$svc_port"
wait_until 30 logged next "GET /api/important-ir-notices" || fail "the restarted program polled no IR"
one_more_seen() {
    python3 - "$seen_before" "$(setting ir seen_ids 2>/dev/null || echo '[]')" <<'EOF'
import json, sys
before, after = (set(json.loads(t)) for t in sys.argv[1:3])
new = after - before
sys.exit(0 if len(new) == 1 and before <= after else 1)
EOF
}
wait_until 30 one_more_seen || fail "ir/seen_ids did not gain exactly the one new item"
wait_until 30 balloon_shown || fail "no balloon for the new IR item"
shoot 06-ir-balloon.png
say "6. the new IR item is stored as seen and a balloon is on show"

# --- 7. HTTPS through Schannel ------------------------------------------------------------------

quit_program
stop_service "$next_svc"
openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,digitalSignature,keyEncipherment,keyCertSign" \
    -addext "extendedKeyUsage=serverAuth" \
    -keyout "$work/key.pem" -out "$work/cert.pem" >"$work/openssl.log" 2>&1 ||
    fail "openssl could not make a certificate"
start_service tls "" --tls-cert "$work/cert.pem" --tls-key "$work/key.pem"
tls_origin="https://127.0.0.1:$svc_port"
curl -fsS --max-time 5 --cacert "$work/cert.pem" "$tls_origin/api/quote?symbol=6758.T" >/dev/null ||
    fail "the TLS service does not answer curl"
: >"$work/tls.log" # curl's request is not the program's

# Not trusted: the search runs, nothing reaches the service.
start_program "$tls_origin"
search 6758
wait_until 30 setting_is quote last_code 6758 || fail "searching 6758 under HTTPS did not start"
# A trusted start below has its requests in within a second or two; here
# none may come for ten seconds.
sleep 10
if grep -q "GET " "$work/tls.log"; then
    fail "a request reached the service although its certificate is not trusted: $(grep "GET " "$work/tls.log" | head -n 3)"
fi
shoot 07-tls-untrusted.png
say "7. untrusted certificate: no request reached the service"
quit_program

# Trusted as a Windows user trusts one: in the current user's ROOT store.
wine "$trust_exe" "$(winpath "$work/cert.pem")" >"$work/trust.log" 2>&1 ||
    fail "trust_certificate failed"
thumbprint=$(openssl x509 -in "$work/cert.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
roots=$(reg_export 'HKCU\Software\Microsoft\SystemCertificates\Root\Certificates') ||
    fail "the user's ROOT store is empty"
iconv -f UTF-16LE -t UTF-8 "$roots" | grep -qi "Certificates\\\\$thumbprint]" ||
    fail "the certificate $thumbprint is not in the user's ROOT store"
start_program "$tls_origin"
# At start the program shows the last company again.
wait_until 30 logged tls "GET /api/quote?symbol=6758.T" || fail "the trusted service was not reached"
wait_until 30 logged tls "GET /api/stock-vote?code=6758" || fail "no vote summary over HTTPS"
wait_settled 20 "" || true
shoot 07-tls-trusted.png
say "7. trusted certificate ($thumbprint): the quote came over HTTPS"
quit_program

say "all Wine end-to-end checks passed in $((SECONDS - started_at)) s"
