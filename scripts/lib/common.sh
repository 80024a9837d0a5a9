# Shared by the set-up scripts: install what is missing, configure and build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# qt6-svg-dev: a test, always configured, renders the installed SVG icon. libtelnet-dev: the
# telnet layer of lines to serial device servers (RFC 2217); pkg-config finds it.
BUILD_PACKAGES=(qt6-base-dev qt6-serialport-dev libqt6serialport6 cmake ninja-build g++
                fonts-dejavu-core qt6-svg-dev libtelnet-dev pkg-config)
# CPack's Debian generator: dpkg-shlibdeps computes Depends, file finds the binaries.
PACKAGE_PACKAGES=(dpkg-dev file)
# The package test also validates the desktop entry, metainfo and man pages; the file dialogs
# are tried under the GTK platform theme that GNOME-family desktops bring; minicom and tio
# (each in tmux) are the other programs that hold a device in the tests of who holds it;
# ser2net is a real RFC 2217 server for the network line's tests.
TEST_PACKAGES=(lrzsz socat xvfb xauth x11-utils "${PACKAGE_PACKAGES[@]}" desktop-file-utils
               appstream groff-base qt6-gtk-platformtheme minicom tio tmux ser2net)
# The fuzzing build (scripts/fuzz): clang with libFuzzer and the sanitizers.
FUZZ_PACKAGES=(clang)
# Profiling the benchmarks (bench/download_cpu.sh with DOWNLOAD_CPU_PERF=1).
BENCH_PACKAGES=(linux-perf)

# Installs the named Debian packages that are not installed yet; no apt call otherwise.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
        "${missing[@]}"
}

build_all() {
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$BUILD_DIR" "$@"
}
