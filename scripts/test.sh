#!/usr/bin/env bash
# Sets up, builds and runs every test. Windows need a display: without one the tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
jobs=$(nproc)
# Tests with windows and renderer processes depend on the machine's load; a test that fails is run
# once more before it counts as failed.
ctest_args=(--output-on-failure -j"$jobs" --repeat until-pass:2)
if [ -n "${DISPLAY:-}" ]; then
  ctest "${ctest_args[@]}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest "${ctest_args[@]}"
fi
