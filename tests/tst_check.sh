#!/bin/sh
# scripts/check (what CI runs) without a Windows Qt: under CI=true it fails at
# once, saying so, before it runs anything; without CI it runs the rest and
# says in one line that it skips the Windows part; with one, it runs the
# Windows part too. The scripts it calls are
# stand-ins that say they ran.
#   tst_check.sh SCRIPTS_CHECK
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts"
cp "$1" "$work/repo/scripts/check"
for script in test fuzz debian windows; do
    printf '#!/bin/sh\necho "ran %s"\n' "$script" >"$work/repo/scripts/$script"
    chmod +x "$work/repo/scripts/$script"
done
fail=0
check() { # NAME ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then echo "PASS: $1"; else
        printf 'FAIL: %s\n  got:      %s\n  expected: %s\n' "$1" "$2" "$3"; fail=1; fi
}
missing="$work/no-qt"

out=$(CI=true QT_WINDOWS_DIR="$missing" bash "$work/repo/scripts/check" 2>&1)
check "CI=true without a Windows Qt: fails" "$?" 1
check "CI=true without a Windows Qt: says why, and runs nothing" "$out" \
    "FAIL: no Windows Qt in $missing, and CI=true: the Windows program, its installer and their Wine tests cannot be built. Put the Windows Qt there or set QT_WINDOWS_DIR (see scripts/build-qt-windows)."

out=$(env -u CI QT_WINDOWS_DIR="$missing" bash "$work/repo/scripts/check" 2>&1)
check "without CI: passes" "$?" 0
check "without CI: runs the rest and skips the Windows part" "$out" "ran test
ran fuzz
ran debian
Windows part skipped: no Windows Qt in $missing (see scripts/build-qt-windows)."
present="$work/qt"
mkdir -p "$present/lib/cmake/Qt6" && touch "$present/lib/cmake/Qt6/qt.toolchain.cmake"
out=$(CI=true QT_WINDOWS_DIR="$present" bash "$work/repo/scripts/check" 2>&1)
check "CI=true with a Windows Qt: runs everything" "$out" "ran test
ran fuzz
ran debian
ran windows"
exit $fail
