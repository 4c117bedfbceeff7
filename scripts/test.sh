#!/usr/bin/env bash
# Sets up, builds for Rhino 8, 7 and 6 (scripts/variants.sh) and runs the tests.
# Windows need a display: without one the tests run under Xvfb.
# A test runs once: one that fails counts as failed (the tests wait for events, never for time).
# In CI (CI=true) the sanitizer and fuzz steps follow (scripts/ci-checks.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/variants.sh build
jobs=$(nproc)
ctest_args=(--output-on-failure -j"$jobs")
# The builds for Rhino 7 and 6 are built; their tests join once their sync and export seams are
# complete: Q7_TEST_BUILDS="build build-r7 build-r6" runs all three.
Q7_TEST_BUILDS="${Q7_TEST_BUILDS:-build}" bash scripts/variants.sh test "${ctest_args[@]}"
if [ "${CI:-}" = true ]; then
  bash scripts/ci-checks.sh
fi
