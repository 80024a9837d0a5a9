#!/usr/bin/env bash
# Builds the .deb from the build tree into a temporary folder and checks it as a user gets
# it: its files, its computed dependencies, the desktop entry, metainfo and man pages, and
# the programs run from an extracted copy against the system's Qt. Installs nothing.
#
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack did not build the package" >&2
    exit 1
fi
deb="$work/out/zorv-terminal_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls -l "$work/out" >&2; echo "FAIL: no $deb" >&2; exit 1; }

# Exactly these files: nothing of the build (tests, libraries, tools) slips in. The window is
# a module that zorv-terminal loads only to open it.
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
module="usr/$libdir/zorv-terminal/zorv-terminal-window.so"
expected="$(sort <<EOF
./usr/bin/zorv-sim
./usr/bin/zorv-terminal
./$module
./usr/share/applications/zorv-terminal.desktop
./usr/share/icons/hicolor/16x16/apps/zorv-terminal.png
./usr/share/icons/hicolor/32x32/apps/zorv-terminal.png
./usr/share/icons/hicolor/48x48/apps/zorv-terminal.png
./usr/share/icons/hicolor/scalable/apps/zorv-terminal.svg
./usr/share/man/man1/zorv-sim.1.gz
./usr/share/man/man1/zorv-terminal.1.gz
./usr/share/metainfo/org.zorv.TerminalSession.metainfo.xml
EOF
)"
files="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)"
if [ "$files" != "$expected" ]; then
    fail "package files differ from the expected list:"
    diff <(echo "$expected") <(echo "$files") >&2 || true
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zorv-terminal ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
depends="$(field Depends)"
depends_names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libtelnet2; do
    grep -qxF "$lib" <<<"$depends_names" || fail "Depends lacks $lib: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"

for bin in usr/bin/zorv-terminal usr/bin/zorv-sim "$module"; do
    # Found through the system's libraries, not the build tree.
    if readelf -d "$root/$bin" | grep -Eq 'RPATH|RUNPATH'; then
        fail "$bin carries a run path: $(readelf -d "$root/$bin" | grep -E 'RPATH|RUNPATH')"
    fi
    file "$root/$bin" | grep -q ', stripped' || fail "$bin is not stripped"
done
# The jobs without a window load neither Qt Widgets nor Qt Gui: only the module needs them.
if readelf -d "$root/usr/bin/zorv-terminal" | grep NEEDED | grep -Eq 'libQt6(Widgets|Gui)'; then
    fail "zorv-terminal itself needs Qt Widgets or Qt Gui"
fi
readelf -d "$root/$module" | grep NEEDED | grep -q libQt6Widgets ||
    fail "the window module does not need Qt Widgets"

# The printing options need no display.
headless=(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY)
out="$("${headless[@]}" "$root/usr/bin/zorv-terminal" --version 2>&1)" || fail "--version failed: $out"
[ "$out" = "zorv-terminal $version" ] || fail "--version printed '$out'"
if out="$("${headless[@]}" "$root/usr/bin/zorv-terminal" --list-ports 2>&1)"; then
    grep -Eq '^(/dev/|No serial devices found)' <<<"$out" || fail "--list-ports printed '$out'"
else
    fail "--list-ports failed: $out"
fi
# A job from the package, headless, comes to a clear failure without a device.
status=0
out="$("${headless[@]}" "$root/usr/bin/zorv-terminal" --dump "$work/d.DAT" \
    --port /dev/ttyNoSuch 2>&1)" || status=$?
[ "$status" -eq 1 ] && grep -q 'No device at /dev/ttyNoSuch' <<<"$out" ||
    fail "a job ended with $status: '$out'"
out="$("${headless[@]}" "$root/usr/bin/zorv-sim" --help 2>&1)" || fail "zorv-sim --help failed: $out"

desktop-file-validate "$root/usr/share/applications/zorv-terminal.desktop" ||
    fail "desktop entry not valid"
# The tree as installed: the metainfo, and the desktop entry it launches.
appstreamcli validate-tree --no-net "$root" || fail "metainfo not valid"
grep -qx 'Name=ZORV Terminal Session' "$root/usr/share/applications/zorv-terminal.desktop" ||
    fail "desktop entry's name"

for size in 16 32 48; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/zorv-terminal.png"
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$(file "$png")"
done
file "$root/usr/share/icons/hicolor/scalable/apps/zorv-terminal.svg" | grep -q 'SVG' ||
    fail "the scalable icon is not SVG"

# Man pages: no groff warnings, and every option of --help documented.
for bin in zorv-terminal zorv-sim; do
    page="$root/usr/share/man/man1/$bin.1.gz"
    if ! text="$(zcat "$page" | groff -man -Tascii -P-cbou -ww 2>"$work/groff.err")" ||
        [ -s "$work/groff.err" ]; then
        fail "$bin.1: $(cat "$work/groff.err")"
    fi
    grep -q "$bin $version" <<<"$text" || fail "$bin.1 does not carry version $version"
    help="$("${headless[@]}" "$root/usr/bin/$bin" --help)"
    for opt in $(grep -Eo -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        grep -q -- "$opt" <<<"$text" || fail "$bin.1 does not document $opt"
    done
done

[ "$failed" -eq 0 ] && echo "package $(basename "$deb") checked: $(wc -l <<<"$files") files"
exit "$failed"
