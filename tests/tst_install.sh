#!/bin/sh
# Installs the build into a temporary prefix and checks what lands there:
# exactly the program, its desktop files, which pass Debian's validators, its
# manual page and the copyright file and changelog that Debian's policy asks for.
# usage: tst_install.sh CMAKE BUILD_DIR
set -eu
cmake_command="$1"
build="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install desktop-file-utils appstream)"
done

"$cmake_command" --install "$build" --prefix "$prefix" >/dev/null

id=nl.dorsel.menukaart
expected="./bin/menukaart
./share/applications/$id.desktop
./share/doc/menukaart/changelog.gz
./share/doc/menukaart/copyright
./share/icons/hicolor/scalable/apps/$id.svg
./share/man/man1/menukaart.1.gz
./share/metainfo/$id.metainfo.xml"
actual="$(cd "$prefix" && find . -type f | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "installed files:
$actual
expected:
$expected"
[ -x "$prefix/bin/menukaart" ] || fail "bin/menukaart is not executable"

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# StartupWMClass: the class part of the window's WM_CLASS, the application name.
for line in "Name=Dorsel menukaart" "Exec=menukaart" "Icon=$id" "Categories=Office;" \
    "StartupWMClass=Dorsel menukaart"; do
    grep -qxF "$line" "$desktop" || fail "no '$line' in the desktop file"
done
grep -q '^Comment=' "$desktop" || fail "no English comment"
grep -q '^Comment\[nl\]=' "$desktop" || fail "no Dutch comment"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is no SVG"
echo "PASS: installed files and validators"
