#!/bin/sh
# The installed Windows folder runs on a clean Windows: every DLL that the
# program, its DLLs and its plugins import is in the folder or is one of
# Windows' own; the program carries its icon and version information; its
# notices name every DLL it ships and carry the licence texts and sources.
# Usage: tst_package.sh CMAKE BUILD_DIR OBJDUMP WINE_SYSTEM_DLL_DIR
set -eu
cmake="$1"; build="$2"; objdump="$3"; system="$4"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail=0
for f in menukaart.exe Qt6Core.dll platforms/qwindows.dll imageformats/qjpeg.dll; do
    [ -f "$prefix/$f" ] || { echo "FAIL: $f is not installed"; fail=1; }
done

# Imports, case-insensitive as on Windows; API sets are served by Windows itself.
here=$(cd "$prefix" && find . -iname '*.dll' -exec basename {} \; | tr 'A-Z' 'a-z')
theirs=$(ls "$system" | tr 'A-Z' 'a-z')
for binary in $(find "$prefix" -iname '*.exe' -o -iname '*.dll'); do
    for dll in $("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        case "$dll" in api-ms-win-*) continue ;; esac
        echo "$here" | grep -qxF "$dll" && continue
        echo "$theirs" | grep -qxF "$dll" && continue
        echo "FAIL: ${binary#$prefix/} needs $dll, which is neither installed nor part of Windows"
        fail=1
    done
done

# Resource types 14 (icon group) and 16 (version information).
for type in 14 16; do
    wrestool -l --type=$type "$prefix/menukaart.exe" | grep -q . \
        || { echo "FAIL: menukaart.exe has no resource of type $type"; fail=1; }
done
wrestool -x --raw --type=16 "$prefix/menukaart.exe" | tr -d '\000' | grep -q "Dorsel menukaart" \
    || { echo "FAIL: the version information does not name Dorsel menukaart"; fail=1; }

notices="$prefix/THIRD-PARTY-NOTICES.txt"
if [ -f "$notices" ]; then
    for dll in $(cd "$prefix" && find . -iname '*.dll' | sed 's#^\./##' | tr / '\\'); do
        grep -qF "$dll" "$notices" || { echo "FAIL: THIRD-PARTY-NOTICES.txt does not name $dll"; fail=1; }
    done
    for text in "GNU LESSER GENERAL PUBLIC LICENSE" "GNU GENERAL PUBLIC LICENSE" \
        "GCC RUNTIME LIBRARY EXCEPTION" "https://snapshot.debian.org/package/qt6-base/6.4.2%2Bdfsg-10/" \
        "scripts/build-qt-windows:" "based in part on the work of the Independent JPEG Group" \
        "Portions of this software are copyright (C) 2022 The FreeType Project"; do
        grep -qF "$text" "$notices" || { echo "FAIL: THIRD-PARTY-NOTICES.txt lacks '$text'"; fail=1; }
    done
    head -c 3 "$notices" | od -An -tx1 | grep -q 'ef bb bf' \
        || { echo "FAIL: THIRD-PARTY-NOTICES.txt has no byte-order mark (Notepad reads it as ANSI)"; fail=1; }
else
    echo "FAIL: THIRD-PARTY-NOTICES.txt is not installed"; fail=1
fi

[ $fail -eq 0 ] && echo "PASS: the installed folder is complete"
exit $fail
