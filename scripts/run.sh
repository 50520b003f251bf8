#!/usr/bin/env bash
# Installs, builds and starts the KXR8857 program on the simulated mother board.
# Extra arguments go to the program (for example a settings file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh normal
export QVUSB_DEVICE=${QVUSB_DEVICE:-sim}
if [ -x build/bin/kxr8857-eval ]; then
  exec build/bin/kxr8857-eval "$@"
fi
echo "kxr8857-eval is not built yet; what build/bin holds can be run:"
ls build/bin 2>/dev/null || true
