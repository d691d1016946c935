# Shared by the end-to-end cases: fixtures and checks in the work folder $work of the case.

# A fresh work folder for the case, with a home and a runtime folder of its own, removed at the end (with
# whatever the case made read-only).
start_work_folder() {
    work=$(mktemp -d)
    trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

fail() {
    echo "FAIL ($case_name): $*" >&2
    exit 1
}

# In the code page of the definition files.
gb() { printf '%s' "$1" | iconv -f UTF-8 -t GB2312; }

# A definition that searches folder (depth "无") for *.txt (or $mask) and replaces "old" by "new"; pairs=0
# leaves the strings table empty; $options are more lines for the Options section.
write_definition() {
    local file=$1 folder=$2 pairs=${3:-1}
    {
        printf '[Directories]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=%s\r\nValue2=%s\r\n' "$(gb "$folder")" "$(gb 无)"
        printf '[FileTypes]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=%s\r\nValue2=\r\n' "${mask:-*.txt}"
        printf '[ExcludeFileTypes]\r\nGridWidth=2\r\nGridHeight=0\r\n'
        if [ "$pairs" = 1 ]; then
            printf '[Strings]\r\nGridWidth=3\r\nGridHeight=1\r\nValue1=old\r\nValue2=new\r\nValue3=\r\n'
        else
            printf '[Strings]\r\nGridWidth=3\r\nGridHeight=0\r\n'
        fi
        # Every window of a run asked for: unattended, none of them appears.
        printf '[Options]\r\nShowFileList=1\r\nPromptEachReplace=1\r\nShowFinalStats=1\r\n'
        printf '%s' "${options:-}"
    } > "$file"
}

make_files() {
    local folder=$1
    mkdir -p "$folder"
    printf 'old one\n' > "$folder/one.txt"
    printf 'old two old\n' > "$folder/two.txt"
}

expect_rewritten() {
    local folder=$1
    [ "$(cat "$folder/one.txt")" = "new one" ] || fail "one.txt not rewritten: $(cat "$folder/one.txt")"
    [ "$(cat "$folder/two.txt")" = "new two new" ] || fail "two.txt not rewritten"
    [ "$(cat "$folder/BACKUP/one.txt")" = "old one" ] || fail "no backup of one.txt"
    [ "$(cat "$folder/BACKUP/two.txt")" = "old two old" ] || fail "no backup of two.txt"
}

expect_untouched() {
    local folder=$1
    [ "$(cat "$folder/one.txt")" = "old one" ] || fail "one.txt was changed"
    [ "$(cat "$folder/two.txt")" = "old two old" ] || fail "two.txt was changed"
    [ ! -e "$folder/BACKUP" ] || fail "a backup folder was made"
}

