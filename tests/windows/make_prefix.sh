#!/bin/bash
# Makes the build's Wine prefix, once (10-20 s, about 700 MB).
#   make_prefix.sh WINEPREFIX WORKDIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"
mkdir -p "$2"
wine_session_start "$1" "$2"
wine_session_stop
test -f "$1/system.reg"
