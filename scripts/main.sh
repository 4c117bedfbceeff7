#!/usr/bin/env bash
# Sets up, builds and runs the product: the stand-in Rhino loads the plug-in and runs the
# command script scripts/main-job.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export Q7_LOG_DIR="${Q7_LOG_DIR:-$PWD/build/logs}"
run=(build/bin/rhinohost --script scripts/main-job.txt "$@")
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}"
else
  xvfb-run -a "${run[@]}"
fi
echo "Log: $Q7_LOG_DIR/rhino.log"
