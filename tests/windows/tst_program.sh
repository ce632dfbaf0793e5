#!/bin/bash
# The Windows program end to end under Wine, from a fresh install folder (as
# from the zip): its window, a picture chosen through the real dialog, and the
# "menu.png" that print and Escape write, compared with the Linux program's
# when that program is built.
#   tst_program.sh CMAKE BUILD_DIR WINEPREFIX WORKDIR [LINUX_PROGRAM]
set -u
cmake="$1"; build="$2"; prefix="$3"; work="$4"; linux="${5:-}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"
title="Veltra - menukaarten generator"

rm -rf "$work" && mkdir -p "$work/windows" "$work/linux" "$work/bin"
"$cmake" --install "$build" --prefix "$work/app" >/dev/null
# A 400x200 photo, blue in its top-left quarter, red elsewhere.
convert -size 400x200 xc:red -fill blue -draw "rectangle 0,0 199,99" "$work/photo.jpg"
wine_session_start "$prefix" "$work"
trap 'wine_session_stop; [ -n "${linux_pid:-}" ] && kill "$linux_pid" 2>/dev/null' EXIT

fail=0
check() { # NAME ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then echo "PASS: $1"; else echo "FAIL: $1: got '$2', expected '$3'"; fail=1; fi
}
colour() { # PNG X Y: the pixel as "r,g,b" rounded to steps of 64 (JPEG and scaling blur a little)
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r/64+0.5)*64],%[fx:int(255*p{$2,$3}.g/64+0.5)*64],%[fx:int(255*p{$2,$3}.b/64+0.5)*64]" info:
}
wait_for_file() {
    local i
    for i in $(seq 150); do [ -s "$1" ] && return 0; sleep 0.2; done
    return 1
}

# Clicks slot A's picture, lets CHOOSE answer the dialog, prints, and closes
# the preview with Escape. Window geometry in X, Y.
choose_and_print() { # WINDOW CHOOSE-COMMAND MENU_PNG
    xdotool mousemove --sync $((X + 212)) $((Y + 359)) click 1
    $2
    sleep 2
    import -window root "$work/shown.png"
    xdotool mousemove --sync $((X + 756)) $((Y + 906)) click 1
    sleep 3
    xdotool windowfocus --sync "$1"
    xdotool key Escape
    wait_for_file "$3"
}

# The real dialog: the program's second window of its class, typed into.
windows_dialog() {
    local i dialog=""
    for i in $(seq 100); do
        dialog=$(xdotool search --onlyvisible --class menukaart.exe | grep -vx "$win" | head -1)
        [ -n "$dialog" ] && break
        sleep 0.2
    done
    [ -n "$dialog" ] || { echo "FAIL: no dialog opened"; fail=1; return; }
    xdotool windowfocus --sync "$dialog"
    sleep 0.5
    xdotool type --delay 20 "$(wine_path "$work/photo.jpg")"
    xdotool key Return
    for i in $(seq 100); do
        xdotool search --onlyvisible --class menukaart.exe | grep -qvx "$win" || break
        sleep 0.2
    done
}

(cd "$work/windows" && wine "$work/app/menukaart.exe" >/dev/null 2>&1) &
win=$(wine_find_window "^$title\$")
[ -n "$win" ] || { echo "FAIL: no window titled '$title'"; exit 1; }
sleep 2
check "window title" "$(xdotool getwindowname "$win")" "$title"
# _MOTIF_WM_HINTS: flags, functions, decorations (0: no system frame).
check "no system frame" "$(xprop -id "$win" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')" "0x0"
# The minimum size reaches the window manager, which holds the window to it.
check "minimum size" "$(xprop -id "$win" WM_NORMAL_HINTS | grep -c 'minimum size: 800 by 950')" "1"
eval "$(xdotool getwindowgeometry --shell "$win")"
check "window size" "${WIDTH}x${HEIGHT}" "800x950"

choose_and_print "$win" windows_dialog "$work/windows/menu.png"
# In the window: slot A's picture area starts at (80, 288) below the title bar.
check "chosen picture shows (blue part)" "$(colour "$work/shown.png" $((X + 140)) $((Y + 320)))" "0,0,256"
check "chosen picture shows (red part)" "$(colour "$work/shown.png" $((X + 300)) $((Y + 400)))" "256,0,0"
check "menu.png size" "$(identify -format %wx%h "$work/windows/menu.png" 2>/dev/null)" "800x894"
check "menu.png: slot A's picture (blue part)" "$(colour "$work/windows/menu.png" 140 265)" "0,0,256"
check "menu.png: slot A's picture (red part)" "$(colour "$work/windows/menu.png" 300 340)" "256,0,0"
check "menu.png: slot B's white band" "$(colour "$work/windows/menu.png" 60 460)" "256,256,256"
wineserver -k

# The same on Linux, with a fake zenity that answers with the photo.
if [ ! -x "$linux" ]; then
    echo "Comparison with Linux skipped: no Linux program at '$linux'"
else
    printf '#!/bin/sh\necho %s\n' "$work/photo.jpg" >"$work/bin/zenity"
    chmod +x "$work/bin/zenity"
    (cd "$work/linux" && PATH="$work/bin" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
        exec "$linux" >/dev/null 2>&1) &
    linux_pid=$!
    lwin=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
    sleep 2
    eval "$(xdotool getwindowgeometry --shell "$lwin")"
    choose_and_print "$lwin" true "$work/linux/menu.png"
    check "menu.png the size of Linux's" "$(identify -format %wx%h "$work/windows/menu.png")" \
        "$(identify -format %wx%h "$work/linux/menu.png")"
    # Text is drawn by each system's own font engine, so edges of glyphs may differ; all else is equal.
    differing=$(compare -metric AE -fuzz 25% "$work/windows/menu.png" "$work/linux/menu.png" null: 2>&1)
    echo "pixels differing from Linux's menu.png: $differing"
    if [ "${differing%%.*}" -lt 3000 ] 2>/dev/null; then echo "PASS: same card as Linux"; else
        echo "FAIL: menu.png differs from Linux's in $differing pixels"; fail=1; fi
fi
exit $fail
