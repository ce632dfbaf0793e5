#!/bin/bash
# The Debian package as apt would install it: its control fields and files
# (dpkg-deb), what lintian says of it, and the unpacked package (dpkg -x):
# the desktop files pass Debian's validators and the program starts from it
# on an X server, with Debian's own Qt.
#   tst_deb.sh DEB
set -u
deb="$1"
work=$(mktemp -d)
root="$work/root"
trap 'rm -rf "$work"' EXIT

fail=0
pass() { echo "PASS: $*"; }
failed() { echo "FAIL: $*"; fail=1; }
check() { # NAME COMMAND...
    local name="$1"; shift
    if "$@"; then pass "$name"; else failed "$name"; fi
}
field() { dpkg-deb --field "$deb" "$1"; }
has() { grep -qE "$2" <<<"$1"; }
lacks() { ! has "$@"; }

[ -f "$deb" ] || { echo "FAIL: no package at $deb (scripts/debian makes it)"; exit 1; }
version=$(basename "$deb" | sed -n 's/^menukaart_\(.*\)_amd64\.deb$/\1/p')

# Control fields.
check "Package: menukaart" [ "$(field Package)" = menukaart ]
check "Version: $version, as in the file name" [ "$(field Version)" = "${version:-?}" ]
check "Architecture: amd64" [ "$(field Architecture)" = amd64 ]
check "Section: graphics, Priority: optional" [ "$(field Section) $(field Priority)" = "graphics optional" ]
check "Maintainer: a name and an address" has "$(field Maintainer)" '^[^<]+ <[^@ ]+@[^> ]+>$'
described() { # a one-line summary, then paragraphs
    local description
    description=$(field Description)
    has "$description" '^compose a printed A4 menu card' && [ "$(wc -l <<<"$description")" -ge 4 ]
}
check "Description: a one-line summary and a long description" described
depends=$(field Depends)
for package in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 zlib1g libspng0 \
    libcups2 qt6-qpa-plugins 'zenity \| kdialog'; do
    check "Depends on ${package//\\/}" has "$depends" "(^|, )$package( |,|$)"
done
check "Recommends: xdg-utils (\"Map openen\")" [ "$(field Recommends)" = xdg-utils ]
check "Installed-Size is given" has "$(field Installed-Size)" '^[0-9]+$'

# Contents: exactly these files, owned by root, with these modes.
id=nl.dorsel.menukaart
expected="-rwxr-xr-x root/root ./usr/bin/menukaart
-rw-r--r-- root/root ./usr/share/applications/$id.desktop
-rw-r--r-- root/root ./usr/share/doc/menukaart/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/menukaart/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$id.svg
-rw-r--r-- root/root ./usr/share/man/man1/menukaart.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/$id.metainfo.xml"
actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | LC_ALL=C sort -k3)
check "the package holds exactly the program, its desktop files, manual page, copyright and changelog" \
    [ "$actual" = "$expected" ]
[ "$actual" = "$expected" ] || printf 'holds:\n%s\nexpected:\n%s\n' "$actual" "$expected"

# lintian: no errors; its warnings and notes are shown.
lintian_output=$(lintian --info "$deb" 2>&1 | grep -v 'running with root privileges')
[ -z "$lintian_output" ] || printf '%s\n' "$lintian_output" | sed 's/^/  lintian: /'
check "lintian reports no errors" lacks "$lintian_output" '^E: '

# Unpacked: the desktop files, the program and how it links.
dpkg -x "$deb" "$root"
check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/$id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
program="$root/usr/bin/menukaart"
libraries=$(ldd "$program")
check "the program finds every library it needs" lacks "$libraries" 'not found'
check "the program uses Debian's Qt" has "$libraries" 'libQt6Widgets\.so\.6 => (/usr)?/lib/x86_64-linux-gnu/libQt6Widgets'
check "a release build, without the sanitizers of the test build" lacks "$libraries" 'libasan|libubsan'
check "the program is stripped" lacks "$(file "$program")" 'not stripped'

# The program starts from the unpacked tree, on an X server of its own.
started() {
    xvfb-run -a -s "-screen 0 1366x1024x24 -nolisten tcp" sh -c '
        cd "$1" && "$2" 2>"$3" & pid=$!
        window=$(timeout 30 xdotool search --sync --name "^Veltra - menukaarten generator\$" | head -1)
        kill $pid 2>/dev/null; wait $pid 2>/dev/null
        [ -n "$window" ]' started "$work" "$program" "$work/program.log" && return 0
    sed 's/^/  program: /' "$work/program.log"
    return 1
}
check "the unpacked program shows its window 'Veltra - menukaarten generator'" started

exit $fail
