#!/usr/bin/env bash
# Whole runs of the program beside the tools a user would pick instead, on fresh copies of the same
# generated trees, on the machine's own disk and on a journaled ext4 loop image (what most users have).
# Every configuration runs several times on a fresh copy, the configurations taking turns; the median is
# kept. Checks that every tool produced the same bytes, and prints times, system times, peak memory and
# the ratios measured in the same run.
#   bench/run_speed_bench.sh [build folder] [runs] [disk|ext4|both]
# The rows:
#   sorvane-no-backup   the program unattended (-r -s), backups off; its result is what the others must match
#   sorvane-defaults    the options a user meets: backups into BACKUP, dates kept, archive attribute, the
#                       record for undo
#   sorvane-no-journal  the defaults without the record for undo (it cannot be made when XDG_DATA_HOME is a
#                       regular file, as it is for this row only)
#   sorvane-windows     the defaults through the windows, with the progress window (the small files only)
#   floor               bench_durable_floor: every file read, the changed ones rewritten by the same safe
#                       protocol (flushed before the rename, folder flushes shared), no search, no backup
#   sed, perl, sd, rpl  one process of each over the file list (xargs); sed-xargs-P: one sed per core
# The ratios are the defaults' median over each row's, then no-journal's share of the defaults and of
# the run without backups, then the system time over one-process sed's.
# Optional, to re-measure a row or a tree quickly (names separated by blanks):
#   SORVANE_BENCH_ONLY="sorvane-defaults sed"   only these rows (the reference bytes are still made)
#   SORVANE_BENCH_TREES="small 2mb 1gb collection"   only these trees (default: all four)
#   SORVANE_BENCH_SMALL=1   every tree a hundred times smaller, to try the script itself
# Build with -DCMAKE_BUILD_TYPE=Release -DSORVANE_BUILD_TESTS=ON for figures, and run on a quiet machine
# (the load is printed). The ext4 image needs root (a private mount namespace keeps its mount from the
# rest of the machine). Peers: sed, perl, sd, rpl (Debian packages); a missing peer is reported and left
# out.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
filesystems=${3:-both}
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=ext4_image.sh
. "$here/ext4_image.sh"
in_private_mounts "$here/run_speed_bench.sh" "$build" "$runs" "$filesystems"

sorvane="$build/src/app/sorvane"
generate="$build/bench/bench_generate_tree"
floor="$build/bench/bench_durable_floor"
peak="$build/bench/bench_peak_memory"
collect="$build/bench/bench_batch_run"
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-speed.XXXXXX")
remove_on_exit "$work"
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
# For sorvane-no-journal: a data home that is a file, where no record for undo can be made.
touch "$work/data-is-a-file"
cores=$(nproc)
script_start=$(date +%s)

# wanted <list> <name>: whether an optional list of names (blank: everything) holds the name.
wanted() { [ -z "$1" ] || [[ " $1 " == *" $2 "* ]]; }

# measure <command...>: sets elapsed, system and memory from one run (the command's output is dropped).
measure() {
    local start end
    start=$(date +%s.%N)
    "$peak" "$@" >/dev/null 2>"$work/last.err" || { echo "failed: $*" >&2; cat "$work/last.err" >&2; return 1; }
    end=$(date +%s.%N)
    elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    system=$(sed -n 's/.*system \([0-9.]*\) s.*/\1/p' "$work/last.err" | tail -1)
    memory=$(sed -n 's/.*peak memory \([0-9]*\) MB.*/\1/p' "$work/last.err" | tail -1)
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# shellcheck source=bench_job.sh
. "$here/bench_job.sh"

peer_command() {
    case $1 in
    sed) echo "xargs -0 sed -i s/needle/pin/g" ;;
    sed-xargs-P) echo "xargs -0 -P $cores -n 64 sed -i s/needle/pin/g" ;;
    perl) echo "xargs -0 perl -pi -e s/needle/pin/g" ;;
    sd) echo "xargs -0 sd needle pin" ;;
    rpl) echo "xargs -0 rpl -q needle pin" ;;
    esac
}

# run_config <name> <base>: one run of a configuration on a fresh copy of $base/tree in $base/run.
run_config() {
    local name=$1 base=$2
    rm -rf "$base/run" && cp -a "$base/tree" "$base/run" && sync
    # Each row's run replaces the undo record of that row's last run, as a user's runs of one definition
    # do; with one data folder for all, a run would pay for freeing what another row's run had kept.
    export XDG_DATA_HOME="$work/data/$name"
    case $name in
    sorvane-defaults | sorvane-no-backup)
        local mode=2
        [ "$name" = sorvane-no-backup ] && mode=1
        write_job "$work/job.ini" "$base/run" "$mode"
        measure "$sorvane" "-f:$work/job.ini" -r -s
        ;;
    sorvane-no-journal)
        write_job "$work/job.ini" "$base/run" 2
        XDG_DATA_HOME="$work/data-is-a-file" measure "$sorvane" "-f:$work/job.ini" -r -s
        ;;
    floor) measure "$floor" "$base/run" "$base/finished" ;;
    sorvane-windows)
        # Through the windows, with the progress window (the statistics window waits for a user: off).
        write_job "$work/job.ini" "$base/run" 2
        measure "$sorvane" "-f:$work/job.ini" -r
        ;;
    *)
        measure bash -c "find '$base/run' -type f -name '*.txt' -print0 | $(peer_command "$name")"
        ;;
    esac
    # Every tool must leave the same bytes as the program with backups off (its backups aside).
    if [ "$name" = sorvane-no-backup ] && [ ! -e "$base/finished" ]; then
        cp -a "$base/run" "$base/finished"
    elif [ -e "$base/finished" ] && ! diff -r -x BACKUP "$base/finished" "$base/run" >/dev/null; then
        echo "  $name: DIFFERENT bytes from the program's run" >&2
    fi
}

# run_tree <title> <base> <configurations...>: the median of $runs runs of each configuration (of those
# SORVANE_BENCH_ONLY names).
run_tree() {
    local title=$1 base=$2
    shift 2
    echo "== $title (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    rm -rf "$base/finished"
    # The reference bytes come from the program without backups, measured or not.
    wanted "${SORVANE_BENCH_ONLY:-}" sorvane-no-backup || run_config sorvane-no-backup "$base"
    declare -A med_elapsed med_system med_memory times systems memories
    local name i chosen=()
    for name in "$@"; do
        wanted "${SORVANE_BENCH_ONLY:-}" "$name" || continue
        local tool=${name%%-*}
        if [ "$tool" != sorvane ] && [ "$tool" != floor ] && ! command -v "$tool" >/dev/null; then
            echo "  $name: not installed, left out"
            continue
        fi
        chosen+=("$name")
    done
    # The rows take turns, run after run, so that a slow spell of the machine (or the first run after a
    # tree is made, often the slowest) falls on every row alike rather than on the row that came first.
    for ((i = 0; i < runs; i++)); do
        for name in "${chosen[@]}"; do
            run_config "$name" "$base"
            times[$name]+="$elapsed " systems[$name]+="$system " memories[$name]+="$memory "
        done
    done
    for name in "${chosen[@]}"; do
        # shellcheck disable=SC2086 # each list is split into its runs on purpose
        {
            med_elapsed[$name]=$(median ${times[$name]})
            med_system[$name]=$(median ${systems[$name]})
            med_memory[$name]=$(median ${memories[$name]})
        }
        printf '  %-18s %8.3f s  system %7.2f s  peak %5s MB  (runs: %s)\n' "$name" "${med_elapsed[$name]}" \
            "${med_system[$name]}" "${med_memory[$name]}" "${times[$name]% }"
    done
    local d=${med_elapsed[sorvane-defaults]:-} j=${med_elapsed[sorvane-no-journal]:-}
    if [ -n "$d" ]; then
        echo "  ratios (defaults over):"
        for name in sorvane-no-backup sorvane-no-journal sorvane-windows floor sed sed-xargs-P perl sd rpl; do
            [ -n "${med_elapsed[$name]:-}" ] && printf '    %-18s %s\n' "$name" "$(ratio "$d" "${med_elapsed[$name]}")"
        done
    fi
    if [ -n "$j" ]; then
        [ -n "$d" ] && printf '  defaults / no-journal: %s\n' "$(ratio "$d" "$j")"
        [ -n "${med_elapsed[sorvane-no-backup]:-}" ] &&
            printf '  no-backup / no-journal: %s\n' "$(ratio "${med_elapsed[sorvane-no-backup]}" "$j")"
    fi
    [ -n "$d" ] && [ -n "${med_system[sed]:-}" ] &&
        printf '  system time, defaults over sed -i: %s\n' "$(ratio "${med_system[sorvane-defaults]}" "${med_system[sed]}")"
    rm -rf "$base/run" "$base/tree" "$base/finished"
}

bench_filesystem() {
    local base=$1
    echo "##### $2"
    # The program without backups runs first: its result is what every other run is compared with.
    local everyone=(sorvane-no-backup sorvane-defaults sorvane-no-journal floor sed sed-xargs-P perl sd rpl)
    local scale=1 trees=${SORVANE_BENCH_TREES:-}
    [ -n "${SORVANE_BENCH_SMALL:-}" ] && scale=100
    if wanted "$trees" small; then
        "$generate" "$base/tree" 10 9 $((200 / scale)) 100 10 100 needle >/dev/null
        run_tree "$((20000 / scale)) files in 100 folders on two levels, 100 lines of ten words, one line in 100 matching" \
            "$base" "${everyone[@]}" sorvane-windows
    fi
    if wanted "$trees" 2mb; then
        "$generate" "$base/tree" 1 0 $((200 / scale)) 35000 10 100 needle >/dev/null
        run_tree "$((200 / scale)) files of 2 MB" "$base" "${everyone[@]}"
    fi
    if wanted "$trees" 1gb; then
        # 16.8 million lines of nine words and the find text: 1.0 GB (10 MB with SORVANE_BENCH_SMALL).
        "$generate" "$base/tree" 1 0 1 $((16800000 / scale)) 9 1 needle >/dev/null
        run_tree "one file of $(du -m "$base/tree" | tail -1 | cut -f1) MB, a replacement every 64 bytes" \
            "$base" sorvane-no-backup sorvane-defaults sorvane-no-journal floor sed
    fi
}

echo "machine: $cores cores; load average $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, medians"

if [ "$filesystems" != ext4 ]; then
    mkdir -p "$work/disk"
    bench_filesystem "$work/disk" "the machine's disk: $(df -T "$work" | awk 'NR == 2 { print $2 }')"
fi

if [ "$filesystems" != disk ]; then
    mount_ext4_image "$work/ext4" 8G
    bench_filesystem "$work/ext4" "a journaled ext4 loop image (default mkfs.ext4)"
    unmount_ext4_image "$work/ext4"
fi

if wanted "${SORVANE_BENCH_TREES:-}" collection; then
    echo "== collection: 100,000 files, two masks and one exclusion (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    "$generate" "$work/many" 100 9 100 1 1 0 >/dev/null
    measure "$collect" "$work/many" '*.txt;*.log' 'f1*.txt' needle pin collect
    t_collect=$elapsed
    measure find "$work/many" -type f \( -iname '*.txt' -o -iname '*.log' \) ! -iname 'f1*.txt'
    echo "  collection $t_collect s, find $elapsed s; collection / find $(ratio "$t_collect" "$elapsed")"
fi
echo "whole script: $(($(date +%s) - script_start)) s"
