#!/bin/bash
# The real common open-file dialog under Wine, worked with xdotool as a user
# would: the program's request through its Win32 core (dialog_driver.exe).
#   tst_dialog.sh DIALOG_DRIVER_EXE WINEPREFIX WORKDIR
set -u
driver="$1"; prefix="$2"; work="$3"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"

rm -rf "$work" && mkdir -p "$work/start" "$work/pics" "$work/other folder"
: >"$work/pics/a-notes.txt"
: >"$work/pics/b-soep.jpg"
: >"$work/other folder/crème brûlée.jpg"
wine_session_start "$prefix" "$work"
trap wine_session_stop EXIT

fail=0
check() { # NAME ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then echo "PASS: $1"; else echo "FAIL: $1: got '$2', expected '$3'"; fail=1; fi
}
field() { sed -n "s/^$1=//p" "$2" 2>/dev/null; }

# Starts the driver in the start folder and focuses its dialog once it shows.
open_dialog() {
    rm -f "$work/result" "$work/result.info"
    (cd "$work/start" && wine "$driver" "$(wine_path "$work/result")" >/dev/null 2>&1) &
    driver_pid=$!
    local i
    for i in $(seq 300); do [ -s "$work/result.info" ] && break; sleep 0.1; done
    dialog=$(xdotool search --sync --onlyvisible --class dialog_driver | head -1)
    xdotool windowfocus --sync "$dialog"
    sleep 0.5
}

# Waits for the driver's answer and checks it, and that the folder stayed.
answer_is() { # NAME EXPECTED
    local i
    for i in $(seq 200); do [ -s "$work/result" ] && break; sleep 0.1; done
    # A dialog still open has not answered: the session's end closes it.
    [ -s "$work/result" ] || { echo "FAIL: $1: the dialog did not answer"; exit 1; }
    wait "$driver_pid"
    check "$1" "$(field answer "$work/result")" "$2"
    check "$1: working directory unchanged" "$(field cwd "$work/result")" "same"
}

# Typed full path (ASCII), and what the dialog shows while open.
open_dialog
check "empty title" "$(field title "$work/result.info")" ""
check "one filter" "$(field filters "$work/result.info")" "1"
check "filter label" "$(field filter "$work/result.info")" "Files (*.jpg,*.png)"
xdotool type --delay 20 "$(wine_path "$work/pics/b-soep.jpg")"
xdotool key Return
answer_is "typed full path" "$(wine_path "$work/pics/b-soep.jpg")"

# The filter hides the .txt beside the .jpg.
open_dialog
xdotool type --delay 20 "$(wine_path "$work/pics")\\"
xdotool key Return
for i in $(seq 50); do
    grep -q "^files=.*b-soep" "$work/result.info" && break
    sleep 0.2
done
check "filter shows the folder's .jpg only" "$(field files "$work/result.info")" "b-soep.jpg"
xdotool key Escape
answer_is "Escape after looking" ""

# Escape and Cancel answer nothing.
open_dialog
xdotool key Escape
answer_is "Escape" ""
open_dialog
read -r x y <<<"$(field cancel "$work/result.info")"
xdotool mousemove --sync "$x" "$y" click 1
answer_is "Cancel" ""

# Spaces and non-ASCII: xdotool cannot type them into Wine, so paste them.
path=$(wine_path "$work/other folder/crème brûlée.jpg")
printf "%s" "$path" | xclip -selection clipboard
sleep 0.3
open_dialog
xdotool key ctrl+v
sleep 0.3
xdotool key Return
answer_is "pasted path with spaces and accents" "$path"

exit $fail
