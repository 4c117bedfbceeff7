#!/usr/bin/env bash
# Sets up, builds for Rhino 8, 7 and 6 (scripts/variants.sh) and runs the tests of the three:
# build/ runs every test. build-r7/ and build-r6/ hold only the test programs compiled for their version (the
# plug-in, the host that runs it and their tests); the programs of the stand-in platform, the
# host's libraries and the renderer are the same in every build and run once, in build/.
# Q7_TEST_BUILDS chooses fewer ("build" runs only build/'s).
# Windows need a display: without one the tests run under Xvfb.
# A test runs once: one that fails counts as failed (the tests wait for events, never for time).
# In CI (CI=true) the sanitizer and fuzz steps follow (scripts/ci-checks.sh).
# Each step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { # name command...
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# CI builds build/ with line tables only, not full debug information: a third less compile time,
# and the flags of the builds for Rhino 7 and 6, which then take from ccache every file that
# compiles alike for Rhino 8.
if [ "${CI:-}" = true ]; then
  export MAIN_FLAGS="${MAIN_FLAGS:--O2 -g1}"
fi
step setup bash scripts/setup.sh
step build bash scripts/variants.sh build
Q7_TEST_BUILDS="${Q7_TEST_BUILDS:-build build-r7 build-r6}" step tests bash scripts/variants.sh test --output-on-failure -j"$(nproc)"
if [ "${CI:-}" = true ]; then
  step ci-checks bash scripts/ci-checks.sh
fi
