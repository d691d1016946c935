#!/usr/bin/env bash
# Runs the built program on definition files in a temporary folder, one case per call:
#   run_case.sh <path of sorvane> <case>
# Every case starts from a fresh folder with two text files and ends with the exit status of its checks.
set -euo pipefail

program=$1
case_name=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

. "$(dirname "$0")/cli_support.sh"

# Runs the program with a time limit; sets status to its exit status (124 when it was still running).
run() {
    local limit=$1
    shift
    status=0
    timeout "$limit" "$program" "$@" > "$work/out" 2>&1 || status=$?
}

data=$work/data
job=$work/job.ini
make_files "$data"
write_definition "$job" "$data"

case $case_name in
unattended_run_rewrites_with_backups)
    run 20 "-f$job" -r -s
    [ "$status" = 0 ] || fail "exit status $status"
    expect_rewritten "$data"
    ;;
unattended_without_pairs_exits_1)
    write_definition "$job" "$data" 0
    run 20 "-f$job" -r -s
    [ "$status" = 1 ] || fail "exit status $status"
    expect_untouched "$data"
    # No box, but a word of why for whoever started it.
    grep -qF "$job: 没有指定 \"查找/替换\\ 字符串." "$work/out" || fail "no reason given: $(cat "$work/out")"
    ;;
path_in_next_argument_loads_nothing)
    # Nothing is loaded, so nothing runs and the program stays open until it is ended here.
    run 3 -f "$job" -r -s
    [ "$status" = 124 ] || fail "the program ended by itself with $status"
    expect_untouched "$data"
    ;;
run_prefix_counts_as_r)
    run 20 "-f$job" -run -s
    [ "$status" = 0 ] || fail "exit status $status"
    expect_rewritten "$data"
    ;;
slash_switches_with_colon)
    run 20 "/f:$job" /R /S
    [ "$status" = 0 ] || fail "exit status $status"
    expect_rewritten "$data"
    ;;
chinese_paths)
    folder=$work/数据
    make_files "$folder"
    mkdir -p "$work/任务"
    write_definition "$work/任务/作业.ini" "$folder"
    run 20 "-f$work/任务/作业.ini" -r -s
    [ "$status" = 0 ] || fail "exit status $status"
    expect_rewritten "$folder"
    ;;
damaged_definition_loads_what_it_can)
    # Random bytes, and a FIFO that nobody writes to: both load as an empty batch, which has no folders.
    head -c 200000 /dev/urandom > "$job"
    run 20 "-f$job" -r -s
    [ "$status" = 1 ] || fail "exit status $status"
    mkfifo "$work/fifo.ini"
    run 20 "-f$work/fifo.ini" -r -s
    [ "$status" = 1 ] || fail "exit status $status for a FIFO"
    expect_untouched "$data"
    ;;
check_internet_alone)
    # No window is made: a platform that does not exist would end a windowed start at once with an error.
    QT_QPA_PLATFORM=no-such-platform run 10 /CheckInternet
    [ "$status" = 0 ] || [ "$status" = 1 ] || fail "exit status $status"
    [ ! -s "$work/out" ] || fail "output: $(cat "$work/out")"
    QT_QPA_PLATFORM=no-such-platform run 10 -checkinternet
    [ "$status" = 0 ] || [ "$status" = 1 ] || fail "exit status $status for -checkinternet"
    ;;
check_internet_with_another_argument_does_not_probe)
    run 20 /CheckInternet "-f$job" -r -s
    [ "$status" = 0 ] || fail "exit status $status"
    expect_rewritten "$data"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
