#!/usr/bin/env bash
# Runs a window test on a real X server with a window manager, where windows get frames and the window
# manager has its say about where they go:
#   under_window_manager.sh <test program> [its arguments]
# Exits 77 (skipped) where the X server or the window manager is missing.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    for tool in xvfb-run openbox xprop; do
        command -v "$tool" > /dev/null || { echo "SKIP: $tool is missing"; exit 77; }
    done
    exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" --inside "$@"
fi
shift

openbox --sm-disable > /dev/null 2>&1 &
wm=$!
# The window manager is ready once it has put its check window on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
    sleep 0.05
done
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
kill "$wm" 2> /dev/null || true
wait "$wm" 2> /dev/null || true
exit "$status"
