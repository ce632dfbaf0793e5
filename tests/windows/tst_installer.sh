#!/bin/bash
# The installer, run silently (/S) under 64-bit Wine in a fresh Wine prefix, as a
# user would on a clean Windows: the program, its Start-menu link (started in
# a Documents folder) and the uninstaller, which removes them again.
#   tst_installer.sh SETUP_EXE WORKDIR
set -u
setup="$1"; work="$2"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"
[ -f "$setup" ] || { echo "FAIL: no installer at $setup (cpack makes it)"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
wine_session_start "$work/prefix" "$work"
trap 'wine_session_stop; rm -rf "$work/prefix"' EXIT

fail=0
exists() { # NAME PATH
    if [ -e "$2" ]; then echo "PASS: $1"; else echo "FAIL: $1: $2 is missing"; fail=1; fi
}
drive="$work/prefix/drive_c"
app="$drive/Program Files/Dorsel menukaart"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Dorsel menukaart"

wine "$setup" /S
exists "program installed" "$app/menukaart.exe"
exists "Qt platform plugin installed" "$app/platforms/qwindows.dll"
exists "uninstaller installed" "$app/Uninstall.exe"
exists "Start-menu link" "$menu/Dorsel menukaart.lnk"
if strings -el "$menu/Dorsel menukaart.lnk" | grep -qi 'Documents$'; then
    echo "PASS: the link starts in a Documents folder"
else
    echo "FAIL: the link's working folder is not a Documents folder:"
    strings -el "$menu/Dorsel menukaart.lnk"
    fail=1
fi

# The uninstaller runs on from a copy of itself and returns at once.
wine "$app/Uninstall.exe" /S
for i in $(seq 150); do
    [ -e "$app/menukaart.exe" ] || [ -e "$menu/Dorsel menukaart.lnk" ] || break
    sleep 0.2
done
if [ -e "$app/menukaart.exe" ] || [ -e "$menu/Dorsel menukaart.lnk" ]; then
    echo "FAIL: the uninstaller left the program or its link"; fail=1
else
    echo "PASS: uninstalled"
fi
exit $fail
