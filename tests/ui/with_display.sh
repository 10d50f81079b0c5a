#!/bin/sh
# Runs a UI test program on an X server of its own. Tests run in parallel, and on a shared
# server one test's pointer grab (an open menu, a dialog) keeps another's menus from opening.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dorvanefe-x-XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/log" 2>&1 &
server=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 200 ]; do
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$tmp/log" >&2
        rm -rf "$tmp"
        exit 1
    fi
    sleep 0.05
    i=$((i + 1))
done
if [ ! -s "$tmp/display" ]; then
    echo "Xvfb did not start" >&2
    kill "$server" 2>/dev/null
    rm -rf "$tmp"
    exit 1
fi
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$tmp"
exit $status
