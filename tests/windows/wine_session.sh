# Sourced by the Wine tests: an X server of their own, the build's Wine prefix
# (made on first use) and a wineserver that lives as long as the test.
#   wine_session_start PREFIX WORKDIR; ...; wine_session_stop
# The screen is 1366x1024 unless WINE_SESSION_SCREEN says otherwise (WxHxDEPTH).

wine_session_start() {
    export WINEPREFIX="$1" WINEDEBUG=-all
    # No Mono or Gecko installers in a fresh prefix; no desktop menu entries.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    local work="$2"
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${WINE_SESSION_SCREEN:-1366x1024x24}" -nolisten tcp 3>"$work/display" 2>/dev/null &
    WINE_SESSION_XVFB=$!
    local i
    for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
    mkdir -p "$WINEPREFIX"
    wineserver -p
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine wineboot -i >/dev/null 2>&1
    fi
}

wine_session_stop() {
    wineserver -k 2>/dev/null || true
    kill "$WINE_SESSION_XVFB" 2>/dev/null || true
}

# Z:\... as Wine names a Unix path.
wine_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}

# The first visible window whose title matches the regular expression, within
# 60 s. xdotool's own --sync gives up with BadWindow when a window it looks at
# goes away meanwhile (Wine makes and drops short-lived windows as it starts),
# so ask again instead.
wine_find_window() { # TITLE-REGEX
    local i window
    for i in $(seq 120); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.5
    done
    return 1
}
