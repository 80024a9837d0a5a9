#!/bin/sh
# No source of what runs without a window includes a header of Qt Widgets or Qt Gui: common,
# the lines, the engine, the protocol, the session, the jobs and the XMODEM receive.
#     no_widget_headers.sh SOURCE_FOLDER QT_HEADERS_FOLDER
set -eu
src="$1"
qt="$2"
[ -d "$qt/QtWidgets" ] && [ -d "$qt/QtGui" ] || { echo "no Qt headers in $qt" >&2; exit 2; }
names=$( (ls "$qt/QtWidgets"; ls "$qt/QtGui") | sed 's/[.]/\\./g' | paste -sd '|' -)
files=$(find "$src/common" "$src/lines" "$src/engine" "$src/protocol" "$src/session" \
            "$src/jobs" "$src/xmodem" -name '*.h' -o -name '*.cpp')
found=$(grep -EnH "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](QtWidgets/|QtGui/)?($names)[>\"]" \
            $files || true)
if [ -n "$found" ]; then
    echo "Qt Widgets or Qt Gui included where no window may be:"
    echo "$found"
    exit 1
fi
echo "checked $(echo "$files" | wc -l) files"
