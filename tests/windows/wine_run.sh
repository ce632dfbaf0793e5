#!/bin/sh
# Runs a Windows test program under Wine on an X server of its own (Wine
# wants a display even for offscreen Qt), with the DLL folders it needs on
# Wine's search path, and ends its Wine session afterwards.
#   wine_run.sh DIR[:DIR...] PROGRAM [ARGS...]
dirs="$1"
shift
WINEPATH=$(printf '%s' "$dirs" | tr ':' '\n' | sed 's/^/Z:/' | paste -sd ';')
export WINEPATH
exec xvfb-run -a -s "-screen 0 1366x1024x24 -nolisten tcp" \
    sh -c 'wine "$@"; status=$?; wineserver -k 2>/dev/null; exit $status' wine_run "$@"
