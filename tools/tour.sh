#!/usr/bin/env bash
# A tour of the real widget: every surface and state as one PNG, for a person
# to look at after a change. The program runs under Xvfb (trayer is the tray
# host) against the bundled sample service, both with the clock faked to a
# trading Wednesday morning in Tokyo, each start with settings of its own.
#
# Usage: tools/tour.sh <bin dir> <out dir>
#   <bin dir>  holds orvi-tickora, orivex-sample-service and data/companies.json
#              (build/bin after a build)
#   <out dir>  receives 01-first-start.png … 22-day-after-the-close.png (made when
#              missing)
#
# TOUR_KEEP=1 keeps the work folder (settings, program and service logs).
# TOUR_THEME=light or dark starts every run in that look (default: as the
# desktop prefers, which under Xvfb is light).
# It ends with status 1 and says why when a step cannot be done (a window that
# never appears, a service that does not start); what the pictures show is for
# the person, though a few things worth a look are listed at the end as notes.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <bin dir> <out dir>" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$1" ] || { echo "tour: no folder $1" >&2; exit 2; }
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
app_exe=$bin/orvi-tickora
service_exe=$bin/orivex-sample-service
master=$bin/data/companies.json
for f in "$app_exe" "$service_exe"; do
  [ -x "$f" ] || { echo "tour: $f is missing or not executable" >&2; exit 2; }
done
[ -f "$master" ] || { echo "tour: no company master at $master" >&2; exit 2; }

# The tools, installed as the project installs its packages when one is missing.
tool_packages=(Xvfb:xvfb xdotool:xdotool trayer:trayer xwd:x11-apps identify:imagemagick
  faketime:faketime curl:curl)
missing=()
for pair in "${tool_packages[@]}"; do
  command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "tour: installing ${missing[*]}"
  bash "$here/../scripts/lib/install-deps.sh" "${missing[@]}"
fi

# 10:30 in Tokyo on Wednesday 2026-12-16, a trading day: the live refresh
# runs. The service reads it in UTC; the widget runs in Tokyo time, as its
# users do, so the times it takes from the local clock read as they would
# for them. Both name the same instant.
service_clock="2026-12-16 01:30:00"
service_tz=UTC
app_clock="2026-12-16 10:30:00"
app_tz=Asia/Tokyo
[ -e /usr/share/zoneinfo/Asia/Tokyo ] || { app_clock=$service_clock; app_tz=UTC; }

# Empty: the faked clock stands still but for the real seconds passing.
clock_rate=""

export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

work=$(mktemp -d "${TMPDIR:-/tmp}/tickora-tour.XXXXXX")
pids=()
notes=()
shots=()
app_pid=""
app_log=""

say() { printf 'tour: %s\n' "$*"; }
note() { notes+=("$*"); say "note: $*"; }

# Ends one started process: faketime starts the program as its child, and
# the child is ended first.
end_process() {
  local pid=$1 child
  for child in $(pgrep -P "$pid" 2>/dev/null || true); do kill "$child" 2>/dev/null || true; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A faketime wrapper ended so leaves its shared memory and semaphore
  # behind, named by its pid; a later wrapper given the same pid would
  # refuse to start ("sem_open: File exists").
  rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"
}

cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do end_process "${pids[i]}"; done
  if [ -n "${TOUR_KEEP:-}" ]; then
    say "work folder kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  printf 'tour: FAILED: %s\n' "$*" >&2
  if [ -n "$app_log" ] && [ -s "$app_log" ]; then
    tail -n 20 "$app_log" | sed 's/^/  program: /' >&2
  fi
  exit 1
}

# --- The X servers --------------------------------------------------------

# Starts Xvfb with a screen of the given size and trayer at its bottom right;
# sets DISPLAY.
start_display() {
  local size=$1 fifo number panel=""
  fifo=$work/displayfd.$size
  mkfifo "$fifo"
  # -noreset: otherwise the server resets whenever its last client leaves.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" \
    >"$work/xvfb.$size.log" 2>&1 &
  pids+=($!)
  read -r -t 30 number <"$fifo" || fail "Xvfb ($size) did not start"
  export DISPLAY=":$number"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb ($size) does not answer"
  trayer --edge bottom --align right --widthtype pixel --width 60 --heighttype pixel --height 30 \
    >"$work/trayer.$size.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    panel=$(xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | head -n1 || true)
    [ -n "$panel" ] && break
    sleep 0.1
  done
  [ -n "$panel" ] || fail "trayer did not start on $DISPLAY"
  say "display $DISPLAY: ${size}, trayer running"
}

# Every window on show, one id a line.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort -u || true; }

# Waits for a window whose name matches; prints its id.
wait_window() { # name pattern, seconds
  local end=$((SECONDS + ${2:-20})) w
  while [ "$SECONDS" -lt "$end" ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits for windows that were not on show before (the list from
# visible_windows); prints their ids, or nothing when none came in time.
wait_new_windows() { # before, seconds
  local end=$((SECONDS + ${2:-10})) now fresh
  while [ "$SECONDS" -lt "$end" ]; do
    now=$(visible_windows)
    fresh=$(comm -13 <(echo "$1") <(echo "$now") | grep . || true)
    if [ -n "$fresh" ]; then
      sleep 0.3 # a menu or dialog maps its parts one after the other
      comm -13 <(echo "$1") <(visible_windows) | grep . || true
      return 0
    fi
    sleep 0.1
  done
}

wait_gone() { # window id, seconds
  local end=$((SECONDS + ${2:-10}))
  while [ "$SECONDS" -lt "$end" ]; do
    xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

# Sets WX WY WW WH to a window's place and size.
geometry_of() {
  # shellcheck disable=SC2034 # all set by the eval
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

# Moves the pointer where it covers nothing and hovers over nothing.
park_pointer() { xdotool mousemove 2 2; }

click_at() { # x y [button]
  xdotool mousemove "$1" "$2"
  sleep 0.15
  xdotool click "${3:-1}"
}

# The screen, cut to the given windows with a margin around them (a margin
# of "full" keeps the whole screen).
shoot() { # file, margin, window ids…
  local name=$1 margin=$2 file=$out/$1 sw sh x0=100000 y0=100000 x1=0 y1=0 w
  shift 2
  read -r sw sh < <(xdotool getdisplaygeometry)
  for w in "$@"; do
    geometry_of "$w"
    if ((WX < 0 || WY < 0 || WX + WW > sw || WY + WH > sh)); then
      note "$name: \"$(xdotool getwindowname "$w" 2>/dev/null || true)\" (${WW}x${WH} at $WX,$WY) reaches past the ${sw}x${sh} screen"
    fi
    ((WX < x0)) && x0=$WX
    ((WY < y0)) && y0=$WY
    ((WX + WW > x1)) && x1=$((WX + WW))
    ((WY + WH > y1)) && y1=$((WY + WH))
  done
  if [ "$margin" = full ] || [ $# -eq 0 ]; then
    x0=0 y0=0 x1=$sw y1=$sh
  else
    x0=$((x0 - margin)) y0=$((y0 - margin)) x1=$((x1 + margin)) y1=$((y1 + margin))
    ((x0 < 0)) && x0=0
    ((y0 < 0)) && y0=0
    ((x1 > sw)) && x1=$sw
    ((y1 > sh)) && y1=$sh
  fi
  rm -f "$file"
  xwd -root -silent | convert xwd:- -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$file" ||
    fail "could not take $name"
  [ -s "$file" ] || fail "could not take $name"
  shots+=("$name")
  say "wrote $name ($((x1 - x0))x$((y1 - y0)))"
}

# --- The service ------------------------------------------------------------

# Starts a sample service on the port given (0: any) with the faked clock;
# sets svc_pid, svc_port and svc_log (its request log).
start_service() { # name, port, extra options…
  local name=$1 port=$2
  shift 2
  svc_log=$work/$name.log
  local monotonic=(FAKETIME_DONT_FAKE_MONOTONIC=1)
  [ -z "$clock_rate" ] || monotonic=(-u FAKETIME_DONT_FAKE_MONOTONIC)
  env "${monotonic[@]}" TZ=$service_tz faketime -f "@$service_clock$clock_rate" \
    "$service_exe" --port "$port" --log-requests "$@" >"$work/$name.out" 2>"$svc_log" &
  svc_pid=$!
  pids+=("$svc_pid")
  svc_port=""
  for _ in $(seq 200); do
    svc_port=$(awk '/^PORT /{print $2}' "$work/$name.out")
    [ -n "$svc_port" ] && break
    kill -0 "$svc_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$svc_port" ] || fail "the sample service ($name) did not start: $(tail -n 3 "$svc_log")"
  say "service $name on port $svc_port"
}

# How many requests a service's log holds for a target starting so.
requests() { grep -cF -- "GET $2" "$1" 2>/dev/null || true; }

# Waits until the log holds more than `before` requests for the target.
wait_request() { # log, target, before, seconds
  local end=$((SECONDS + ${4:-20}))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(requests "$1" "$2")" -gt "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

quote_json() { curl -fsS --max-time 5 "http://127.0.0.1:$1/api/quote?symbol=$2.T" 2>/dev/null || true; }
json_number() { sed -n "s/.*\"$2\":\(-\{0,1\}[0-9.e+-]*\).*/\1/p" <<<"$1"; }

# --- The program ------------------------------------------------------------

# A folder of settings and runtime of its own for one start.
new_profile() { # name
  profile=$work/$1
  rm -rf "$profile"
  mkdir -p "$profile/config/ORIVEX"
  mkdir -m 700 "$profile/runtime"
  settings=$profile/config/ORIVEX/"ORVI Tickora for Windows.conf"
}

# A JSON text as an INI value the way QSettings writes one: quoted, with its
# quotes and backslashes escaped.
ini_text() {
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}

# A JSON array of the codes given.
json_codes() {
  local c sep="" s="["
  for c; do s+="$sep\"$c\"" sep=", "; done
  echo "$s]"
}

# Starts the program on the profile with the service origin given and waits
# for its window; sets app_pid and main.
start_app() { # origin
  app_log=$profile/program.log
  if [ -n "${TOUR_THEME:-}" ] && ! grep -q '^\[view\]' "$settings" 2>/dev/null; then
    printf '\n[view]\ntheme=%s\n' "$TOUR_THEME" >>"$settings"
  fi
  # A clock that runs faster ($clock_rate " x180") runs the program's timers
  # as fast: the time is read through the monotonic clock too.
  local monotonic=(FAKETIME_DONT_FAKE_MONOTONIC=1)
  [ -z "$clock_rate" ] || monotonic=(-u FAKETIME_DONT_FAKE_MONOTONIC)
  env "${monotonic[@]}" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
    XDG_RUNTIME_DIR="$profile/runtime" TICKORA_SERVICE_ORIGIN="$1" TZ=$app_tz \
    faketime -f "@$app_clock$clock_rate" "$app_exe" >"$app_log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  main=""
  local end=$((SECONDS + 40))
  while [ "$SECONDS" -lt "$end" ]; do
    main=$(xdotool search --onlyvisible --name '^ORVI Tickora for Windows$' 2>/dev/null | head -n1 || true)
    [ -n "$main" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
  done
  [ -n "$main" ] || fail "the window did not appear within 40 s"
  park_pointer
}

stop_app() {
  [ -n "$app_pid" ] || return 0
  end_process "$app_pid"
  app_pid=""
  [ -z "${main:-}" ] || wait_gone "$main" 10 || fail "the window stayed after the program ended"
}

# The search field is at the same place in every state: under the header
# (44 px) and the field's label.
search_field() { geometry_of "$main"; echo "$((WX + 130)) $((WY + 106))"; }

# Types a code into the search field and presses Enter; waits until the
# service was asked for its quote and vote summary.
search() { # code, service log
  local q v x y
  q=$(requests "$2" "/api/quote?symbol=$1.T")
  v=$(requests "$2" "/api/stock-vote?code=$1")
  read -r x y < <(search_field)
  click_at "$x" "$y"
  xdotool key ctrl+a
  xdotool type --delay 80 "$1"
  sleep 0.3
  xdotool key Return
  park_pointer
  wait_request "$2" "/api/quote?symbol=$1.T" "$q" 15 || fail "searching $1 asked for no quote"
  wait_request "$2" "/api/stock-vote?code=$1" "$v" 15 || fail "searching $1 asked for no vote summary"
  sleep 2.5 # the replies drawn and the layout settled
}

# The header's buttons, from the window's right edge: − then › then the bell.
header_button() { # hide|stash|bell
  geometry_of "$main"
  case $1 in
    hide) echo "$((WX + WW - 10 - 15)) $((WY + 22))" ;;
    stash) echo "$((WX + WW - 10 - 30 - 7 - 15)) $((WY + 22))" ;;
    bell) echo "$((WX + WW - 10 - 30 - 7 - 30 - 7 - 23)) $((WY + 22))" ;;
  esac
}

# The centre of a watchlist row (0 = the first) when all n rows show, none
# held: the last row's middle is 90 px above the window's bottom (under it:
# the list's and the panel's margins, the action buttons), and a row of two
# lines is 39 px high.
row_centre() { # index, n
  geometry_of "$main"
  echo "$((WX + WW / 2)) $((WY + WH - 90 - (($2 - 1 - $1) * 39)))"
}

# A place on the day chart's line, under the quote's update line: about
# 11:00 on its time axis.
day_chart_centre() {
  geometry_of "$main"
  echo "$((WX + 120)) $((WY + 365))"
}

# Closes a dialog or centre with Escape, given the keyboard.
close_with_escape() { # window id
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key Escape
  wait_gone "$1" 5 || fail "Escape did not close window $1"
}

# --- Companies that rise and fall at the faked time ---------------------------

start_display 1920x1080
start_service main 0
main_port=$svc_port main_log=$svc_log
origin="http://127.0.0.1:$main_port"

candidates=(7203 6758 9984 8306 6861 4063 9432 7974 6501 8035 8058 6098 4502 9433 6367 7267
  8316 6902 7741 4568 6981 6594 7751 8001 9983 2914 6273 4519 6702 6954)
known=()
declare -A price pct
for c in "${candidates[@]}"; do
  j=$(quote_json "$main_port" "$c")
  p=$(json_number "$j" price)
  cp=$(json_number "$j" changePct)
  if [ -z "$p" ] || [ -z "$cp" ]; then continue; fi
  known+=("$c")
  price[$c]=$p pct[$c]=$cp
done
[ ${#known[@]} -ge 20 ] || fail "the service knows only ${#known[@]} of the sample codes"
# The biggest rise and the biggest fall, so a minute's wiggle between asking
# here and the program asking cannot turn them round.
rise=$(for c in "${known[@]}"; do echo "${pct[$c]} $c"; done | sort -g | tail -n1 | cut -d' ' -f2)
fall=$(for c in "${known[@]}"; do echo "${pct[$c]} $c"; done | sort -g | head -n1 | cut -d' ' -f2)
awk -v a="${pct[$rise]}" 'BEGIN{exit !(a > 0)}' || fail "no sample company rises at the faked time"
awk -v a="${pct[$fall]}" 'BEGIN{exit !(a < 0)}' || fail "no sample company falls at the faked time"
others=()
for c in "${known[@]}"; do [ "$c" = "$rise" ] || [ "$c" = "$fall" ] || others+=("$c"); done
say "rising: $rise (${pct[$rise]}%), falling: $fall (${pct[$fall]}%)"

# A level a little off a price, as the dialog would keep it.
level() { awk -v p="$1" -v f="$2" 'BEGIN{printf "%.1f", int(p * f)}'; }

# --- First start, searches, suggestions, the centres, the edge tab ------------

new_profile first
start_app "$origin"
first_profile=$profile
sleep 3 # the first polls of the IR and news feeds come after 1.2 s and 1.8 s
shoot 01-first-start.png 20 "$main"

search "$rise" "$main_log"
shoot 02-quote-rise.png 20 "$main"
search "$fall" "$main_log"
shoot 03-quote-fall.png 20 "$main"

before=$(visible_windows)
read -r x y < <(search_field)
click_at "$x" "$y"
xdotool key ctrl+a
xdotool type --delay 120 720
park_pointer
popup=$(wait_new_windows "$before" 4)
[ -n "$popup" ] || note "typing 720 opened no suggestion list"
# shellcheck disable=SC2086 # one id a line
shoot 04-suggestions.png 20 "$main" $popup
xdotool key Escape # closes the list
[ -z "$popup" ] || xdotool key Escape # clears the field

# "›" stashes the window to the edge tab (with the unread count still on
# it); a click on the tab brings the window back.
read -r x y < <(header_button stash)
click_at "$x" "$y"
park_pointer
tab=$(wait_window '^ORVI Tickora$' 10) || fail "› stashed to no edge tab"
sleep 0.8
shoot 13-edge-tab.png 160 "$tab"
geometry_of "$tab"
click_at $((WX + WW / 2)) $((WY + WH / 2))
park_pointer
wait_window '^ORVI Tickora for Windows$' 10 >/dev/null || fail "a click on the edge tab did not bring the window back"
sleep 0.5

# The news button (bottom left) opens the news centre. A first start counts
# the news as unread but not the IR items, and the bell opens the news centre
# while only news is unread: the news goes first, then the bell opens the IR
# centre.
geometry_of "$main"
click_at $((WX + 12 + 70)) $((WY + WH - 33))
park_pointer
centre=$(wait_window '^ORVI Tickora｜ORIVEX NEWS$' 10) || fail "the news button opened no news centre"
sleep 1.5
shoot 12-news-centre.png 20 "$main" "$centre"
close_with_escape "$centre"

read -r x y < <(header_button bell)
click_at "$x" "$y"
park_pointer
centre=$(wait_window '^ORVI Tickora｜' 10) || fail "the bell opened no centre"
case $(xdotool getwindowname "$centre") in
  *重要IR*) ;;
  *) note "the bell opened $(xdotool getwindowname "$centre"), not the IR centre" ;;
esac
sleep 1.5
shoot 11-ir-centre.png 20 "$main" "$centre"
close_with_escape "$centre"
stop_app


# --- Restart with the same settings --------------------------------------------

new_profile restart
cp "$first_profile/config/ORIVEX/ORVI Tickora for Windows.conf" "$settings"
grep -q "^last_code=$fall$" "$settings" || note "the settings keep no last_code=$fall after the first run"
q=$(requests "$main_log" "/api/quote?symbol=$fall.T")
start_app "$origin"
wait_request "$main_log" "/api/quote?symbol=$fall.T" "$q" 20 || fail "after a restart $fall was not asked for again"
sleep 2
shoot 16-restart.png 20 "$main"
stop_app

# --- A watchlist of five, one with a price alert; its row menu and dialog --------

five=("$rise" "$fall" "${others[0]}" "${others[1]}" "${others[2]}")
alerted=${others[0]}
new_profile watchlist5
cat >"$settings" <<EOF
[alerts]
prices=$(ini_text "{\"$alerted\":{\"upper\":$(level "${price[$alerted]}" 1.2),\"upperArmed\":true,\"lower\":$(level "${price[$alerted]}" 0.8),\"lowerArmed\":true}}")

[quote]
last_code=$rise

[watchlist]
codes=$(ini_text "$(json_codes "${five[@]}")")
EOF
q=$(requests "$main_log" "/api/quote?symbol=${five[4]}.T")
start_app "$origin"
wait_request "$main_log" "/api/quote?symbol=${five[4]}.T" "$q" 20 || fail "the watchlist asked for no quotes"
sleep 2
shoot 05-watchlist-5.png 20 "$main"

before=$(visible_windows)
read -r x y < <(row_centre 2 5)
click_at "$x" "$y" 3
menu=$(wait_new_windows "$before" 5)
[ -n "$menu" ] || fail "a right click on a watchlist row opened no menu"
# shellcheck disable=SC2086
shoot 08-row-menu.png 20 "$main" $menu
# The first entry is 価格アラートを設定… while the live refresh is on.
xdotool key Down Return
park_pointer
dialog=$(wait_window '^価格アラート$' 10) || fail "the row menu's first entry opened no alert dialog"
sleep 1
shoot 09-alert-dialog.png 20 "$main" "$dialog"
close_with_escape "$dialog"
stop_app

# --- Twenty rows on a small screen -------------------------------------------------

big_display=$DISPLAY
start_display 1024x600
new_profile watchlist20
cat >"$settings" <<EOF
[quote]
last_code=$rise

[watchlist]
codes=$(ini_text "$(json_codes "$rise" "$fall" "${others[@]:0:18}")")
EOF
q=$(requests "$main_log" "/api/quote?symbol=${others[17]}.T")
start_app "$origin"
wait_request "$main_log" "/api/quote?symbol=${others[17]}.T" "$q" 30 || fail "the 20-row watchlist asked for no quotes"
sleep 2
shoot 06-watchlist-20-small-screen.png full "$main"
stop_app

# Five rows, three of them held, with the portfolio's summary above them: the
# whole window, figures and buttons, has to stay on the small screen.
new_profile held-small
held=("$rise" "$fall" "${others[0]}")
cat >"$settings" <<EOF
[portfolio]
holdings=$(ini_text "{\"$rise\":{\"shares\":100,\"cost\":$(level "${price[$rise]}" 0.9)},\"$fall\":{\"shares\":300,\"cost\":$(level "${price[$fall]}" 1.1)},\"${others[0]}\":{\"shares\":1200,\"cost\":$(level "${price[${others[0]}]}" 1)}}")

[quote]
last_code=$rise

[watchlist]
codes=$(ini_text "$(json_codes "${held[@]}" "${others[1]}" "${others[2]}")")
EOF
q=$(requests "$main_log" "/api/quote?symbol=${others[2]}.T")
start_app "$origin"
wait_request "$main_log" "/api/quote?symbol=${others[2]}.T" "$q" 30 || fail "the held rows asked for no quotes"
sleep 2
shoot 17-held-rows-small-screen.png full "$main"

# A CSV of 26 records (24 companies, two bad lines), read through the tray's
# "CSVから読み込む…" (third from the bottom of its menu): the plan has to be
# readable before anything changes.
csv=$work/broker-26.csv
{
  printf '\xef\xbb\xbf証券コード,保有株数,平均取得単価\n'
  printf '%s,300,%s\n' "$rise" "$(level "${price[$rise]}" 1.05)"
  for c in "${others[@]:3:23}"; do printf '%s,100,1000\n' "$c"; done
  printf '12,100,1000\n'
  printf '%s,abc,1000\n' "${others[1]}"
} >"$csv"
panel=$(xdotool search --onlyvisible --classname '^panel$' | head -n1)
geometry_of "$panel"
before=$(visible_windows)
click_at $((WX + WW - 15)) $((WY + WH / 2)) 3
menu=$(wait_new_windows "$before" 5)
if [ -z "$menu" ]; then
  note "a right click on the tray icon opened no menu; no import plan"
else
  xdotool key Up Up Up Return
  chooser=$(wait_window '^CSVから読み込む$' 10) || fail "the tray's import entry opened no file chooser"
  sleep 1
  xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool key ctrl+a
  xdotool type --delay 20 "$csv"
  xdotool key Return
  wait_gone "$chooser" 10 || fail "the file chooser did not take $csv"
  plan=$(wait_window '^CSVから読み込む$' 10) || fail "reading $csv showed no plan"
  sleep 1
  shoot 18-import-plan.png full "$main" "$plan"
  close_with_escape "$plan"
fi

# A name that resolves to nothing: the status line says so and the list of
# candidates stays open, one click or Down and Enter from a company.
read -r x y < <(search_field)
click_at "$x" "$y"
xdotool key ctrl+a
before=$(visible_windows)
xdotool type --delay 150 "トヨダ"
sleep 0.5
xdotool key Return
park_pointer
sleep 1.5
popup=$(comm -13 <(echo "$before") <(visible_windows) | grep -vx "$main" || true)
[ -n "$popup" ] || note "after a failed search for トヨダ no suggestion list showed"
# shellcheck disable=SC2086 # one id a line
shoot 19-failed-search-suggestions.png 20 "$main" $popup
stop_app
export DISPLAY=$big_display

# --- Rows whose quotes fail ----------------------------------------------------------

# A service that knows only the rising and the falling company: the others
# in the list are known to the program but not found by the service, 9999
# is known to neither. Then the service stops and the next refresh fails
# for every row.
partial_master=$work/partial-master.json
{
  echo "["
  grep -F "\"code\":\"$rise\"" "$master" | sed 's/,\s*$//' | sed 's/$/,/'
  grep -F "\"code\":\"$fall\"" "$master" | sed 's/,\s*$//'
  echo "]"
} >"$partial_master"
start_service partial 0 --master "$partial_master"
partial_pid=$svc_pid partial_log=$svc_log
new_profile failing
cat >"$settings" <<EOF
[quote]
last_code=$rise
refresh_seconds=15

[watchlist]
codes=$(ini_text "$(json_codes "$rise" "${others[3]}" "$fall" 9999 "${others[4]}")")
EOF
start_app "http://127.0.0.1:$svc_port"
wait_request "$partial_log" "/api/quote?symbol=${others[4]}.T" 0 20 || fail "the failing rows asked for no quotes"
sleep 2
end_process "$partial_pid"
say "service partial stopped; waiting for the next refresh (every 15 s)"
sleep 18
shoot 07-failed-rows.png 20 "$main"
stop_app

# --- A price alert's balloon ------------------------------------------------------

new_profile balloon
cat >"$settings" <<EOF
[alerts]
prices=$(ini_text "{\"$rise\":{\"upper\":$(level "${price[$rise]}" 0.95),\"upperArmed\":true}}")

[watchlist]
codes=$(ini_text "$(json_codes "$rise" "$fall")")
EOF
before=$(visible_windows)
start_app "$origin"
panel=$(xdotool search --onlyvisible --classname '^panel$' | head -n1)
balloon=""
end=$((SECONDS + 20))
while [ -z "$balloon" ] && [ "$SECONDS" -lt "$end" ]; do
  for w in $(comm -13 <(echo "$before") <(visible_windows)); do
    [ "$w" = "$main" ] && continue
    geometry_of "$w"
    # Not the tray icon (inside the panel), not a sliver.
    ((WW > 60 && WH > 30)) && balloon=$w
  done
  sleep 0.2
done
[ -n "$balloon" ] || fail "no balloon after a seeded level was crossed"
sleep 0.8
shoot 10-alert-balloon.png 20 "$main" "$balloon" "$panel"
stop_app

# --- A morning of prices: the rows' lines and the day chart ---------------------------

# 09:00 to about 14:00 in Tokyo in a hundred seconds: the clock of both
# programs runs 180 times as fast, and so do the refreshes (every 15 s).
saved_clocks=("$service_clock" "$app_clock")
service_clock="2026-12-16 00:00:00" app_clock="2026-12-16 09:00:00"
[ "$app_tz" = UTC ] && app_clock=$service_clock
clock_rate=" x180"
start_service morning 0
morning_pid=$svc_pid
new_profile morning
cat >"$settings" <<EOF
[quote]
last_code=$rise
refresh_seconds=15

[watchlist]
codes=$(ini_text "$(json_codes "${five[@]}")")
EOF
start_app "http://127.0.0.1:$svc_port"
say "a morning passes (about 100 s)"
sleep 100
shoot 20-day-lines.png 20 "$main"
# The chart under the quote, pressed on its line: the time and the price
# there.
read -r x y < <(day_chart_centre)
xdotool mousemove "$x" "$y"
sleep 0.2
xdotool mousedown 1
sleep 0.6
shoot 21-day-chart-pressed.png 20 "$main"
xdotool mouseup 1
park_pointer
stop_app
end_process "$morning_pid"

# The same profile after the close: the morning's lines are still there, and
# the chart says which day it shows.
service_clock="2026-12-16 07:00:00" app_clock="2026-12-16 16:00:00"
[ "$app_tz" = UTC ] && app_clock=$service_clock
clock_rate=""
start_service evening 0
evening_pid=$svc_pid
start_app "http://127.0.0.1:$svc_port"
sleep 3
shoot 22-day-after-the-close.png 20 "$main"
stop_app
end_process "$evening_pid"
service_clock=${saved_clocks[0]} app_clock=${saved_clocks[1]}

# --- The service down, then back ------------------------------------------------------

# A free port: one the system hands out, let go again.
start_service probe 0
free_port=$svc_port
end_process "$svc_pid"
new_profile down
cat >"$settings" <<EOF
[quote]
refresh_seconds=15
EOF
start_app "http://127.0.0.1:$free_port"
sleep 2
read -r x y < <(search_field)
click_at "$x" "$y"
xdotool key ctrl+a
xdotool type --delay 80 "$rise"
sleep 0.3
xdotool key Return
park_pointer
sleep 3
shoot 14-service-down.png 20 "$main"
start_service back "$free_port"
wait_request "$svc_log" "/api/quote?symbol=$rise.T" 0 40 || fail "no live refresh reached the service once it was back"
sleep 2.5
shoot 15-service-back.png 20 "$main"
stop_app

# --- Done ----------------------------------------------------------------------------

say "${#shots[@]} pictures in $out:"
printf '%s\n' "${shots[@]}" | sort | sed 's/^/  /'
if [ ${#notes[@]} -gt 0 ]; then
  say "notes:"
  printf '  - %s\n' "${notes[@]}"
fi
