#!/usr/bin/env bash
# Builds the Debian package of the build folder with CPack, checks its control data, its file list and
# that every dependency can be met on this machine, installs it into a scratch root with dpkg and runs
# the program from there: a batch, and, under an X server where one can be started, the window with the
# desktop entry's window class, the icon and the help behind F1.
#   debian_package.sh <build folder> <expected file list>
here=$(dirname "$0")
. "$here/common.sh"
build=$1
expected=$2

(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/package/sorvane_*_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = sorvane ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"

# The libraries the program links, found by dpkg-shlibdeps, and what it opens at run time.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n\n' <<< "$depends" | awk '{print $1}')
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libchm1 libc6 libstdc++6 qt6-translations-l10n fonts-wqy-microhei; do
    grep -Fqx "$needed" <<< "$names" || fail "Depends lacks $needed: $depends"
done
# Each dependency, or one of its alternatives, is a package this machine's image has.
IFS=',' read -ra groups <<< "$depends"
for group in "${groups[@]}"; do
    met=""
    IFS='|' read -ra alternatives <<< "$group"
    for alternative in "${alternatives[@]}"; do
        name=$(awk '{print $1}' <<< "$alternative")
        if dpkg-query -W -f='${Status}' "$name" 2> /dev/null | grep -q 'install ok installed'; then met=yes; fi
    done
    [ -n "$met" ] || fail "no package of \"$group\" is installed here"
done

# Its files: those of the install, owned by root, the program executable and the data not.
diff -u "$expected" <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "the package's files are not the expected ones"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad = 1} END {exit bad}' || fail "a file not owned by root"
dpkg-deb -c "$deb" | awk '$6 ~ /usr\/bin\/sorvane$/ && $1 != "-rwxr-xr-x" {bad = 1}
                          $6 ~ /usr\/share\/.*[^\/]$/ && $1 != "-rw-r--r--" {bad = 1} END {exit bad}' ||
    fail "file modes"

# Installed into a scratch root by dpkg itself (its dependencies are this machine's, checked above).
root=$work/root
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
    dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" > "$work/dpkg.log" 2>&1 ||
        { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
    dpkg --root="$root" -s sorvane | grep -qx 'Status: install ok installed' || fail "not installed"
else
    dpkg-deb -x "$deb" "$root"
fi
program=$root/usr/bin/sorvane
runs_a_batch "$program"

if ! command -v xvfb-run > /dev/null || ! command -v xdotool > /dev/null || ! command -v xprop > /dev/null; then
    echo "PASS: Debian package (no X server here for the window checks)"
    exit 0
fi
cat > "$work/window.sh" << 'WINDOW'
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
QT_QPA_PLATFORM=xcb "$program" window-check &
running=$!
trap 'kill $running 2> /dev/null || true' EXIT
# By the process, so that no window of another program on the same display is taken for it.
main=$(timeout 20 xdotool search --sync --onlyvisible --pid "$running" --name '^Sorvane' | head -1)
[ -n "$main" ] || fail "no main window"
class=$(xprop -id "$main" WM_CLASS)
grep -q '"Sorvane"' <<< "$class" || fail "window class: $class"
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    if xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (48 x 48)'; then break; fi
    [ "$attempt" -lt 10 ] || fail "the window has no icon"
    sleep 0.5
done
xdotool windowfocus --sync "$main"
xdotool key --window "$main" F1
viewer=$(timeout 20 xdotool search --sync --onlyvisible --pid "$running" --name '^Sorvane 帮助$' | head -1)
[ -n "$viewer" ] || fail "F1 opened no help window"
WINDOW
entry_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/example.sorvane.Sorvane.desktop")
[ "$entry_class" = Sorvane ] || fail "the entry's window class: $entry_class"
xvfb-run -a -s '-screen 0 1024x768x24' bash "$work/window.sh" "$program" || fail "window checks"
echo "PASS: Debian package"
