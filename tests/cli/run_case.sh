#!/usr/bin/env bash
# Runs the built program on definition files in a temporary folder, one case per call:
#   run_case.sh <path of sorvane> <case>
# Every case starts from a fresh folder with two text files and ends with the exit status of its checks.
set -euo pipefail

program=$1
case_name=$2

. "$(dirname "$0")/cli_support.sh"
start_work_folder
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Runs the program with a time limit; sets status to its exit status (124 when it was still running).
run() {
    local limit=$1
    shift
    status=0
    timeout "$limit" "$program" "$@" > "$work/out" 2>&1 || status=$?
}

# As run, with standard output and standard error apart, in a UTF-8 locale.
run_apart() {
    local limit=$1
    shift
    status=0
    LC_ALL=C.UTF-8 timeout "$limit" "$program" "$@" > "$work/stdout" 2> "$work/stderr" || status=$?
}

# What a run could change in the folder: names, modes, owners, times to the nanosecond (the access times
# of files; looking at a folder here sets its own), without reading any file.
tree_state() {
    (cd "$1" && find . -type f -printf '%p %m %U:%G %s %A@ %T@ %C@\n' && find . -type d -printf '%p %m %U:%G %T@ %C@\n') | sort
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
dry_run_prints_a_diff_and_writes_nothing)
    before=$(tree_state "$data")
    run_apart 20 "-f$job" -r -s --dry-run
    [ "$status" = 3 ] || fail "exit status $status, expected 3: something would change"
    [ "$(tree_state "$data")" = "$before" ] || fail "the dry run changed the folder"
    expect_untouched "$data"
    grep -qxF -- "--- a/${data#/}/two.txt" "$work/stdout" || fail "no a/ header: $(cat "$work/stdout")"
    grep -qxF -- "+++ b/${data#/}/two.txt" "$work/stdout" || fail "no b/ header"
    grep -qxF -- "-old two old" "$work/stdout" || fail "no removed line"
    grep -qxF -- "+new two new" "$work/stdout" || fail "no added line"
    grep -qF "2 个文件会被修改, 共 3 处替换" "$work/stderr" || fail "no summary: $(cat "$work/stderr")"
    ! grep -qF "预览" "$work/stdout" || fail "the summary went to standard output"
    # The diff is one that patch takes, and it gives what the run then writes.
    cp -a "$data" "$work/patched"
    (cd "$work/patched" && sed "s#^\(---\|+++\) [ab]/${data#/}/#\1 #" "$work/stdout" | patch -s -p0) || fail "patch refused the diff"
    run 20 "-f$job" -r -s
    [ "$status" = 0 ] || fail "exit status $status of the run"
    cmp -s "$work/patched/one.txt" "$data/one.txt" && cmp -s "$work/patched/two.txt" "$data/two.txt" ||
        fail "the diff does not give what the run wrote"
    ;;
dry_run_with_nothing_to_change_exits_0)
    printf 'nothing\n' > "$data/one.txt"
    printf 'nothing\n' > "$data/two.txt"
    run_apart 20 "-f$job" -r -s --dry-run
    [ "$status" = 0 ] || fail "exit status $status"
    [ ! -s "$work/stdout" ] || fail "a diff for nothing: $(cat "$work/stdout")"
    grep -qF "0 个文件会被修改" "$work/stderr" || fail "no summary: $(cat "$work/stderr")"
    ;;
undo_puts_the_last_run_back_and_a_second_undo_says_so)
    before=$(cd "$data" && stat -c '%n %a %Y.%y' one.txt two.txt)
    run 20 "-f$job" -r -s
    [ "$status" = 0 ] || fail "exit status $status of the run"
    expect_rewritten "$data"
    run_apart 20 --undo
    [ "$status" = 0 ] || fail "exit status $status of the undo: $(cat "$work/stderr")"
    [ "$(cat "$data/one.txt")" = "old one" ] && [ "$(cat "$data/two.txt")" = "old two old" ] || fail "not put back"
    [ "$(cd "$data" && stat -c '%n %a %Y.%y' one.txt two.txt)" = "$before" ] || fail "metadata not put back"
    grep -qF "已恢复 2 个文件." "$work/stderr" || fail "no report: $(cat "$work/stderr")"
    run_apart 20 --undo
    [ "$status" = 0 ] || fail "exit status $status of the second undo"
    grep -qF "已经撤销过了" "$work/stderr" || fail "the second undo did not say so: $(cat "$work/stderr")"
    ;;
undo_leaves_and_names_a_file_changed_since_with_exit_2)
    run 20 "-f$job" -r -s
    [ "$status" = 0 ] || fail "exit status $status of the run"
    printf 'edited\n' > "$data/two.txt"
    run_apart 20 --undo
    [ "$status" = 2 ] || fail "exit status $status, expected 2"
    [ "$(cat "$data/one.txt")" = "old one" ] || fail "one.txt not put back"
    [ "$(cat "$data/two.txt")" = "edited" ] || fail "two.txt was not left as it was"
    grep -qF "$data/two.txt" "$work/stderr" || fail "two.txt not named: $(cat "$work/stderr")"
    ;;
undo_names_a_file_whose_backup_is_gone_with_exit_2)
    # The backup by link is the old file itself, and what undo gives back: once removed, nothing is.
    run 20 "-f$job" -r -s
    [ "$status" = 0 ] || fail "exit status $status of the run"
    [ "$(cat "$data/BACKUP/two.txt")" = "old two old" ] || fail "no backup of two.txt"
    rm "$data/BACKUP/two.txt"
    run_apart 20 --undo
    [ "$status" = 2 ] || fail "exit status $status, expected 2: $(cat "$work/stderr")"
    [ "$(cat "$data/one.txt")" = "old one" ] || fail "one.txt not put back"
    [ "$(cat "$data/two.txt")" = "new two new" ] || fail "two.txt was not left as the run wrote it"
    grep -qF "旧内容已不在" "$work/stderr" && grep -qF "$data/two.txt" "$work/stderr" ||
        fail "two.txt not named: $(cat "$work/stderr")"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
