#!/bin/bash
# The installer under 64-bit Wine in a fresh prefix, as a user meets it on a
# clean Windows.
#   tst_installer.sh user SETUP_EXE PROBE_EXE WORKDIR
#     For the user's own account (the default), silently: the program in their
#     programs folder, the links in their own Start menu, the registrations in
#     HKCU, the program started in their Documents; Program Files, ProgramData
#     and HKLM untouched. The silent uninstaller leaves nothing behind. Then by
#     hand, page by page: a Dutch installer whose finish page starts the
#     program in Documents, and a Dutch uninstaller.
#   tst_installer.sh allusers SETUP_EXE PROBE_EXE WORKDIR
#     For all users (/AllUsers), silently: Program Files, the all-users Start
#     menu, HKLM, a link that starts the program in the Documents of whoever
#     starts it; the uninstaller leaves nothing behind.
# PROBE_EXE stands in for menukaart.exe to tell where a link starts it;
# TEXTS_EXE (window_texts) reads what a page of the installer says.
#   tst_installer.sh MODE SETUP_EXE PROBE_EXE WORKDIR TEXTS_EXE
set -u
mode="$1"; setup="$2"; probe="$3"; work="$4"; texts="$5"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"
[ -f "$setup" ] || { echo "FAIL: no installer at $setup (cpack makes it)"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
wine_session_start "$work/prefix" "$work"
trap 'wine_session_stop; rm -rf "$work/prefix"' EXIT

fail=0
pass() { echo "PASS: $*"; }
failed() { echo "FAIL: $*"; fail=1; }
check() { # NAME COMMAND...
    local name="$1"; shift
    if "$@"; then pass "$name"; else failed "$name"; fi
}

drive="$work/prefix/drive_c"
user=$(ls "$drive/users" | grep -vx Public | head -1)
documents="C:\\users\\$user\\Documents"
program="Dorsel menukaart"
app_key="[Software\\\\Dorsel\\\\Dorsel menukaart]"
uninstall_key="[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Dorsel menukaart]"
if [ "$mode" = allusers ]; then
    app="$drive/Program Files/$program"
    menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$program"
    own_hive=system.reg; other_hive=user.reg
    link_folder='%USERPROFILE%\Documents'
    switch=/AllUsers
else
    app="$drive/users/$user/AppData/Local/Programs/$program"
    menu="$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$program"
    own_hive=user.reg; other_hive=system.reg
    link_folder="$documents"
    switch=
fi

shared_folders='Program Files|Program Files \(x86\)|ProgramData|users/Public'
# The uninstall registration's command, as the hive file writes it.
win_app="C:\\$(printf '%s' "${app#$drive/}" | tr / '\\')"
uninstall_string="\"UninstallString\"=\"\\\"$(printf '%s' "$win_app" | sed 's/\\/\\\\/g')\\\\Uninstall.exe\\\"\""

# What a test compares: the files of drive C: (without the temporary
# folders) and both registry hives, without Wine's time stamps. The
# wineserver writes the hives when it ends.
snapshot() { # NAME
    wineserver -k
    (cd "$drive" && find . -mindepth 1 | grep -v -e '^\./users/[^/]*/Temp/' -e '/AppData/Local/Temp/' \
        -e '^\./windows/' | LC_ALL=C sort) >"$work/$1.files"
    for hive in system user; do
        sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' "$work/prefix/$hive.reg" >"$work/$1.$hive.reg"
    done
    wineserver -p
}
# Lines of FILE B that are not in FILE A.
added() { LC_ALL=C comm -13 <(LC_ALL=C sort "$1") <(LC_ALL=C sort "$2"); }
removed() { added "$2" "$1"; }
same() { # WHAT A B
    local plus minus
    plus=$(added "$2" "$3"); minus=$(removed "$2" "$3")
    if [ -z "$plus$minus" ]; then return 0; fi
    echo "  $1 changed:"
    [ -z "$plus" ] || printf '%s\n' "$plus" | sed 's/^/  + /' | head -20
    [ -z "$minus" ] || printf '%s\n' "$minus" | sed 's/^/  - /' | head -20
    return 1
}
# The lines of a .files snapshot under the top folders of drive C: that ERE names.
under() { grep -E "^\./($1)(/|$)" "$2"; }
# The keys of a hive snapshot; its lines that name the program.
keys() { grep '^\[' "$1"; }
naming() { grep -i -e dorsel -e menukaart "$1"; }
absent() { # WHAT FILE: no line of FILE names the program
    local lines
    lines=$(naming "$2") || return 0
    echo "  $1 still names it:"
    printf '%s\n' "$lines" | sed 's/^/  /' | head -10
    return 1
}

# Where a link starts the program: PROBE_EXE in menukaart.exe's place writes it.
started_in() { # LINK
    rm -f "$drive/probe.txt"
    cp "$probe" "$app/menukaart.exe"
    MENUKAART_PROBE_OUTPUT='C:\probe.txt' wine start /wait /unix "$1"
    for i in $(seq 50); do [ -s "$drive/probe.txt" ] && break; sleep 0.2; done
    cat "$drive/probe.txt" 2>/dev/null
    rm -f "$drive/probe.txt"
}

# The program, its DLLs, notices and uninstaller, and its three Start-menu links.
complete() {
    local f
    for f in menukaart.exe Qt6Core.dll platforms/qwindows.dll THIRD-PARTY-NOTICES.txt Uninstall.exe; do
        [ -f "$app/$f" ] || { echo "  missing: ${app#$drive/}/$f"; return 1; }
    done
    for f in "$program" "Licenties van derden" "$program verwijderen"; do
        [ -f "$menu/$f.lnk" ] || { echo "  missing: ${menu#$drive/}/$f.lnk"; return 1; }
    done
}

titled() { # WINDOW TITLE (NSIS ends it with a space on some pages)
    local actual
    actual=$(xdotool getwindowname "$1" 2>/dev/null | sed 's/ *$//')
    [ "$actual" = "$2" ] && return 0
    echo "  the window is titled '$actual'"
    return 1
}

# The uninstaller runs on from a copy of itself in Temp (~nsu*.tmp) and
# returns at once.
files_gone() {
    for i in $(seq 150); do
        [ -e "$app" ] || [ -e "$menu" ] || return 0
        sleep 0.2
    done
    return 1
}
uninstaller_ended() {
    for i in $(seq 150); do
        ps -eo args | grep -q '[~]nsu[^ ]*\.tmp' || return 0
        sleep 0.2
    done
    return 1
}

# Wine finishes setting up a fresh prefix on the first program it starts
# (console settings, devices): start one before the first snapshot.
MENUKAART_PROBE_OUTPUT='C:\probe.txt' wine start /wait /unix "$probe"
rm -f "$drive/probe.txt"
snapshot before
wine "$setup" /S $switch
check "silent install ($mode) exits with 0" [ $? -eq 0 ]
check "installed: the program, its DLLs, notices and uninstaller in ${app#$drive/}, and its links in ${menu#$drive/}" complete
# The notices: opened by Notepad itself, not through an association of .txt
# files (which a fresh Wine prefix, like some Windows, lacks).
check "the notices link starts notepad.exe" \
    grep -qi 'windows\\notepad\.exe$' <(strings -a "$menu/Licenties van derden.lnk")
check "the notices link hands it THIRD-PARTY-NOTICES.txt" \
    grep -q 'THIRD-PARTY-NOTICES\.txt"$' <(strings -el "$menu/Licenties van derden.lnk")
check "the program's link starts in '$link_folder'" \
    grep -qxF "$link_folder" <(strings -el "$menu/$program.lnk")

# An update: the installer run again over the program uninstalls it first
# (quietly) and leaves one complete install.
wine "$setup" /S $switch
check "installing again over it (an update) exits with 0" [ $? -eq 0 ]
check "after the update the program, its uninstaller and its links are all there" complete

snapshot installed
check "the program's key and uninstall registration are in $own_hive" \
    grep -qxF -e "$app_key" "$work/installed.$own_hive"
check "the uninstall registration names the installed uninstaller" \
    grep -qxF "$uninstall_string" <(grep -A12 -xF -e "$uninstall_key" "$work/installed.$own_hive")
check "no key added to $other_hive" \
    same "$other_hive" <(keys "$work/before.$other_hive") <(keys "$work/installed.$other_hive")
check "nothing in $other_hive names the program" absent "$other_hive" "$work/installed.$other_hive"
if [ "$mode" = user ]; then
    check "Program Files, ProgramData and the Public folder untouched" \
        same "those folders" <(under "$shared_folders" "$work/before.files") \
        <(under "$shared_folders" "$work/installed.files")
fi

check "the Start-menu link starts the program in $documents" \
    [ "$(started_in "$menu/$program.lnk")" = "$documents" ]

# (After the snapshot: Notepad keeps settings of its own in the registry.)
wine start /unix "$menu/Licenties van derden.lnk"
notepad=$(wine_find_window 'THIRD-PARTY-NOTICES')
check "the notices link opens the notices in a window" [ -n "$notepad" ]
# Closed again before the uninstaller runs.
notepad_closed() {
    local i
    for i in $(seq 50); do
        xdotool search --onlyvisible --name 'THIRD-PARTY-NOTICES' >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}
if [ -n "$notepad" ]; then
    sleep 1
    xdotool windowfocus --sync "$notepad" key alt+F4
    check "Notepad closes" notepad_closed
fi

wine "$app/Uninstall.exe" /S
check "the silent uninstaller removes the program and its links" files_gone
check "the silent uninstaller ends" uninstaller_ended
snapshot uninstalled
check "no file left behind" same "drive C:" "$work/before.files" "$work/uninstalled.files"
# Windows' own keys may stay: the one of per-user uninstall registrations
# (made for the first, as on Windows), the console's settings (Wine makes
# them when a link first starts a program) and Notepad's (the notices).
windows_own=$(printf '%s\n' '[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]' '[Console]' \
    '[Software\\Microsoft\\Notepad]')
for hive in user.reg system.reg; do
    check "no key left behind in $hive (no empty Software\\Dorsel either)" same "$hive" \
        <(keys "$work/before.$hive" | grep -vxF "$windows_own") \
        <(keys "$work/uninstalled.$hive" | grep -vxF "$windows_own")
    check "nothing in $hive names the program" absent "$hive" "$work/uninstalled.$hive"
done

if [ "$mode" = user ]; then
    # By hand: Volgende, Volgende, Installeren, then Voltooien with "Dorsel
    # menukaart starten" checked, which starts the program.
    MENUKAART_PROBE_OUTPUT='C:\probe.txt' wine "$setup" &
    window=$(wine_find_window '^Dorsel menukaart-')
    check "the installer's window is Dutch: 'Dorsel menukaart-installatie'" \
        titled "$window" "Dorsel menukaart-installatie"
    if [ -n "$window" ]; then
        for page in welcome folder startmenu; do
            sleep 2
            wine "$texts" "Dorsel menukaart-" >"$work/page-$page.txt" 2>/dev/null
            xdotool windowfocus --sync "$window" key Return
        done
        check "the folder page is Dutch throughout" \
            grep -q "Dorsel menukaart wordt in de volgende map geïnstalleerd" "$work/page-folder.txt"
        for page in welcome folder startmenu; do
            check "no English 'Setup' on the $page page" \
                eval "[ -s '$work/page-$page.txt' ] && ! grep -i setup '$work/page-$page.txt'"
        done
        for i in $(seq 150); do [ -f "$app/Uninstall.exe" ] && [ -f "$menu/$program.lnk" ] && break; sleep 0.2; done
        sleep 3
        cp "$probe" "$app/menukaart.exe"
        rm -f "$drive/probe.txt"
        xdotool windowfocus --sync "$window" key Return
        for i in $(seq 50); do [ -s "$drive/probe.txt" ] && break; sleep 0.2; done
        check "the finish page starts the program in $documents" \
            [ "$(cat "$drive/probe.txt" 2>/dev/null)" = "$documents" ]
        rm -f "$drive/probe.txt"

        # The uninstaller by hand: Verwijderen, then Afsluiten.
        wine "$app/Uninstall.exe" &
        window=$(wine_find_window '^Dorsel menukaart-de')
        check "the uninstaller's window is Dutch: 'Dorsel menukaart-deïnstallatie'" \
            titled "$window" "Dorsel menukaart-deïnstallatie"
        if [ -n "$window" ]; then
            sleep 2
            xdotool windowfocus --sync "$window" key Return
            check "the uninstaller removes the program and its links" files_gone
            # Afsluiten, once the page offers it.
            for i in $(seq 10); do
                sleep 1
                xdotool windowfocus --sync "$window" key Return 2>/dev/null || break
            done
            check "the uninstaller closes" uninstaller_ended
        fi
    fi
fi
exit $fail
