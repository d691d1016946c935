# shellcheck shell=bash
# Sourced by the benchmark scripts that measure on a journaled ext4 loop image as well as on the
# machine's own disk.

# in_private_mounts <script> <arguments...>: unless $filesystems is disk, runs the script again (once) in a
# private mount namespace, so that the image's mount stays its own; where that cannot be done (it needs
# root, unshare and mkfs.ext4), says so and sets filesystems=disk.
in_private_mounts() {
    if [ "$filesystems" = disk ] || [ -n "${SORVANE_BENCH_NAMESPACE:-}" ]; then
        return 0
    fi
    if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v mkfs.ext4 >/dev/null; then
        SORVANE_BENCH_NAMESPACE=1 exec unshare --mount --propagation private "$@"
    fi
    echo "ext4 loop image: needs root, unshare and mkfs.ext4; measuring the machine's disk only" >&2
    filesystems=disk
}

# remove_on_exit <folder>: the script's work folder, removed when the script ends (an ext4 image mounted
# in it as <folder>/ext4 unmounted first).
remove_on_exit() {
    # shellcheck disable=SC2064 # the folder is fixed now, quoted for the shell
    trap "$(printf 'mountpoint -q %q/ext4 2>/dev/null && umount %q/ext4; rm -rf %q' "$1" "$1" "$1")" EXIT
}

# mount_ext4_image <folder> <size>: a new default ext4 file system of that size in <folder>.img, mounted
# on <folder>; unmount_ext4_image <folder> takes it away again.
mount_ext4_image() {
    mkdir -p "$1"
    truncate -s "$2" "$1.img"
    # Its inode tables written at once rather than by a kernel thread during the first minutes, which a
    # user's file system is long past.
    mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$1.img"
    mount -o loop "$1.img" "$1"
}
unmount_ext4_image() {
    umount "$1"
    rm -f "$1.img"
}
