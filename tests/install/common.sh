# Shared by the install tests: a scratch folder, a failure helper and a small batch to run.
set -euo pipefail

work=$(mktemp -d)
running=""
cleanup() {
    if [ -n "$running" ]; then kill "$running" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export XDG_STATE_HOME=$work/home/state XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The files under a root, one relative path a line, sorted.
files_under() {
    (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
}

# Runs the program at $1 unattended on a batch that replaces "old" by "new" in two files, and checks
# that both were rewritten.
runs_a_batch() {
    local program=$1 folder=$work/batch
    mkdir -p "$folder/files"
    printf 'old one\n' > "$folder/files/one.txt"
    printf 'two old\n' > "$folder/files/two.txt"
    {
        printf '[Directories]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=%s\r\nValue2=' "$folder/files"
        printf '无' | iconv -f UTF-8 -t GB2312
        printf '\r\n[FileTypes]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=*.txt\r\nValue2=\r\n'
        printf '[ExcludeFileTypes]\r\nGridWidth=2\r\nGridHeight=0\r\n'
        printf '[Strings]\r\nGridWidth=3\r\nGridHeight=1\r\nValue1=old\r\nValue2=new\r\nValue3=\r\n'
        printf '[Options]\r\nBackup=1\r\n'
    } > "$folder/job.ini"
    QT_QPA_PLATFORM=offscreen timeout 60 "$program" "-f:$folder/job.ini" -r -s || fail "the batch run ended with $?"
    [ "$(cat "$folder/files/one.txt")" = "new one" ] || fail "one.txt was not rewritten"
    [ "$(cat "$folder/files/two.txt")" = "two new" ] || fail "two.txt was not rewritten"
}
