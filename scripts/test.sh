#!/usr/bin/env bash
# Sets up, builds and runs every test. Windows need a display: without one the tests run under Xvfb.
# A test runs once: one that fails counts as failed (the tests wait for events, never for time).
# In CI (CI=true) the sanitizer and fuzz steps follow (scripts/ci-checks.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
jobs=$(nproc)
ctest_args=(--output-on-failure -j"$jobs")
if [ -n "${DISPLAY:-}" ]; then
  ctest "${ctest_args[@]}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest "${ctest_args[@]}"
fi
cd ..
if [ "${CI:-}" = true ]; then
  bash scripts/ci-checks.sh
fi
