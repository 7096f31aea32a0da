# Sourced after wine-env.sh: a small disk for the full-disk tests, a 16 MiB tmpfs that Wine reaches
# through drive Z:, when this shell runs as root and may mount one. Exports SETUP_SMALL_DISK and
# unmounts it on exit; without it the tests that need it are skipped (they say so).
_small_disk=$(mktemp -d /tmp/setup-small-disk.XXXXXX)
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=16m,mode=0777 setup-small-disk "$_small_disk" 2>/dev/null; then
  export SETUP_SMALL_DISK="$_small_disk"
  small_disk_cleanup() {
    umount "$_small_disk" >/dev/null 2>&1 || true
    rmdir "$_small_disk" >/dev/null 2>&1 || true
  }
  trap 'wine_env_cleanup; small_disk_cleanup' EXIT
else
  rmdir "$_small_disk"
  echo "no small disk (mounting a tmpfs needs root): the full-disk tests are skipped"
fi
