#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR as a distribution would (prefix /usr) and checks what a
# desktop makes of it: the file layout, the launcher entry, the metadata, the file type of definition
# files, the manual page, and that the installed program runs a batch.
#   installed_layout.sh <build folder> <expected file list> <mime type tool>
here=$(dirname "$0")
. "$here/common.sh"
build=$1
expected=$2
mime_type_of=$3

dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr > /dev/null || fail "cmake --install failed"
diff -u "$expected" <(files_under "$dest") || fail "the installed files are not the expected ones"
[ -x "$dest/usr/bin/sorvane" ] || fail "the program is not executable"

share=$dest/usr/share
entry=$share/applications/example.sorvane.Sorvane.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/example.sorvane.Sorvane.metainfo.xml" || fail "appstreamcli validate"

# The entry names the installed program and the installed icon, and never runs a batch on its own.
grep -qx 'Exec=sorvane -f%f' "$entry" || fail "the entry's command line: $(grep ^Exec= "$entry")"
grep -qx 'Icon=example.sorvane.Sorvane' "$entry" || fail "the entry's icon"
grep -q '^Name\[zh_CN\]=' "$entry" && grep -q '^Comment\[zh_CN\]=' "$entry" || fail "no Chinese name or comment"

# A saved definition file is known by its contents; another INI file is not claimed.
mkdir -p "$work/types"
printf '[Directories]\r\nGridWidth=2\r\nGridHeight=0\r\n' > "$work/types/job.ini"
printf '[Directories]\r\nGridWidth=2\r\n' > "$work/types/job-without-extension"
printf '[Desktop]\nWallpaper=sea.png\n' > "$work/types/desktop.ini"
types=$(XDG_DATA_DIRS=$share:/usr/share "$mime_type_of" "$work/types/job.ini" "$work/types/job-without-extension" \
    "$work/types/desktop.ini")
[ "$types" = "application/x-sorvane-definition
application/x-sorvane-definition
text/plain" ] || fail "file types: $types"

# Each manual page is formatted without a warning and tells every switch.
switches="-f -r -s /CheckInternet --batch --find --replace --in --depth --mask --exclude --options --backup --save
--dry-run --undo --help --version"
# Where the program can tell its own switches, every one of them too.
if help=$(QT_QPA_PLATFORM=offscreen timeout 5 "$dest/usr/bin/sorvane" --help 2> /dev/null) && [ -n "$help" ]; then
    switches="$switches $(grep -o -- '--[a-z][a-z-]*' <<< "$help" | sort -u | tr '\n' ' ')"
fi
check_manual_page() {
    local page=$1 sections=$2 warnings text switch section
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$page" 2>&1 > /dev/null) || fail "man -l $page failed"
    [ -z "$warnings" ] || fail "warnings in the manual page $page: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2> /dev/null)
    for switch in $switches; do
        grep -q -- "^ *$switch" <<< "$text" || grep -q -- "[ [(]$switch\b" <<< "$text" ||
            fail "the manual page $page does not tell $switch"
    done
    while read -r section; do
        grep -qx "$section" <<< "$text" || fail "no $section in the manual page $page"
    done <<< "$sections"
}
check_manual_page "$share/man/man1/sorvane.1.gz" "NAME
SYNOPSIS
DESCRIPTION
OPTIONS
EXIT STATUS
FILES"
check_manual_page "$share/man/zh_CN/man1/sorvane.1.gz" "名称
概要
描述
选项
退出状态
文件"

runs_a_batch "$dest/usr/bin/sorvane"
echo "PASS: installed layout"
