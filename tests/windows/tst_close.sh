#!/bin/bash
# The installed program ends when its window closes. The installer (/S, for
# the user's own account) puts it into the build's Wine prefix; then, on a
# 1366x768 screen under openbox, it is started and closed with Alt+F4,
# REPEATS times in each way: plain (left 2 s), with the preview open, and
# after a print (the preview closed with Escape, menu.png written). Any
# process still there LIMIT seconds after a close fails the test (5 s are
# waited at most, 3 s is the default LIMIT). Uninstalling at the end checks
# that nothing holds the program's files.
#   tst_close.sh SETUP_EXE WINEPREFIX WORKDIR [REPEATS [WAYS [PROGRAM]]]
# WAYS: a comma list of plain, preview and print (default: all three).
# PROGRAM: a Windows program copied into the installed folder and started
# there instead of menukaart.exe (plain only; its window must be titled as
# ours), to compare another program's end in the same place.
# Each close prints a line; each way a summary: how many processes were
# still there 2 s and 5 s after the close.
set -u
setup="$1"; prefix="$2"; work="$3"; repeats="${4:-3}"; ways="${5:-plain,preview,print}"
program="${6:-}"; limit="${LIMIT:-3}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"
title="Veltra - menukaarten generator"
[ -f "$setup" ] || { echo "FAIL: no installer at $setup (cpack makes it)"; exit 1; }

rm -rf "$work" && mkdir -p "$work/run"
WINE_SESSION_SCREEN=1366x768x24 wine_session_start "$prefix" "$work"
openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
trap 'kill $openbox 2>/dev/null; wine_session_stop' EXIT
for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

drive="$prefix/drive_c"
user=$(ls "$drive/users" | grep -vx Public | head -1)
app="$drive/users/$user/AppData/Local/Programs/Dorsel menukaart"
wine "$setup" /S
[ -f "$app/menukaart.exe" ] || { echo "FAIL: the installer put no menukaart.exe into ${app#$drive/}"; exit 1; }
exe="$app/menukaart.exe"
if [ -n "$program" ]; then
    cp "$program" "$app/$(basename "$program")"
    exe="$app/$(basename "$program")"
fi
name=$(basename "$exe")

fail=0
# The processes of the program in this Wine prefix: Wine names them by the
# program's path, its own (Unix) or the Windows one.
running() {
    local pid
    for pid in $(ps -eo pid=,args= | awk -v name="$(printf '%s' "$name" | tr A-Z a-z)" '{
            args = tolower($0); at = length(args) - length(name)
            if (at > 0 && substr(args, at + 1) == name && substr(args, at, 1) ~ /[\/\\]/) print $1
        }'); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$prefix" && echo "$pid"
    done
}
now() { date +%s.%N; }
seconds_since() { awk -v now="$(now)" -v t0="$1" 'BEGIN { printf "%.2f", now - t0 }'; }
over() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; } # A B: whether A > B

# Starts the program in $work/run and sets WIN to its window, X Y W H to its geometry.
start() {
    local i
    rm -f "$work/run/menu.png"
    (cd "$work/run" && exec wine "$exe" >/dev/null 2>&1) &
    disown
    WIN=$(wine_find_window "^$title\$") || return 1
    sleep 2
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
}
# Presses the round print button, 16 px from the window's right and bottom edges.
press_print() {
    xdotool mousemove --sync $((X + WIDTH - 44)) $((Y + HEIGHT - 44)) click 1
    sleep 3
}

# Closes the window with Alt+F4 and prints how long it and the process took.
# Returns 1 when a process is still there after LIMIT seconds; kills what is
# left after 5 s.
close() { # WAY ROUND
    local t0 gone="" ended="" pids
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    t0=$(now)
    xdotool key alt+F4
    while :; do
        elapsed=$(seconds_since "$t0")
        [ -z "$gone" ] && ! xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && gone=$elapsed
        [ -z "$(running)" ] && { ended=$elapsed; gone=${gone:-$elapsed}; break; }
        over "$elapsed" 5 && break
        sleep 0.05
    done
    if [ -n "$ended" ]; then
        echo "$1 $2: window gone after ${gone:-?} s, process ended after $ended s"
        over "$ended" 2 && alive2=$((alive2 + 1))
        over "$ended" "$limit" && return 1
        return 0
    fi
    echo "$1 $2: window gone after ${gone:-never} s, process still there after 5 s"
    alive2=$((alive2 + 1)); alive5=$((alive5 + 1))
    pids=$(running)
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null
    sleep 1
    return 1
}

for way in ${ways//,/ }; do
    alive2=0; alive5=0; late=0
    for round in $(seq "$repeats"); do
        if ! start; then
            echo "FAIL: $way $round: no window titled '$title'"
            fail=1
            continue
        fi
        case "$way" in
        preview) press_print ;;
        print)
            press_print
            xdotool windowfocus --sync "$WIN" key Escape
            for i in $(seq 100); do [ -s "$work/run/menu.png" ] && break; sleep 0.1; done
            [ -s "$work/run/menu.png" ] || { echo "FAIL: $way $round: no menu.png"; fail=1; }
            ;;
        esac
        close "$way" "$round" || late=$((late + 1))
    done
    echo "$way: $repeats closes; still there 2 s after the close: $alive2, 5 s after: $alive5"
    if [ "$late" -eq 0 ]; then
        echo "PASS: $way: every process ended within $limit s of its window's close"
    else
        echo "FAIL: $way: $late of $repeats processes were still there $limit s after the close"
        fail=1
    fi
done

# Nothing holds the program's files: the uninstaller removes them.
wine "$app/Uninstall.exe" /S
for i in $(seq 150); do [ -e "$app/menukaart.exe" ] || break; sleep 0.2; done
if [ -e "$app/menukaart.exe" ]; then echo "FAIL: the uninstaller left menukaart.exe"; fail=1; else
    echo "PASS: uninstalled afterwards"; fi
exit $fail
