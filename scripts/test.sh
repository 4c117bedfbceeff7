#!/usr/bin/env bash
# Sets up, builds and runs every test. Windows need a display: without one the tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
jobs=$(nproc)
if [ -n "${DISPLAY:-}" ]; then
  ctest --output-on-failure -j"$jobs"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs"
fi
