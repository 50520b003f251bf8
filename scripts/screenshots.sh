#!/usr/bin/env bash
# Renders the README pictures: every window test that writes PNGs, with the
# font a Debian desktop gives the programs (docs/screenshots/fonts.conf: DejaVu
# Sans from fonts-dejavu-core), so a picture has the size a user sees.
#   scripts/screenshots.sh [build folder] [picture folder]
# Offscreen by default; QT_QPA_PLATFORM=xcb under xvfb-run renders the same
# pictures in a real X server, for comparison.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs/screenshots}"
export FONTCONFIG_FILE="$root/docs/screenshots/fonts.conf"
export KX_SCREENSHOT_DIR="$out"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mkdir -p "$out"
runs=(
  "kxr8857_program_test Windows.*"
  "kxr8857_dialogs_test *"
  "kxr8857_receiver_dialogs_test *"
  "kxr8857_calibration_test *"
  "kxr8857_files_test *"
  "kxr8857n_program_test *"
  "kxr8857v_program_test *"
  "kxr8853_program_test Kxr8853Screens.*"
  "kxr8859_program_test *"
  "kxtx_ui_test TxScreens.*"
  "kxr8879_ui_test Kxr8879Windows.*"
  "host_sim_test *"
)
# Every run goes on after a failure, so one broken window does not hide
# another; a failed run's output is shown and the script fails at the end.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
failed=()
for run in "${runs[@]}"; do
  read -r test filter <<<"$run"
  if "$build/bin/$test" --gtest_filter="$filter" --gtest_brief=1 >"$log" 2>&1; then
    echo "rendered: $test $filter"
  else
    echo "failed: $test --gtest_filter='$filter'" >&2
    cat "$log" >&2
    failed+=("$test $filter")
  fi
done
if ((${#failed[@]})); then
  printf 'not rendered: %s\n' "${failed[@]}" >&2
  exit 1
fi
