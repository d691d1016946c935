#!/usr/bin/env bash
# The start-up tip and the recent files on the built program, under a real X server driven by xdotool:
#   startup_tip_and_recent_files.sh <path of sorvane> <path of sorvane_screen_grab> [picture folder]
# 1. A start without arguments shows the tip; its box is ticked and it is closed.
# 2. A start with -f shows no tip and loads the file; the program is closed from its File menu.
# 3. A start without arguments shows no tip any more, and the File menu holds the file, which opens.
# With a picture folder, the tip and the File menu are saved there. Exit status 77: no X tools here.
set -euo pipefail

program=$1
grab=$2
pictures=${3:-}

if ! command -v xdotool > /dev/null || ! command -v xvfb-run > /dev/null; then
    echo "SKIP: xdotool or xvfb-run missing" >&2
    exit 77
fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" "$@"
fi

work=$(mktemp -d)
running=""
cleanup() {
    if [ -n "$running" ]; then kill "$running" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
store=$XDG_CONFIG_HOME/Harrowick/Sorvane2.ini

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The id of the first visible window whose title matches, waiting up to 20 seconds.
window_named() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1
}

no_window_named() {
    ! xdotool search --onlyvisible --name "$1" > /dev/null 2>&1
}

start() {
    "$program" "$@" &
    running=$!
}

# Ends the program through File > 退出 (the last item of the menu) and checks that it ended with 0.
close_from_file_menu() {
    local main=$1
    xdotool windowfocus --sync "$main"
    xdotool key --window "$main" alt+f
    sleep 0.5
    xdotool key Up Return
    local status=0
    timeout 20 tail --pid="$running" -f /dev/null || fail "the program did not end"
    wait "$running" || status=$?
    running=""
    [ "$status" = 0 ] || fail "exit status $status"
}

save_window_picture() {
    local window=$1 name=$2
    [ -n "$pictures" ] || return 0
    mkdir -p "$pictures"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    "$grab" "$pictures/$name" "$X" "$Y" "$WIDTH" "$HEIGHT" || fail "no picture $name"
}

mkdir -p "$work/defs"
job=$work/defs/job.ini
printf '[Directories]\r\nGridWidth=2\r\nGridHeight=0\r\n' > "$job"

# 1. The tip, its box ticked (check box at 8, 75), closed with OK (at 161, 95).
start
tip=$(window_named '^Sorvane$') || fail "no start-up tip"
[ -n "$tip" ] || fail "no start-up tip"
sleep 0.3
save_window_picture "$tip" startup-tip.png
xdotool mousemove --window "$tip" 14 83 click 1
sleep 0.2
xdotool mousemove --window "$tip" 198 107 click 1
main=$(window_named '^Sorvane \[\]$')
sleep 0.3
no_window_named '^Sorvane$' || fail "the tip did not close"
close_from_file_menu "$main"
grep -q '^Sorvane.SorvaneFrm%3A%A8%A5%A8.=$' "$store" || fail "the tip was not silenced: $(cat "$store")"

# 2. A definition named on the command line: no tip, and the file enters the recent files.
start "-f$job"
main=$(window_named '^Sorvane \[job.ini\]$')
[ -n "$main" ] || fail "the file named by -f was not loaded"
sleep 1
no_window_named '^Sorvane$' || fail "a tip with arguments"
close_from_file_menu "$main"
grep -qF "Sorvane.FileHistoryList.Item0=$job" "$store" || fail "the file is not in the store: $(cat "$store")"

# 3. Without arguments again: the tip stays away, and the File menu's recent file opens it.
start
main=$(window_named '^Sorvane \[\]$')
[ -n "$main" ] || fail "no main window"
sleep 1
no_window_named '^Sorvane$' || fail "the silenced tip came again"
xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+f
sleep 0.5
[ -z "$pictures" ] || "$grab" "$pictures/file-menu-recent-files.png" || fail "no picture of the menu"
# 新建, 打开, 保存, 另存为, then the recent file (separators are passed over).
xdotool key Down Down Down Down Return
main=$(window_named '^Sorvane \[job.ini\]$')
[ -n "$main" ] || fail "the recent file did not open"
close_from_file_menu "$main"
echo "PASS: start-up tip and recent files"
