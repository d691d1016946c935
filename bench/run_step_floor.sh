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

# shellcheck source=ext4_image.sh
. "$here/ext4_image.sh"
in_private_mounts "$here/run_step_floor.sh" "$build" "$filesystems" "$@"

floor="$build/bench/bench_step_floor"
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-steps.XXXXXX")
remove_on_exit "$work"

if [ "$filesystems" != ext4 ]; then
    echo "##### the machine's disk: $(df -T "$work" | awk 'NR == 2 { print $2 " on " $1 }')"
    "$floor" "$work/disk" "$@"
fi
if [ "$filesystems" != disk ]; then
    echo "##### a journaled ext4 loop image (default mkfs.ext4, 4 GB)"
    mount_ext4_image "$work/ext4" 4G
    "$floor" "$work/ext4" "$@"
    unmount_ext4_image "$work/ext4"
fi
