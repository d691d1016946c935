#!/usr/bin/env bash
# The floor of each step of a durable rewrite with a backup by link (bench_step_floor), on the machine's
# own disk and on a journaled ext4 loop image (default mkfs.ext4, mounted in a private mount namespace),
# with the same options on both:
#   bench/run_step_floor.sh [build folder] [disk|ext4|both] [bench_step_floor options...]
# e.g. bench/run_step_floor.sh build-release both --workers 64 --window 256 --runs 3
# The ext4 image needs root; the load average is printed with each table.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
filesystems=${2:-both}
shift $(($# > 2 ? 2 : $#))
here=$(cd "$(dirname "$0")" && pwd)

if [ "$filesystems" != disk ] && [ -z "${SORVANE_BENCH_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v mkfs.ext4 >/dev/null; then
        SORVANE_BENCH_NAMESPACE=1 exec unshare --mount --propagation private \
            "$here/run_step_floor.sh" "$build" "$filesystems" "$@"
    fi
    echo "ext4 loop image: needs root, unshare and mkfs.ext4; measuring the machine's disk only" >&2
    filesystems=disk
fi

floor="$build/bench/bench_step_floor"
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-steps.XXXXXX")
cleanup() {
    mountpoint -q "$work/ext4" 2>/dev/null && umount "$work/ext4"
    rm -rf "$work"
}
trap cleanup EXIT

if [ "$filesystems" != ext4 ]; then
    echo "##### the machine's disk: $(df -T "$work" | awk 'NR == 2 { print $2 " on " $1 }')"
    "$floor" "$work/disk" "$@"
fi
if [ "$filesystems" != disk ]; then
    echo "##### a journaled ext4 loop image (default mkfs.ext4, 4 GB)"
    mkdir -p "$work/ext4"
    truncate -s 4G "$work/ext4.img"
    # The default file system, its inode tables written at once rather than by a kernel thread during the
    # first minutes, which a user's file system is long past.
    mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$work/ext4.img"
    mount -o loop "$work/ext4.img" "$work/ext4"
    "$floor" "$work/ext4" "$@"
    umount "$work/ext4"
fi
