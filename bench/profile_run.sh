#!/usr/bin/env bash
# Where the time of one run goes: the program with the defaults (backups into BACKUP, dates kept, archive
# attribute, the record for undo) over the 20,000-file tree, once untraced, then once under each tracer
# on a fresh copy of the tree:
#   1. the run untraced: its wall, user and system time and peak memory, to set the traced ones against;
#   2. strace -c -f -w: every system call of every thread, by wall time spent in it;
#   3. perf trace -s (strace -f -T where perf cannot trace): the system calls of the run's thread and
#      of the workers apart;
#   4. perf stat: task clock, context switches, migrations, page faults;
#   5. perf record -g: on-processor samples by thread, and the hottest functions of the run's thread and
#      of the workers (time spent waiting is not sampled: it shows in 2 and 3).
# A tracer slows every system call, so the traced times are larger than the untraced run's; the shares
# are what to read.
#   bench/profile_run.sh [build folder] [folder to make the tree in]
# The folder decides the file system (default: $TMPDIR or /tmp). SORVANE_BENCH_SMALL=1 makes the tree a
# hundred times smaller, to try the script. Needs strace; perf (Debian linux-perf) where it works.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
place=${2:-${TMPDIR:-/tmp}}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench_job.sh
. "$here/bench_job.sh"

sorvane="$build/src/app/sorvane"
generate="$build/bench/bench_generate_tree"
peak="$build/bench/bench_peak_memory"
work=$(mktemp -d "$place/sorvane-profile.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$work/runtime"

scale=1
[ -n "${SORVANE_BENCH_SMALL:-}" ] && scale=100
"$generate" "$work/tree" 10 9 $((200 / scale)) 100 10 100 needle >/dev/null
write_job "$work/job.ini" "$work/run" 2
run=("$sorvane" "-f:$work/job.ini" -r -s)

fresh_copy() {
    rm -rf "$work/run" && cp -a "$work/tree" "$work/run" && sync
}

perf_works() {
    command -v perf >/dev/null && perf stat -e task-clock true >/dev/null 2>&1
}

echo "profile of one run with the defaults: $((20000 / scale)) files in 100 folders"
echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 " on " $1 }'); $(nproc) cores;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== 1. untraced"
fresh_copy
start=$(date +%s.%N)
"$peak" "${run[@]}" >/dev/null 2>"$work/peak.txt"
end=$(date +%s.%N)
echo "  wall $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') s; $(tail -1 "$work/peak.txt")"
echo "  files changed: $(find "$work/run" -path '*/BACKUP/*' -type f | wc -l)"

echo
echo "== 2. strace -c -f -w: system calls of all threads, by wall time in the call"
fresh_copy
strace -c -f -w -o "$work/strace-c.txt" "${run[@]}" >/dev/null
sed -n '1,30p' "$work/strace-c.txt" | sed 's/^/  /'

# by_thread <file> <main tid>: "thread syscall calls milliseconds" lines summed into the run's thread
# and the other threads (the workers), the largest of each. futex is mostly a thread waiting for work
# or for a lock, so the sum is given with it and without it.
by_thread() {
    awk -v main="$2" '
        { who = ($1 == main) ? "1 the run thread" : "2 the other threads (workers)"
          calls[who, $2] += $3; ms[who, $2] += $4; total[who] += $4; if ($2 != "futex") busy[who] += $4 }
        END {
            for (key in ms) { split(key, part, SUBSEP); printf "%s\t%s\t%d\t%.1f\n", part[1], part[2], calls[key], ms[key] }
            for (who in total) printf "%s\t~all\t%.1f\t%.1f\n", who, busy[who], total[who]
        }' "$1" | sort -t$'\t' -k1,1 -k4,4gr | awk -F'\t' '
        $1 != last { last = $1; shown = 0; printf "  %s\n", substr($1, 3) }
        shown++ < 16 { if ($2 == "~all") printf "    %-20s %12.1f ms, %.1f ms without futex\n", "every call", $4, $3;
                       else printf "    %-20s %10d %12.1f ms\n", $2, $3, $4 }'
}

echo
echo "== 3. system calls by thread: the run's thread against the workers (calls, wall time in the call)"
fresh_copy
if perf_works && perf trace -s -o "$work/trace.txt" -- "${run[@]}" >/dev/null 2>"$work/trace.err" &&
    grep -q 'events' "$work/trace.txt"; then
    echo "  (perf trace -s)"
    # Thread headers look like " sorvane (1234), 300 events, 97.4%"; the run's thread has the lowest id.
    awk '
        match($0, /^ .* \(([0-9]+)\), [0-9]+ events/) { sub(/^.*\(/, ""); sub(/\).*/, ""); tid = $0; next }
        tid != "" && NF >= 8 && $2 ~ /^[0-9]+$/ && $4 ~ /^[0-9.]+$/ { print tid, $1, $2, $4 }
    ' "$work/trace.txt" >"$work/threads.txt"
else
    echo "  (perf trace does not work here: strace -f -T)"
    strace -f -T -o "$work/strace-T.txt" "${run[@]}" >/dev/null
    awk '
        match($0, /^[0-9]+ +[a-z_0-9]+\(/) && match($0, /<[0-9.]+>$/) {
            split($0, field, /[ (]+/); time = substr($0, RSTART + 1, RLENGTH - 2)
            print field[1], field[2], 1, time * 1000
        }' "$work/strace-T.txt" >"$work/threads.txt"
fi
main=$(awk 'NR == 1 || $1 < min { min = $1 } END { print min }' "$work/threads.txt")
echo "  threads seen: $(cut -d' ' -f1 "$work/threads.txt" | sort -u | wc -l); the run's thread: $main"
by_thread "$work/threads.txt" "$main"

if perf_works; then
    echo
    echo "== 4. perf stat"
    fresh_copy
    perf stat -e task-clock,context-switches,cpu-migrations,page-faults -o "$work/stat.txt" -- "${run[@]}" >/dev/null
    grep -v '^#' "$work/stat.txt" | sed '/^$/d; s/^/  /'

    echo
    echo "== 5. perf record -g: on-processor samples"
    fresh_copy
    perf record -q -g -o "$work/perf.data" -- "${run[@]}" >/dev/null 2>&1
    echo "  by thread:"
    perf report -i "$work/perf.data" --stdio --no-children -g none --sort pid 2>/dev/null |
        grep -E '^ +[0-9.]+%' | head -20 | sed 's/^/  /'
    record_main=$(perf report -i "$work/perf.data" --stdio --no-children -g none --sort pid 2>/dev/null |
        awk '/^ +[0-9.]+%/ { split($2, part, ":"); if (min == "" || part[1] + 0 < min + 0) min = part[1] } END { print min }')
    workers=$(perf report -i "$work/perf.data" --stdio --no-children -g none --sort pid 2>/dev/null |
        awk -v main="$record_main" '/^ +[0-9.]+%/ { split($2, part, ":"); if (part[1] != main) list = list (list ? "," : "") part[1] } END { print list }')
    echo "  hottest functions of the run's thread ($record_main), share of its samples:"
    perf report -i "$work/perf.data" --stdio --no-children -g none --tid="$record_main" --sort dso,sym --percentage relative \
        --percent-limit 1.5 2>/dev/null | grep -E '^ +[0-9.]+%' | head -25 | sed 's/^/  /'
    if [ -n "$workers" ]; then
        echo "  hottest functions of the other threads, share of their samples:"
        perf report -i "$work/perf.data" --stdio --no-children -g none --tid="$workers" --sort dso,sym --percentage relative \
            --percent-limit 1.5 2>/dev/null | grep -E '^ +[0-9.]+%' | head -25 | sed 's/^/  /'
    fi
else
    echo
    echo "== 4, 5: perf does not work on this machine; the system calls above are the profile"
fi
