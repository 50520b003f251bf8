#!/usr/bin/env bash
# scripts/under-load.sh command [args...]: runs the command on a busy machine, the way a
# shared CI runner or a desktop compiling in the background is busy: LOAD spinning
# processes per core (default 3) and one process that keeps writing a scratch file and
# syncing it. The tests must pass here exactly as on an idle machine; one that fails only
# here waits on the clock instead of on an event. Exits with the command's status.
#   bash scripts/under-load.sh bash scripts/test.sh
#   LOAD=4 bash scripts/under-load.sh ctest --test-dir build -j"$(nproc)"
set -u
if [ $# -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi
per_core=${LOAD:-3}
case $per_core in ''|*[!0-9]*) echo "$0: LOAD must be a whole number" >&2; exit 2 ;; esac
scratch=$(mktemp "${TMPDIR:-/tmp}/kx-load.XXXXXX") || exit 2
loaders=()
cleanup() {
  ((${#loaders[@]})) && kill "${loaders[@]}" 2>/dev/null
  wait "${loaders[@]}" 2>/dev/null
  rm -f "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
spinners=$(( $(nproc) * per_core ))
for ((i = 0; i < spinners; i++)); do
  bash -c 'while :; do :; done' &
  loaders+=($!)
done
# The writer keeps the disk queue busy too: fsync-heavy code (the profile writer,
# DevScrub's backups) meets the same waits as on a loaded desktop.
bash -c 'while :; do dd if=/dev/zero of="$1" bs=1M count=32 conv=fsync status=none || exit; done' _ "$scratch" &
loaders+=($!)
echo "under-load: $spinners spinning processes and a syncing writer beside: $*" >&2
"$@"
