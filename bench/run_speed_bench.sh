#!/usr/bin/env bash
# Whole runs of the program beside the tools a user would pick instead, on fresh copies of the same
# generated trees, and the collection of a large tree beside find. Checks that every tool produced the
# same bytes, and prints each time, its ratio to sorvane's and sorvane's peak memory.
#   bench/run_speed_bench.sh [build folder]     (build with -DCMAKE_BUILD_TYPE=Release for figures)
# Needs sed, perl and sd (Debian package sd) on the PATH; a missing peer is reported and left out.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
sorvane="$build/src/app/sorvane"
generate="$build/bench/bench_generate_tree"
floor="$build/bench/bench_durable_floor"
peak="$build/bench/bench_peak_memory"
collect="$build/bench/bench_batch_run"
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>"$work/last.err" || { echo "failed: $*" >&2; cat "$work/last.err" >&2; return 1; }
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# A definition that runs over one folder, all levels, "*.txt", one pair, no backups and no questions.
write_job() {
    printf '[Directories]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=%s\r\nValue2=\xcb\xf9\xd3\xd0\r\n' "$2" >"$1"
    printf '[FileTypes]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=*.txt\r\nValue2=\r\n' >>"$1"
    printf '[ExcludeFileTypes]\r\nGridWidth=2\r\nGridHeight=0\r\n' >>"$1"
    printf '[Strings]\r\nGridWidth=3\r\nGridHeight=1\r\nValue1=needle\r\nValue2=pin\r\nValue3=c\r\n' >>"$1"
    printf '[Options]\r\nBackup=1\r\nPromptEachReplace=0\r\nShowFileList=0\r\nShowFinalStats=0\r\n' >>"$1"
}

# compare <label> <tree>: the tree must hold exactly what sorvane made.
compare() {
    if diff -r "$work/sorvane" "$2" >/dev/null; then echo "  $1: same bytes as sorvane"; else echo "  $1: DIFFERENT from sorvane"; fi
}

# run_tree <title> <peers...>: times sorvane, the floor and each named peer on copies of $work/tree.
run_tree() {
    local title=$1
    shift
    echo "== $title"
    cp -a "$work/tree" "$work/sorvane"
    write_job "$work/job.ini" "$work/sorvane"
    sync
    local t_sorvane
    t_sorvane=$(seconds "$peak" "$sorvane" "-f:$work/job.ini" -r -s)
    echo "  sorvane $t_sorvane s, $(grep 'peak memory' "$work/last.err")"

    if [ "${windows_run:-}" = yes ]; then
        # The same run through the windows: the progress window on (the statistics window is left out,
        # since it waits for a user to close it).
        rm -rf "$work/windows" && cp -a "$work/tree" "$work/windows"
        write_job "$work/windows.ini" "$work/windows"
        sync
        local t_windows
        t_windows=$(seconds "$sorvane" "-f:$work/windows.ini" -r)
        echo "  sorvane with its progress window $t_windows s; windows / unattended $(ratio "$t_windows" "$t_sorvane")"
        compare "windows run" "$work/windows"
        rm -rf "$work/windows"
    fi

    rm -rf "$work/floor" && cp -a "$work/tree" "$work/floor" && sync
    local t_floor
    t_floor=$(seconds "$floor" "$work/floor" "$work/sorvane")
    echo "  durable floor $t_floor s; sorvane / floor $(ratio "$t_sorvane" "$t_floor")"
    compare floor "$work/floor"
    rm -rf "$work/floor"

    local peer t
    for peer in "$@"; do
        local name=${peer%%:*} command=${peer#*:}
        if ! command -v "$name" >/dev/null; then
            echo "  $name: not installed, left out"
            continue
        fi
        rm -rf "$work/peer" && cp -a "$work/tree" "$work/peer" && sync
        t=$(seconds bash -c "find '$work/peer' -type f -name '*.txt' -print0 | xargs -0 $command")
        echo "  $name $t s; sorvane / $name $(ratio "$t_sorvane" "$t")"
        compare "$name" "$work/peer"
        rm -rf "$work/peer"
    done
    rm -rf "$work/sorvane" "$work/tree"
}

echo "machine: $(nproc) cores"

"$generate" "$work/tree" 10 9 200 100 10 100 needle >/dev/null
windows_run=yes run_tree "20,000 files in 100 folders on two levels, 100 lines of ten words, one line in 100 matching" \
    "sed:sed -i s/needle/pin/g" "perl:perl -pi -e s/needle/pin/g" "sd:sd needle pin"

"$generate" "$work/tree" 1 0 200 35000 10 100 needle >/dev/null
run_tree "200 files of 2 MB" \
    "sed:sed -i s/needle/pin/g" "perl:perl -pi -e s/needle/pin/g" "sd:sd needle pin"

"$generate" "$work/tree" 1 0 1 16800000 9 1 needle >/dev/null
run_tree "one file of $(du -m "$work/tree" | tail -1 | cut -f1) MB, a replacement every 64 bytes" \
    "sed:sed -i s/needle/pin/g"

echo "== collection: 100,000 files, two masks and one exclusion"
"$generate" "$work/many" 100 9 100 1 1 0 >/dev/null
t_collect=$(seconds "$collect" "$work/many" '*.txt;*.log' 'f1*.txt' needle pin collect)
t_find=$(seconds find "$work/many" -type f \( -iname '*.txt' -o -iname '*.log' \) ! -iname 'f1*.txt')
echo "  collection $t_collect s, find $t_find s; collection / find $(ratio "$t_collect" "$t_find")"
