# Shared by the scripts in this folder: Debian packages and the build.
# Sourced, not run.

# The Debian 12 packages the build and the tests need.
MENUKAART_BUILD_PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev zlib1g-dev libspng-dev libcups2-dev libxcb1-dev libfontconfig-dev fonts-dejavu-core librsvg2-bin"
MENUKAART_TEST_PACKAGES="cups-daemon cups-client xvfb xauth x11-utils xdotool zenity poppler-utils desktop-file-utils appstream openbox libx11-dev clang-format"
# The fuzz targets (scripts/fuzz): clang's libFuzzer and sanitizers, and dpkg-source to unpack
# Debian's libspng source.
MENUKAART_FUZZ_PACKAGES="clang-14 libclang-rt-14-dev dpkg-dev"
# The Windows build (scripts/windows): MinGW-w64, Debian's Qt host tools for the Windows Qt, the
# icon tools, NSIS for the installer, Wine with xclip for the tests, and dpkg-source to unpack
# Debian's libspng source, openbox for the test that closes the program with Alt+F4.
MENUKAART_WINDOWS_PACKAGES="cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev qt6-base-dev-tools
    librsvg2-bin icoutils fonts-dejavu-core nsis wine wine64 xvfb xauth xdotool xclip x11-utils imagemagick
    dpkg-dev openbox"

# The Debian package (scripts/debian): dpkg-shlibdeps and dpkg-buildflags, lintian, and
# what its test uses to validate and start the unpacked program.
MENUKAART_DEBIAN_PACKAGES="dpkg-dev lintian desktop-file-utils appstream xvfb xauth xdotool"

# Installs the given Debian packages that are missing. Other systems:
# install Qt 6.4 or newer (Core, Gui, Widgets, Concurrent, PrintSupport, Test), CMake, Ninja,
# a C++17 compiler and rsvg-convert (librsvg) by hand, and the checks below are skipped.
ensure_packages() {
    command -v dpkg-query >/dev/null 2>&1 || return 0
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
            echo "Please install as root: apt-get install ${missing[*]}" >&2
            return 1
        fi
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# fetch_debian_source PACKAGE[=VERSION]: downloads Debian's source package into the current
# folder (as root). Debian's lists of sources are not enabled by default: enables them first.
fetch_debian_source() {
    apt-get source --download-only "$1" >/dev/null 2>&1 && return 0
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        >/etc/apt/sources.list.d/debian-src.sources
    apt-get update -q
    apt-get source --download-only "$1"
}

# configure_and_build BUILD_DIR [cmake args...]
configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$MENUKAART_ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)"
}

# build_windows_spng WORKDIR: libspng (large PNGs, row by row) as a static MinGW-w64 library,
# built in WORKDIR from Debian's own source of the version that the Linux build links, and
# built again when Debian's version changes; prints its install prefix. (Its CMake file
# cannot leave out the DLL, which nothing links.)
build_windows_spng() {
    local work="$1" dsc version prefix
    mkdir -p "$work"
    (cd "$work" && fetch_debian_source libspng) >&2
    dsc=$(ls -t "$work"/libspng_*.dsc | head -1)
    version=$(basename "$dsc" .dsc)
    prefix="$work/$version-mingw-w64"
    if [ ! -f "$prefix/lib/libspng_static.a" ]; then
        {
            rm -rf "$work/source" "$work/build"
            dpkg-source -x "$dsc" "$work/source"
            cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_TOOLCHAIN_FILE="$MENUKAART_ROOT/packaging/windows/mingw-w64.cmake" \
                -DZLIB_USE_STATIC_LIBS=ON -DBUILD_EXAMPLES=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
            cmake --build "$work/build"
            cmake --install "$work/build"
        } >&2
    fi
    printf '%s\n' "$prefix"
}
