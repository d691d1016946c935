#!/usr/bin/env bash
# Runs the built program as a script or a server would, without any display, one case per call:
#   batch_case.sh <path of sorvane> <case>
# Every case starts from a fresh folder with two text files; the program's standard output and error
# are kept apart, and a run that waits is ended by the time limit (status 124) and fails its case.
set -euo pipefail

program=$1
case_name=$2

. "$(dirname "$0")/cli_support.sh"
start_work_folder
# No display of any kind, and no platform chosen for the program.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM
export LANG=C.UTF-8

# Runs the program; status, and the files out and err, hold what it gave.
run() {
    status=0
    timeout 20 "$program" "$@" > "$work/out" 2> "$work/err" || status=$?
    [ "$status" != 124 ] || fail "the program waited: $(cat "$work/err")"
}

expect_status() {
    [ "$status" = "$1" ] || fail "exit status $status, not $1; stderr: $(cat "$work/err")"
}

# Standard error has a line that begins with the subject followed by ": " and holds the text.
expect_error_line() {
    local subject=$1 text=$2
    grep -qF -- "$subject: " "$work/err" || fail "no line about $subject: $(cat "$work/err")"
    grep -F -- "$subject: " "$work/err" | grep -qF -- "$text" || fail "no \"$text\" about $subject: $(cat "$work/err")"
}

expect_no_errors() {
    [ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
}

expect_output() {
    local expected=$1
    [ "$(cat "$work/out")" = "$expected" ] || fail "stdout was:
$(cat "$work/out")
not:
$expected"
}

data=$work/data
job=$work/job.ini
make_files "$data"
write_definition "$job" "$data"

case $case_name in
definition_runs_with_statistics_on_stdout)
    run --batch "-f:$job"
    expect_status 0
    expect_rewritten "$data"
    expect_no_errors
    expect_output "$(printf '%s\t1\t1\n%s\t2\t2\n总计\t2\t2\t3\t3' "$data/one.txt" "$data/two.txt")"
    ;;
path_in_next_argument_under_batch)
    run --batch -f "$job"
    expect_status 0
    expect_rewritten "$data"
    ;;
unattended_without_display_runs_as_batch)
    mask='*.*' write_definition "$job" "$data"
    printf 'old\0binary' > "$data/b.bin"
    run "-f$job" -r -s
    expect_status 2
    expect_rewritten "$data"
    [ "$(head -c 3 "$data/b.bin")" = old ] || fail "b.bin was changed"
    expect_error_line "$data/b.bin" "看起来并不像个纯文本文件"
    # The binary file is counted, not changed: its occurrence is one of the four found.
    grep -qF "总计	3	2	4	3" "$work/out" || fail "statistics: $(cat "$work/out")"
    ;;
unattended_without_display_path_in_next_argument)
    # The old switches keep their rule: nothing is loaded, and the run ends at once saying why.
    run -f "$job" -r -s
    expect_status 1
    expect_untouched "$data"
    expect_error_line sorvane "-f"
    [ ! -s "$work/out" ] || fail "stdout: $(cat "$work/out")"
    ;;
no_file_matches)
    mask='*.none' write_definition "$job" "$data"
    run --batch "-f:$job"
    expect_status 1
    expect_untouched "$data"
    expect_error_line "$data" "没有找到文件."
    ;;
binary_file_is_left)
    mask='*.*' write_definition "$job" "$data"
    printf 'old\0binary' > "$data/b.bin"
    run --batch "-f:$job"
    expect_status 2
    expect_rewritten "$data"
    [ "$(head -c 3 "$data/b.bin")" = old ] || fail "b.bin was changed"
    [ ! -e "$data/BACKUP/b.bin" ] || fail "b.bin was backed up"
    expect_error_line "$data/b.bin" "看起来并不像个纯文本文件"
    grep -qF "$data/b.bin	1	0	" "$work/out" || fail "no row for b.bin: $(cat "$work/out")"
    ;;
regular_expression_pair)
    write_definition "$job" "$data"
    sed -i 's/^Value1=old\r$/Value1=[o]l(d)\r/; s/^Value3=\r$/Value3=x\r/' "$job"
    run --batch "-f:$job"
    expect_status 0
    expect_rewritten "$data"
    expect_no_errors
    ;;
invalid_regular_expression_is_reported)
    write_definition "$job" "$data"
    sed -i 's/^Value1=old\r$/Value1=old(\r/; s/^Value3=\r$/Value3=x\r/' "$job"
    run --batch "-f:$job"
    # A pair that finds nothing for its fault is work the run was asked to do and did not.
    expect_status 2
    expect_untouched "$data"
    grep -F "正则表达式无效" "$work/err" | grep -qF "missing closing parenthesis" ||
        fail "no line about the pattern: $(cat "$work/err")"
    ;;
read_only_file_is_left)
    chmod 444 "$data/two.txt"
    run --batch "-f:$job"
    expect_status 2
    [ "$(cat "$data/two.txt")" = "old two old" ] || fail "two.txt was changed"
    [ "$(cat "$data/one.txt")" = "new one" ] || fail "one.txt not rewritten"
    expect_error_line "$data/two.txt" "只读"
    # Only what was written counts as replaced.
    grep -qF "$data/two.txt	2	0	" "$work/out" || fail "no note for two.txt: $(cat "$work/out")"
    grep -qF "总计	2	1	3	1" "$work/out" || fail "totals: $(cat "$work/out")"
    ;;
unreadable_file_is_left)
    # Needs another user, for whom a file can be unreadable.
    if [ "$(id -u)" != 0 ] || ! command -v setpriv > /dev/null; then
        echo "SKIP: needs root and setpriv"
        exit 77
    fi
    chmod 755 "$work"
    chmod 777 "$data"
    chmod 666 "$data/one.txt" "$job"
    chmod 600 "$data/two.txt"
    status=0
    # The record of its rewrites goes where that user may keep it.
    mkdir -p "$work/state-65534" && chown 65534:65534 "$work/state-65534"
    timeout 20 setpriv --reuid=65534 --regid=65534 --clear-groups -- env XDG_STATE_HOME="$work/state-65534" \
        "$program" --batch "-f:$job" \
        > "$work/out" 2> "$work/err" || status=$?
    expect_status 2
    [ "$(cat "$data/one.txt")" = "new one" ] || fail "one.txt not rewritten"
    [ "$(cat "$data/two.txt")" = "old two old" ] || fail "two.txt was changed"
    expect_error_line "$data/two.txt" "无法读取"
    ;;
backup_folder_cannot_be_made)
    # A file where the backup folder would be.
    printf 'not a folder' > "$data/BACKUP"
    run --batch "-f:$job"
    expect_status 2
    [ "$(cat "$data/one.txt")" = "old one" ] || fail "one.txt was changed"
    [ "$(cat "$data/two.txt")" = "old two old" ] || fail "two.txt was changed"
    expect_error_line "$data/one.txt" "备份失败"
    expect_error_line "$data/two.txt" "备份失败"
    ;;
missing_definition_file)
    run --batch "-f:$work/jbo.ini"
    expect_status 1
    expect_untouched "$data"
    expect_error_line "$work/jbo.ini" "并不存在"
    [ ! -s "$work/out" ] || fail "stdout: $(cat "$work/out")"
    ;;
unreadable_definition_file)
    # A FIFO that nobody writes to is never waited for.
    mkfifo "$work/fifo.ini"
    run --batch "-f:$work/fifo.ini"
    expect_status 1
    expect_error_line "$work/fifo.ini" "无法读取"
    ;;
failed_save)
    options=$'Backup=1\r\n' write_definition "$job" "$data"
    # The new contents cannot be written beyond one kilobyte: the rewrite of the large file fails.
    head -c 4000 /dev/zero | tr '\0' 'x' > "$data/big.txt"
    printf 'old\n' >> "$data/big.txt"
    cp "$data/big.txt" "$work/big.before"
    status=0
    (trap '' XFSZ; ulimit -f 1; exec timeout 20 "$program" --batch "-f:$job") > "$work/out" 2> "$work/err" || status=$?
    expect_status 2
    cmp -s "$data/big.txt" "$work/big.before" || fail "big.txt was changed"
    expect_error_line "$data/big.txt" "发生意外错误, 在保存文件"
    # The run stopped there: the files after it are as they were.
    [ "$(cat "$data/one.txt")" = "old one" ] || fail "one.txt was changed after the failed save"
    ! grep -q "$data/two.txt" "$work/out" || fail "the run went on after the failed save: $(cat "$work/out")"
    ;;
files_in_their_own_encodings)
    # The same line in UTF-8, in UTF-16 with its mark and in the code page, and the pair 世界 -> 天下.
    utf16() { printf '\xff\xfe'; printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }
    make_encoded() {
        printf '你好, 世界\n' > "$data/u8.txt"
        utf16 '你好, 世界
' > "$data/u16.txt"
        gb '你好, 世界
' > "$data/gb.txt"
    }
    pair_definition() {
        write_definition "$job" "$data"
        sed -i "s/^Value1=old\r$/Value1=$(gb 世界)\r/; s/^Value2=new\r$/Value2=$(gb 天下)\r/" "$job"
    }
    # A definition written before the key reads every file in the code page, as it always did: only the
    # code-page file changes; the UTF-16 file is binary, and holds no code-page occurrence.
    make_encoded
    pair_definition
    run --batch "-f:$job"
    expect_status 0
    [ "$(cat "$data/u8.txt")" = '你好, 世界' ] || fail "u8.txt changed without the key"
    [ "$(cat "$data/gb.txt")" = "$(gb '你好, 天下')" ] || fail "gb.txt not rewritten"
    cmp -s <(utf16 '你好, 世界
') "$data/u16.txt" || fail "u16.txt changed without the key"
    # With the key each file is matched and written in its own encoding.
    rm -rf "$data/BACKUP"
    make_encoded
    options=$'FileEncoding=1\r\n' pair_definition
    run --batch "-f:$job"
    expect_status 0
    [ "$(cat "$data/u8.txt")" = '你好, 天下' ] || fail "u8.txt: $(cat "$data/u8.txt")"
    [ "$(cat "$data/gb.txt")" = "$(gb '你好, 天下')" ] || fail "gb.txt not rewritten"
    cmp -s <(utf16 '你好, 天下
') "$data/u16.txt" || fail "u16.txt: $(od -c "$data/u16.txt" | head -3)"
    grep -qF "$data/u16.txt	1	1" "$work/out" || fail "statistics: $(cat "$work/out")"
    ;;
termination_stops_after_the_file_under_way)
    for i in $(seq 1 5000); do printf 'old %s\n' "$i" > "$data/f$i.txt"; done
    status=0
    # In the foreground timeout passes the signal to the program once; otherwise it sends it to its
    # process group as well, and a second signal ends the program at once.
    timeout --foreground 60 "$program" --batch --find old --replace new --in "$data" --mask 'f*.txt' > "$work/out" 2> "$work/err" &
    pid=$!
    # Once the first backup is there, the run is under way.
    for _ in $(seq 1 2000); do
        [ -z "$(ls -A "$data/BACKUP" 2>/dev/null)" ] || break
        sleep 0.01
    done
    kill -TERM "$pid"
    wait "$pid" || status=$?
    expect_status 2
    expect_error_line sorvane "批处理被停止"
    cd "$data"
    neither=$(grep -L -E '^(old|new) [0-9]+$' f*.txt | head -1)
    [ -z "$neither" ] || fail "$neither is neither old nor new"
    changed=$(grep -l '^new' f*.txt | wc -l)
    [ "$changed" -lt 5000 ] || fail "the run was not stopped"
    grep -qE "^总计	[0-9]+	$changed	" "$work/out" || fail "totals do not say $changed files: $(tail -1 "$work/out")"
    ;;
command_line_batch_with_chinese_texts)
    folder="$work/数据 文件夹"
    mkdir -p "$folder/子 目录"
    gb '旧的 old 旧' > "$folder/a.txt"
    gb '旧 OLD' > "$folder/子 目录/b.txt"
    gb '旧' > "$folder/skip.txt"
    gb '旧' > "$folder/c.dat"
    cd "$work"
    run --batch --find 旧 --replace 新 --find old --replace=new --options c --in "数据 文件夹" --depth all \
        --mask '*.txt' --exclude 'skip*' --backup rename
    expect_status 0
    [ "$(cat "$folder/a.txt")" = "$(gb '新的 new 新')" ] || fail "a.txt: $(iconv -f GB2312 < "$folder/a.txt")"
    [ "$(cat "$folder/子 目录/b.txt")" = "$(gb '新 OLD')" ] || fail "b.txt: the option c was not kept"
    [ "$(cat "$folder/~a.txt")" = "$(gb '旧的 old 旧')" ] || fail "no renamed backup"
    [ "$(cat "$folder/skip.txt")" = "$(gb '旧')" ] || fail "an excluded file was changed"
    [ "$(cat "$folder/c.dat")" = "$(gb '旧')" ] || fail "a file of another type was changed"
    grep -qF "$folder/a.txt	3	3" "$work/out" || fail "statistics: $(cat "$work/out")"
    ;;
saved_batch_opens_as_the_same_batch)
    run --batch --find old --replace new --in "$data" --mask '*.txt' --backup none --save "$work/saved.ini"
    expect_status 0
    expect_untouched "$data"
    grep -qF "Backup=1" "$work/saved.ini" || fail "saved: $(cat "$work/saved.ini")"
    # The windows load it and run it as they would any definition file of theirs.
    QT_QPA_PLATFORM=offscreen run "-f$work/saved.ini" -r -s
    expect_status 0
    [ "$(cat "$data/one.txt")" = "new one" ] || fail "one.txt not rewritten"
    [ "$(cat "$data/two.txt")" = "new two new" ] || fail "two.txt not rewritten"
    [ ! -e "$data/BACKUP" ] || fail "a backup was made"
    ;;
values_are_never_switches)
    # Texts that look like options and switches are the values of the options before them.
    printf -- '-r --in -s\n' > "$data/one.txt"
    run --batch --find=-r --replace -s --find --in --replace /f --in "$data" --backup none
    expect_status 0
    [ "$(cat "$data/one.txt")" = "-s /f -s" ] || fail "one.txt: $(cat "$data/one.txt")"
    ;;
argument_errors)
    for arguments in "--batch" "--batch --find old --in $data" "--batch --replace x" "--batch --find old --replace new" \
        "--batch -fjob.ini --find old --replace new --in $data" "--batch --depth deep" "--batch -f" \
        "--find old --replace new --in $data" "--no-such-option" "--batch $job"; do
        # shellcheck disable=SC2086
        run $arguments
        expect_status 1
        grep -q '^sorvane: ' "$work/err" || fail "no reason for \"$arguments\": $(cat "$work/err")"
        [ ! -s "$work/out" ] || fail "stdout for \"$arguments\": $(cat "$work/out")"
    done
    expect_untouched "$data"
    ;;
help_and_version)
    run --help
    expect_status 0
    expect_no_errors
    for text in "用法" "--batch" "--find" "--save" "退出码" "--dry-run" "--undo"; do
        grep -qF -- "$text" "$work/out" || fail "help lacks $text"
    done
    run --version
    expect_status 0
    grep -qE '^Sorvane 版本 [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' "$work/out" || fail "version: $(cat "$work/out")"
    run --batch --find x --help
    expect_status 0
    grep -qF "用法" "$work/out" || fail "help after other options"
    ;;
dry_run_of_a_batch_writes_nothing_and_exits_3)
    run --batch --find old --replace new --in "$data" --dry-run
    expect_status 3
    expect_untouched "$data"
    grep -qxF -- "--- a/${data#/}/one.txt" "$work/out" || fail "no a/ header: $(cat "$work/out")"
    grep -qxF -- "+new two new" "$work/out" || fail "no added line: $(cat "$work/out")"
    expect_error_line sorvane "2 个文件会被修改, 共 3 处替换"
    # Without a display, the old switches preview the same way.
    run "-f$job" -r -s --dry-run
    expect_status 3
    expect_untouched "$data"
    grep -qxF -- "-old one" "$work/out" || fail "no removed line: $(cat "$work/out")"
    run --batch --find absent --replace new --in "$data" --dry-run
    expect_status 0
    [ ! -s "$work/out" ] || fail "a diff for nothing: $(cat "$work/out")"
    ;;
undo_of_a_batch_run)
    run --batch "-f:$job"
    expect_status 0
    expect_rewritten "$data"
    run --undo
    expect_status 0
    [ "$(cat "$data/one.txt")" = "old one" ] && [ "$(cat "$data/two.txt")" = "old two old" ] || fail "not put back"
    grep -qF "已恢复 2 个文件." "$work/err" || fail "no report: $(cat "$work/err")"
    run --undo
    expect_status 0
    grep -qF "已经撤销过了" "$work/err" || fail "the second undo did not say so: $(cat "$work/err")"
    for arguments in "--undo --batch -f:$job" "--undo --dry-run"; do
        # shellcheck disable=SC2086
        run $arguments
        expect_status 1
        grep -q '^sorvane: ' "$work/err" || fail "no reason for \"$arguments\": $(cat "$work/err")"
    done
    ;;
windows_without_display)
    run "-f$job"
    expect_status 1
    expect_error_line sorvane "--batch"
    expect_untouched "$data"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
